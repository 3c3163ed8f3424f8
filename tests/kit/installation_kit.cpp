/*
 * Generates a scenery installation in two steps: PlanInstallation builds the areas with their
 * files in memory, and WriteInstallation puts them on disk beside a configuration text, which
 * SceneryCfgText can make from the same areas. Airports are known by a number that fixes
 * identifier, position and altitude, so areas that use the same number describe the same airport.
 * A small latitude shift tells those copies apart.
 */
#include "kit/installation_kit.h"

#include <fmt/format.h>

#include <filesystem>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"

namespace morvane::kit {

namespace {

// Airport 3 without a shift lies at 10.03 north, 20.03 east, at 3000 mm. The shift moves the
// latitude only.
AirportSpec Airport(int n, double shift) {
  AirportSpec a;
  a.ident = DefaultIdent(n);
  a.rawLat = RawLat(10.0 + n * 0.01 + shift);
  a.rawLon = RawLon(20.0 + n * 0.01);
  a.altitudeMm = 1000 * (n % 50);
  a.subrecords = RunwayRecord({});
  return a;
}

std::vector<uint8_t> AirportFile(const std::vector<AirportSpec>& airports) {
  BglFile file;
  AddAirports(file, airports);
  return file.Build();
}

// A file of a kind this program does not read: a header of another magic
// and bytes that mean nothing to it, as the terrain files of the default
// scenery are.
std::vector<uint8_t> TerrainFile(int n) {
  std::vector<uint8_t> bytes(2048);
  bytes[0] = 0x19;
  bytes[1] = 0x92;
  // Bytes 2 and 3 stay zero, where a file from BglFile has 92 19. The number n varies the filling
  // between files.
  for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 31 + n) & 0xFF);
  return bytes;
}

}  // namespace

// Writes n as three base-36 digits after the K: 37 gives K011 and 1296 gives K100. Identifiers
// repeat from 46656 on, and n must not be negative.
std::string DefaultIdent(int n) {
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string ident = "K";
  ident += digits[(n / 1296) % 36];
  ident += digits[(n / 36) % 36];
  ident += digits[n % 36];
  return ident;
}

std::vector<GeneratedArea> PlanInstallation(const InstallationSpec& shape) {
  std::vector<GeneratedArea> areas;
  int number = 1;
  // One counter serves all areas, so the numbers run on from regions to addons to the area that is
  // switched off.
  auto next = [&] { return fmt::format("{:03}", number++); };
  for (int r = 0; r < shape.regions; ++r) {
    GeneratedArea area;
    area.number = next();
    area.title = fmt::format("Region {}", r + 1);
    area.local = fmt::format("Scenery\\Region{:02}", r + 1);
    area.layer = r + 1;
    std::vector<AirportSpec> airports;
    for (int i = 0; i < shape.airportsPerRegion; ++i) {
      // Numbers continue from region to region: with 10 airports each, the fourth airport of the
      // third region is 23.
      airports.push_back(Airport(r * shape.airportsPerRegion + i, 0));
    }
    area.files.push_back({fmt::format("APX{:02}.bgl", r + 1), AirportFile(airports)});
    for (int t = 0; t < shape.terrainPerRegion; ++t) {
      area.files.push_back({fmt::format("TRN{:02}{:02}.bgl", r + 1, t), TerrainFile(t)});
    }
    areas.push_back(std::move(area));
  }
  for (int j = 0; j < shape.addonPairs; ++j) {
    // Both addons of a pair share this layer, which lies above all regions, so the layer does not
    // order their two copies of the tied airport.
    const long long layer = shape.regions + 1 + j;
    // The first pair uses airports 0 and 1, the second 2 and 3. They replace region airports only
    // if the regions hold that many.
    const int alone = 2 * j, tied = 2 * j + 1;
    for (int k = 0; k < 2; ++k) {
      GeneratedArea area;
      area.number = next();
      area.title = fmt::format("Addon {}{}", j + 1, k == 0 ? 'A' : 'B');
      area.local = fmt::format("Addon Scenery\\Addon{}{}", j + 1, k == 0 ? 'A' : 'B');
      area.layer = layer;
      std::vector<AirportSpec> airports;
      if (k == 0) {
        AirportSpec a = Airport(alone, 0.001);
        // Deletes all starts of the airport below and its runway 36.
        a.subrecords.Append(DeleteAirportRecord(0x40, 1, 0, 0, Blob().U8(4).U8(36).U8(0).U8(0)));
        airports.push_back(a);
      }
      // The tied airport is shifted by 0.002 in addon A and 0.004 in B, so its position shows
      // which copy was used.
      airports.push_back(Airport(tied, 0.002 * (k + 1)));
      area.files.push_back(
          {fmt::format("AF2_{}.bgl", DefaultIdent(k == 0 ? alone : tied)), AirportFile(airports)});
      areas.push_back(std::move(area));
    }
  }
  GeneratedArea off;
  off.number = next();
  off.title = "Switched Off";
  off.local = "Addon Scenery\\Off";
  off.layer = shape.regions + shape.addonPairs + 1;
  off.active = false;
  // Airport 0 again, with a shift no other copy of it has, so reading this inactive area would
  // show in the result.
  off.files.push_back({"AF2_OFF.bgl", AirportFile({Airport(0, 0.003)})});
  areas.push_back(std::move(off));
  return areas;
}

std::string SceneryCfgText(const std::vector<GeneratedArea>& areas) {
  std::string text =
      "[General]\r\nTitle=FS Scenery\r\nDescription=Generated\r\nClean_on_Exit=TRUE\r\n";
  for (const GeneratedArea& a : areas) {
    text += fmt::format(
        "\r\n[Area.{}]\r\nTitle={}\r\nTexture_ID=1\r\nLocal={}\r\nLayer={}\r\nActive={}\r\n"
        "Required=FALSE\r\n",
        a.number, a.title, a.local, a.layer, a.active ? "TRUE" : "FALSE");
  }
  return text;
}

// The configuration text is written as given and not compared with the areas, so a caller can pass
// one that differs from them.
void WriteInstallation(const std::string& root, const std::vector<GeneratedArea>& areas,
                       const std::string& cfg) {
  namespace fs = std::filesystem;
  for (const GeneratedArea& a : areas) {
    std::string local = a.local;
    // The areas keep backslashes for the configuration; on disk they must be slashes, or POSIX
    // systems would make one folder with backslashes in its name.
    for (char& c : local) {
      if (c == '\\') c = '/';
    }
    fs::path folder = fs::path(root) / local;
    fs::create_directories(folder / "scenery");
    fs::create_directories(folder / "texture");
    for (const auto& [name, bytes] : a.files)
      WriteFile((folder / "scenery" / name).string(), bytes);
  }
  WriteFile(root + "/scenery.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
}

}  // namespace morvane::kit
