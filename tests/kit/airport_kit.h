// Builders for airport test files: the name list that every airport needs,
// airport records with their sub-records, and a file that holds both.
#pragma once

#include <string>
#include <vector>

#include "kit/bgl_builder.h"

namespace morvane::kit {

struct NameListSpec {
  std::string ident;
  std::string region = "Region";
  std::string country = "Country";
  std::string state = "State";
  std::string city = "City";
  std::string name = "Airport";
};

// One name-list record (the data of one subsection of section type 39).
Blob NameListRecord(const std::vector<NameListSpec>& airports);

struct AirportSpec {
  std::string ident = "KMVN";
  uint32_t rawLat = RawLat(47.5);
  uint32_t rawLon = RawLon(-122.25);
  int32_t altitudeMm = 0;
  bool tower = false;  // without a tower the tower latitude is 0x10000000
  uint32_t towerRawLat = RawLat(47.5);
  uint32_t towerRawLon = RawLon(-122.25);
  int32_t towerAltitudeMm = 0;
  float magvar = 0.0f;
  Blob subrecords;  // back-to-back sub-records after the 52-byte header
};

// An airport record (id 0x03) with its size field filled in.
Blob AirportRecord(const AirportSpec& airport);

// A file with a name list for the airports' identifiers and one airport
// section whose one subsection holds the airport records in order.
BglFile& AddAirports(BglFile& file, const std::vector<AirportSpec>& airports);

}  // namespace morvane::kit
