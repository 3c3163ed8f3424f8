// Writes the seed corpus of the fuzzing harness into a directory: the
// bundled sample, each of its pieces in a file of its own, and small files
// from the test kit's builders. Seeds are generated at build time rather
// than kept in the repository, so they follow the sample as it grows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/sample.h"

namespace {

using namespace morvane::kit;

struct Seed {
  const char* name;
  std::vector<uint8_t> bytes;
};

template <class Add>
std::vector<uint8_t> OnePiece(Add add) {
  BglFile file;
  add(file);
  return file.Build();
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds = {
      {"sample.bgl", BuildSample()},
      {"sample-objects.bgl", OnePiece(AddSampleObjects)},
      {"sample-airports.bgl", OnePiece(AddSampleAirports)},
      {"sample-navaids.bgl", OnePiece(AddSampleNavaids)},
      {"sample-ndbs-markers-waypoints.bgl", OnePiece(AddSampleNdbsMarkersWaypoints)},
      {"sample-boundaries.bgl", OnePiece(AddSampleBoundaries)},
      {"sample-models.bgl", OnePiece(AddSampleModels)},
      {"empty.bgl", BglFile().Build()},
  };

  // One airport per kind of sub-record block of the sample, so that the
  // fuzzer starts from small airports as well as the full one.
  const Blob pieces[] = {SampleRunways(), SampleTaxiways(), SampleApproaches()};
  const char* names[] = {"airport-runways.bgl", "airport-taxiways.bgl", "airport-approaches.bgl"};
  for (size_t i = 0; i < std::size(pieces); ++i) {
    AirportSpec airport;
    airport.tower = true;
    airport.subrecords = pieces[i];
    BglFile file;
    AddAirports(file, {airport});
    seeds.push_back({names[i], file.Build()});
  }

  AirportSpec bare;
  BglFile twoAirports;
  AirportSpec second;
  second.ident = "KSEA";
  second.altitudeMm = -1500;
  AddAirports(twoAirports, {bare, second});
  seeds.push_back({"airports-two.bgl", twoAirports.Build()});

  // Every section type with one empty subsection or block.
  BglFile allTypes;
  for (uint32_t type : {3u, 19u, 23u, 24u, 34u, 37u, 39u, 43u, 44u, 46u}) {
    allTypes.Section(type, {{1, 1, Blob().Zeros(8)}});
  }
  allTypes.BlockSection(32, {{Blob().Zeros(8)}});
  allTypes.BlockSection(35, {{Blob().Zeros(8)}});
  seeds.push_back({"all-section-types.bgl", allTypes.Build()});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds <directory>\n");
    return 1;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const Seed& seed : Seeds()) {
    std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_seeds: cannot write %s\n", (dir / seed.name).c_str());
      return 1;
    }
  }
  return 0;
}
