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
// One name-list record whose every identifier of `idents` names the one
// entry of each list, the texts of `texts` (its ident is not used).
Blob SharedNameListRecord(const NameListSpec& texts, const std::vector<std::string>& idents);

// A file of 1.3 MB whose decoding needs far more memory than the file: a
// name list of 65535 identifiers that all name the first string of each
// list (about 10 MB once read), and an airport section for it to be read
// for.
std::vector<uint8_t> LargeNameListFile();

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

// Airport sub-records, laid out as the airport writer reads them.
// `typeAndDesignator`: start type in bits 4-7, designator code in bits 0-3.
Blob StartRecord(uint8_t runwayNumber, uint8_t typeAndDesignator, uint32_t rawLat, uint32_t rawLon,
                 int32_t altitudeMm, float heading);
// The name follows the frequency; without `zero` it has no end byte.
Blob ComRecord(uint16_t type, uint32_t hertz, std::string_view name, bool zero = true);
// `flags`: helipad type in bits 0-3, bit 4 transparent, bit 5 closed.
Blob HelipadRecord(uint8_t surface, uint8_t flags, uint32_t rawLat, uint32_t rawLon,
                   int32_t altitudeMm, float length, float width, float heading);
// The counts and the 4-byte deletion entries that follow them.
Blob DeleteAirportRecord(uint8_t deleteAllFlags, uint8_t runways, uint8_t starts,
                         uint8_t frequencies, const Blob& entries = Blob());

// An airport-summary record (44 bytes) with the airport's fuel field.
Blob AirportSummaryRecord(std::string_view ident, uint32_t fuel);

}  // namespace morvane::kit
