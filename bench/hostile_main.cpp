// Writes crafted inputs whose cost used to grow faster than their size:
//   morvane_hostile <case> <scale> <output.bgl>
// Each case grows with `scale` (1, 2, 4, ...), so that two runs a factor of
// 2 apart show how the time, the peak memory and the bytes written grow.
// `morvane_hostile list` prints the cases.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/object_kit.h"
#include "kit/raw_bgl.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "kit/taxiway_kit.h"

namespace {

using morvane::kit::BglFile;
using morvane::kit::Blob;
using morvane::kit::IdentField;
using morvane::kit::RawBgl;
using morvane::kit::RawLat;
using morvane::kit::RawLon;

// A distinct identifier for each number: a letter and four base-36 digits.
std::string Ident(char letter, uint32_t n) {
  const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s(1, letter);
  s += digits[(n / 46656) % 36];
  s += digits[(n / 1296) % 36];
  s += digits[(n / 36) % 36];
  s += digits[n % 36];
  return s;
}

// A name-list record whose identifiers all name the first string of each
// list: `name` for the airport name, "x" for the places.
Blob NameList(const std::vector<std::string>& idents, std::string_view name = "x") {
  Blob r;
  r.Zeros(6);
  for (int list = 0; list < 5; ++list) r.U16(1);
  r.U16(static_cast<uint32_t>(idents.size()));
  uint32_t pos = 42;
  for (int list = 0; list < 4; ++list, pos += 6) r.U32(pos);
  r.U32(pos);
  const uint32_t tableAt = pos + 4 + static_cast<uint32_t>(name.size()) + 1;
  r.U32(tableAt);
  for (int list = 0; list < 4; ++list) r.U32(0).Str("x");
  r.U32(0).Str(name);
  for (const std::string& ident : idents) r.Zeros(8).U32(IdentField(ident)).Zeros(8);
  return r;
}

// The name list as subsections of at most 65535 identifiers each.
std::vector<morvane::kit::Subsection> NameListSubsections(const std::vector<std::string>& idents) {
  std::vector<morvane::kit::Subsection> subsections;
  for (size_t at = 0; at < idents.size(); at += 0xFFFF) {
    size_t end = std::min(idents.size(), at + 0xFFFF);
    std::vector<std::string> part(idents.begin() + static_cast<long>(at),
                                  idents.begin() + static_cast<long>(end));
    subsections.push_back({0, 1, NameList(part)});
  }
  return subsections;
}

morvane::kit::AirportSpec PlainAirport(const std::string& ident) {
  morvane::kit::AirportSpec a;
  a.ident = ident;
  return a;
}

// 8192 x scale exclusion subsections that all point at the same 128 KB x
// scale of rectangles.
std::vector<uint8_t> ExclusionsShared(uint32_t scale) {
  RawBgl raw(1);
  Blob rectangles;
  const uint32_t count = 6553 * scale;
  for (uint32_t i = 0; i < count; ++i) {
    rectangles.U16(0x18)
        .U16(0)
        .U32(RawLon(7.5))
        .U32(RawLat(45.0))
        .U32(RawLon(8.0))
        .U32(RawLat(44.5));
  }
  const uint32_t data = raw.Data(rectangles);
  std::vector<RawBgl::Entry> entries(8192 * scale, {0, count, data, 20 * count});
  return raw.Section(46, entries).Build();
}

// 2000 x scale model entries that all name the same 1 MB x scale.
std::vector<uint8_t> ModelsShared(uint32_t scale) {
  const uint32_t entries = 2000 * scale;
  const uint32_t modelBytes = (1u << 20) * scale;
  Blob data;
  for (uint32_t i = 0; i < entries; ++i)
    data.U32(i).U32(0).U32(0).U32(0).U32(24 * entries).U32(modelBytes);
  data.Zeros(modelBytes);
  return BglFile().Section(43, {{0, entries, data}}).Build();
}

// 1000 x scale name-list subsections that point at one record of 16383 x
// scale names (65535 at most, the most a record holds), and an airport
// section for the list to be read for.
std::vector<uint8_t> NameListShared(uint32_t scale) {
  std::vector<std::string> idents;
  for (uint32_t i = 0; i < std::min(16383 * scale, 0xFFFFu); ++i) idents.push_back(Ident('N', i));
  RawBgl raw(2);
  const Blob record = NameList(idents);
  const uint32_t data = raw.Data(record);
  std::vector<RawBgl::Entry> entries(1000 * scale,
                                     {0, 1, data, static_cast<uint32_t>(record.size())});
  raw.Section(39, entries);
  raw.Section(3, {});
  return raw.Build();
}

// 60000 x scale airports, stored in the reverse order of the name list.
std::vector<uint8_t> AirportsReversed(uint32_t scale) {
  const uint32_t n = 60000 * scale;
  std::vector<std::string> idents;
  for (uint32_t i = 0; i < n; ++i) idents.push_back(Ident('A', i));
  Blob airports;
  for (uint32_t i = n; i-- > 0;)
    airports.Append(morvane::kit::AirportRecord(PlainAirport(idents[i])));
  return BglFile().Section(39, NameListSubsections(idents)).Section(3, {{0, n, airports}}).Build();
}

// 60000 x scale airports, each in its own subsection, whose identifiers the
// name list (of as many other identifiers) lacks.
std::vector<uint8_t> AirportsUnnamed(uint32_t scale) {
  const uint32_t n = 60000 * scale;
  std::vector<std::string> named;
  std::vector<morvane::kit::Subsection> airports;
  for (uint32_t i = 0; i < n; ++i) {
    named.push_back(Ident('N', i));
    airports.push_back({0, 1, morvane::kit::AirportRecord(PlainAirport(Ident('U', i)))});
  }
  return BglFile().Section(39, NameListSubsections(named)).Section(3, airports).Build();
}

// One airport of 30000 x scale runways, each naming its own ILS; the ILS
// records are stored in the reverse order.
std::vector<uint8_t> IlsReversed(uint32_t scale) {
  const uint32_t n = 30000 * scale;
  morvane::kit::AirportSpec airport = PlainAirport("KMVN");
  Blob stations;
  for (uint32_t i = 0; i < n; ++i) {
    morvane::kit::RunwaySpec runway;
    runway.primaryIls = Ident('I', i);
    airport.subrecords.Append(morvane::kit::RunwayRecord(runway));
    morvane::kit::StationSpec ils;
    ils.type = 4;
    ils.ident = Ident('I', n - 1 - i);
    ils.airport = "KMVN";
    stations.Append(morvane::kit::StationRecord(ils));
  }
  return BglFile()
      .Section(39, {{0, 1, NameList({"KMVN"})}})
      .Section(19, {{0, n, stations}})
      .Section(3, {{0, 1, morvane::kit::AirportRecord(airport)}})
      .Build();
}

// A boundary section and a geopol section of 12288 x scale groups each, every
// group listing all 12288 x scale blocks of its section.
std::vector<uint8_t> GroupsSame(uint32_t scale) {
  const uint32_t n = 12288 * scale;
  RawBgl raw(2);
  std::vector<RawBgl::Block> boundaries, geopols;
  for (uint32_t i = 0; i < n; ++i) {
    Blob points;
    points.U16(1).U16(1).U32(RawLat(45.0)).U32(RawLon(7.5));
    Blob body;
    body.U8(4).U8(0x11).Zeros(8).U32(0).Zeros(8).U32(1000).Append(
        morvane::kit::Record(0x21, points));
    Blob boundary = morvane::kit::Record(0x20, body);
    boundaries.push_back({raw.Data(boundary), static_cast<uint32_t>(boundary.size())});
    Blob geopol;
    geopol.U16(0x23).U32(40).U16(0x4002).Zeros(16);
    geopol.U32(RawLon(7.5)).U32(RawLat(45.0)).U32(RawLon(8.0)).U32(RawLat(45.5));
    geopols.push_back({raw.Data(geopol), static_cast<uint32_t>(geopol.size())});
  }
  std::vector<RawBgl::Group> groups(n, {0, n});
  raw.BlockSection(32, groups, boundaries);
  raw.BlockSection(35, groups, geopols);
  return raw.Build();
}

// One airport whose name is 64 MB x scale long.
std::vector<uint8_t> LongName(uint32_t scale) {
  const std::string name(static_cast<size_t>(64u << 20) * scale, 'n');
  return BglFile()
      .Section(39, {{0, 1, NameList({"KMVN"}, name)}})
      .Section(3, {{0, 1, morvane::kit::AirportRecord(PlainAirport("KMVN"))}})
      .Build();
}

// One airport whose 32768 x scale apron records of 8 bytes (256 KB x
// scale) all follow one outline of 4096 vertices (32 KB).
std::vector<uint8_t> ApronReused(uint32_t scale) {
  morvane::kit::AirportSpec airport = PlainAirport("KMVN");
  Blob outline;
  outline.U8(0).U16(4096);
  for (uint32_t i = 0; i < 4096; ++i) outline.U32(RawLon(7.5 + i * 1e-4)).U32(RawLat(45.0));
  airport.subrecords.Append(morvane::kit::Record(0x37, outline));
  for (uint32_t i = 0; i < 32768 * scale; ++i) {
    airport.subrecords.Append(morvane::kit::Record(0x30, Blob().U8(4).U8(3)));
  }
  return BglFile()
      .Section(39, {{0, 1, NameList({"KMVN"})}})
      .Section(3, {{0, 1, morvane::kit::AirportRecord(airport)}})
      .Build();
}

// 4500 x scale airports in one subsection whose name-list entries all name
// one airport name of 320 KB x scale: 644 KB at scale 1.
std::vector<uint8_t> NameTextShared(uint32_t scale) {
  const uint32_t n = 4500 * scale;
  std::vector<std::string> idents;
  Blob airports;
  for (uint32_t i = 0; i < n; ++i) {
    idents.push_back(Ident('T', i));
    airports.Append(morvane::kit::AirportRecord(PlainAirport(idents.back())));
  }
  const std::string name(static_cast<size_t>(320u << 10) * scale, 'n');
  return BglFile()
      .Section(39, {{0, 1, NameList(idents, name)}})
      .Section(3, {{0, n, airports}})
      .Build();
}

// 7200 x scale airports in subsections of 40 each, small enough to be
// formatted ahead on other threads, sharing one airport name of 64 KB:
// 587 KB at scale 1.
std::vector<uint8_t> AirportsMany(uint32_t scale) {
  const uint32_t n = 7200 * scale;
  std::vector<std::string> idents;
  std::vector<morvane::kit::Subsection> airports;
  for (uint32_t i = 0; i < n; ++i) {
    idents.push_back(Ident('M', i));
    if (i % 40 == 0) airports.push_back({0, 0, Blob()});
    airports.back().data.Append(morvane::kit::AirportRecord(PlainAirport(idents.back())));
    ++airports.back().count;
  }
  const std::string name(64u << 10, 'n');
  return BglFile().Section(39, {{0, 1, NameList(idents, name)}}).Section(3, airports).Build();
}

// 4000 x scale airports in a row along one latitude (`alongLatitude`) or
// one longitude, each with taxiway points around it and four sign groups
// inside them, stored in subsections of 256 airports.
std::vector<uint8_t> AirportsInARow(uint32_t scale, bool alongLatitude) {
  const uint32_t n = 4000 * scale;
  // Airports at least their own extent apart, wherever the row ends.
  const double span = alongLatitude ? 340.0 : 170.0;
  const double step = std::min(0.05, span / n);
  const double half = step / 4;
  std::vector<std::string> idents;
  std::vector<morvane::kit::Subsection> airports;
  Blob groups;
  morvane::kit::SignSpec sign;
  for (uint32_t i = 0; i < n; ++i) {
    const double along = -span / 2 + step * i;
    const double lat = alongLatitude ? 45.0 : along;
    const double lon = alongLatitude ? along : 7.5;
    morvane::kit::AirportSpec a = PlainAirport(Ident('P', i));
    a.rawLat = RawLat(lat);
    a.rawLon = RawLon(lon);
    Blob points;
    points.Append(morvane::kit::TaxiwayPoint(1, 0, RawLat(lat - half), RawLon(lon - half)));
    points.Append(morvane::kit::TaxiwayPoint(1, 0, RawLat(lat + half), RawLon(lon + half)));
    a.subrecords = morvane::kit::TaxiwayList(0x1A, 2, points);
    if (i % 256 == 0) airports.push_back({0, 0, Blob()});
    airports.back().count++;
    airports.back().data.Append(morvane::kit::AirportRecord(a));
    idents.push_back(a.ident);
    // One sign each, so that no sign's alignment depends on the file offset.
    for (int g = 0; g < 4; ++g) {
      const double d = half * (g - 1.5) / 2;
      groups.Append(morvane::kit::SignGroup(RawLat(lat + d), RawLon(lon - d), {sign}, 0));
    }
  }
  return BglFile()
      .Section(39, NameListSubsections(idents))
      .Section(37, {{0, 4 * n, groups}})
      .Section(3, airports)
      .Build();
}
std::vector<uint8_t> AirportsOneLatitude(uint32_t scale) { return AirportsInARow(scale, true); }
std::vector<uint8_t> AirportsOneLongitude(uint32_t scale) { return AirportsInARow(scale, false); }

// 1200 airports in one subsection of less than 64 KB, all named by one
// name text of 250,000 x scale bytes (scale 2: a 587 KB input): each airport writes the whole text,
// so that the output of one small subsection is hundreds of times its input.
std::vector<uint8_t> AirportsOneName(uint32_t scale) {
  constexpr uint32_t kAirports = 1200;
  const std::string name(size_t{250000} * scale, 'n');
  std::vector<std::string> idents;
  Blob airports;
  for (uint32_t i = 0; i < kAirports; ++i) {
    idents.push_back(Ident('A', i));
    airports.Append(morvane::kit::AirportRecord(PlainAirport(idents.back())));
  }
  return BglFile()
      .Section(39, {{0, 1, NameList(idents, name)}})
      .Section(3, {{0, kAirports, airports}})
      .Build();
}

struct Case {
  const char* name;
  std::vector<uint8_t> (*build)(uint32_t scale);
  const char* what;
};

const Case kCases[] = {
    {"exclusions-shared", ExclusionsShared, "exclusion subsections that share their rectangles"},
    {"models-shared", ModelsShared, "model entries that name the same bytes"},
    {"namelist-shared", NameListShared, "name-list subsections that point at one record"},
    {"airports-reversed", AirportsReversed, "airports in the reverse order of the name list"},
    {"airports-unnamed", AirportsUnnamed, "airports whose identifier the name list lacks"},
    {"ils-reversed", IlsReversed, "runways naming their ILS in the reverse order of the list"},
    {"groups-same", GroupsSame, "boundary and geopol groups that all list the same blocks"},
    {"long-name", LongName, "an airport name of 64 MB and more"},
    {"apron-reused", ApronReused, "apron records that all follow one outline"},
    {"nametext-shared", NameTextShared, "airports that all share one long name"},
    {"airports-many", AirportsMany, "small airport subsections sharing one long name"},
    {"signs-one-latitude", AirportsOneLatitude,
     "airports along one latitude, each with its own taxiway points and sign groups"},
    {"signs-one-longitude", AirportsOneLongitude,
     "airports along one longitude, each with its own taxiway points and sign groups"},
    {"airports-one-name", AirportsOneName,
     "airports of one small subsection sharing one long name"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
    for (const Case& c : kCases) std::printf("%s\t%s\n", c.name, c.what);
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: morvane_hostile <case> <scale> <output.bgl> | list\n");
    return 1;
  }
  const uint32_t scale = static_cast<uint32_t>(std::atoi(argv[2]));
  for (const Case& c : kCases) {
    if (std::strcmp(c.name, argv[1]) != 0) continue;
    morvane::kit::WriteFile(argv[3], c.build(scale < 1 ? 1 : scale));
    return 0;
  }
  std::fprintf(stderr, "morvane_hostile: no case %s\n", argv[1]);
  return 1;
}
