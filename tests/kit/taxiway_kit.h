// Builders for the taxiway network and apron sub-records of an airport, and
// the run of one airport whose children a test compares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"

namespace morvane::kit {

// A taxiway sub-record (ids 0x1A to 0x1D): the entry count, then the entries.
Blob TaxiwayList(uint16_t id, uint32_t count, const Blob& entries);

// One taxiway point (12 bytes).
Blob TaxiwayPoint(uint8_t type, uint8_t orientation, uint32_t rawLat, uint32_t rawLon);

// One parking spot (20 bytes and 4 per airline code). `bits` holds the name,
// push-back, type and number; the number of codes is added in bits 24-31.
Blob TaxiwayParking(uint32_t bits, float radius, float heading, uint32_t rawLat, uint32_t rawLon,
                    const std::vector<std::string>& airlineCodes = {});

struct TaxiwayPathSpec {
  uint16_t start = 0;
  uint16_t end = 0;  // with the designator of a runway path in bits 12-15
  uint8_t type = 1;
  uint8_t numberOrName = 0;
  uint8_t flags = 0;
  uint8_t surface = 0;
  float width = 10.0f;
  uint32_t weightLimit = 0;
};

// A taxiway path record (0x1C) and a taxiway name record (0x1D).
Blob TaxiwayPaths(const std::vector<TaxiwayPathSpec>& paths);
Blob TaxiNames(const std::vector<std::string>& names);

struct ApronVertexSpec {
  uint32_t rawLat;
  uint32_t rawLon;
};

// An apron outline (0x37), an apron (0x30) and apron edge lights (0x31).
Blob ApronOutline(const std::vector<ApronVertexSpec>& vertices);
Blob Apron(uint8_t surface, uint8_t flags);
Blob ApronEdgeLights(const std::vector<ApronVertexSpec>& vertices,
                     const std::vector<std::pair<uint16_t, uint16_t>>& edges);

// Decompiles a file with one airport that holds these sub-records.
KitRun RunAirport(const Blob& subrecords);
// The children of the run's first airport: what stands between its header
// rows and its closing tag.
std::string AirportChildren(const KitRun& run);
// The console lines of a run that begin with "Error:".
std::string ErrorLines(const KitRun& run);
// The file offset of the first occurrence of `piece` in `file`.
uint32_t OffsetOf(const std::vector<uint8_t>& file, const Blob& piece);

}  // namespace morvane::kit
