// Builders for runway records with their sub-records, and for the VOR, DME
// and ILS stations of section type 19.
#pragma once

#include <cstdint>
#include <string>

#include "kit/bgl_builder.h"

namespace morvane::kit {

struct RunwaySpec {
  uint16_t surface = 0;
  uint8_t number = 16;
  uint8_t designator = 0;
  std::string primaryIls;  // empty: none
  std::string secondaryIls;
  uint32_t rawLat = RawLat(47.5);
  uint32_t rawLon = RawLon(-122.25);
  int32_t altitudeMm = 0;
  float length = 1000.0f;
  float width = 30.0f;
  float heading = 160.0f;
  float patternAltitude = 304.8f;
  uint8_t markings = 0;      // byte 48
  uint8_t moreMarkings = 0;  // byte 49
  uint8_t lights = 0;
  uint8_t trafficPattern = 0;
  Blob subrecords;
};

// A runway sub-record of the airport (id 0x04) with its sub-records.
Blob RunwayRecord(const RunwaySpec& runway);
// Ids 0x05 to 0x0A.
Blob RunwayPadRecord(uint16_t id, uint16_t surface, float length, float width);
// Ids 0x0B to 0x0E.
Blob VasiRecord(uint16_t id, uint16_t type, float biasX, float biasZ, float spacing, float pitch);
// Ids 0x0F and 0x10; `flags` holds the system in bits 0-3.
Blob ApproachLightsRecord(uint16_t id, uint8_t flags, uint8_t strobes);

struct StationSpec {
  uint8_t type = 1;  // 4: ILS
  uint8_t flags = 0;
  uint32_t rawLat = RawLat(47.5);
  uint32_t rawLon = RawLon(-122.25);
  int32_t altitudeMm = 0;
  uint32_t frequencyHz = 113900000;
  float range = 0.0f;
  float magvar = 0.0f;
  std::string ident = "MVN";
  std::string region = "K1";
  std::string airport;   // the owning airport, empty: none
  float heading = 0.0f;  // ILS only
  float width = 0.0f;    // ILS only
  Blob subrecords;
};

// A station record (id 0x13): 40 bytes before the sub-records, 56 for an ILS.
Blob StationRecord(const StationSpec& station);

struct StationPartSpec {
  uint32_t rawLat = RawLat(47.5);
  uint32_t rawLon = RawLon(-122.25);
  int32_t altitudeMm = 0;
  float range = 0.0f;
  float pitch = 0.0f;  // glide slope only
};

Blob DmeRecord(const StationPartSpec& dme);        // id 0x16
Blob GlideSlopeRecord(const StationPartSpec& gs);  // id 0x15
Blob StationNameRecord(std::string_view name);     // id 0x19

}  // namespace morvane::kit
