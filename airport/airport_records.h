// Layouts of the airport's sub-records that the airport writer's table
// names: offsets from the sub-record's first byte (its RecordHeader), and
// the least length of each fixed part.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

struct RunwayRecord {
  static constexpr size_t kSurface = 6;           // u16
  static constexpr size_t kNumber = 8;            // u8
  static constexpr size_t kDesignator = 9;        // u8
  static constexpr size_t kPrimaryIls = 12;       // u32, whole-number identifier, 0: none
  static constexpr size_t kSecondaryIls = 16;     // u32, same form
  static constexpr size_t kLon = 20;              // u32, raw
  static constexpr size_t kLat = 24;              // u32, raw
  static constexpr size_t kAltitude = 28;         // i32, millimetres
  static constexpr size_t kRunwayLength = 32;     // float, metres
  static constexpr size_t kWidth = 36;            // float, metres
  static constexpr size_t kHeading = 40;          // float, degrees
  static constexpr size_t kPatternAltitude = 44;  // float, metres
  static constexpr size_t kMarkings = 48;         // u8
  static constexpr size_t kMoreMarkings = 49;     // u8, bits 0-4
  static constexpr size_t kLights = 50;           // u8
  static constexpr size_t kTrafficPattern = 51;   // u8, bits 0-5
  static constexpr size_t kLength = 52;           // sub-records follow
};

struct StartRecord {
  static constexpr size_t kRunwayNumber = 6;       // u8, RunwayNumberName
  static constexpr size_t kTypeAndDesignator = 7;  // u8: bits 0-3 designator, 4-7 start type
  static constexpr size_t kLon = 8;                // u32 raw
  static constexpr size_t kLat = 12;               // u32 raw
  static constexpr size_t kAltitude = 16;          // i32 millimetres
  static constexpr size_t kHeading = 20;           // float degrees
  static constexpr size_t kLength = 24;
};

struct ComRecord {
  static constexpr size_t kType = 6;       // u16, ComTypeName
  static constexpr size_t kFrequency = 8;  // u32 hertz
  static constexpr size_t kName = 12;      // text to a zero byte or the record's end
  static constexpr size_t kLength = 12;
};

struct HelipadRecord {
  static constexpr size_t kSurface = 6;     // u8, SurfaceName
  static constexpr size_t kFlags = 7;       // u8: bits 0-3 type, bit 4 transparent, bit 5 closed
  static constexpr size_t kLon = 12;        // u32 raw
  static constexpr size_t kLat = 16;        // u32 raw
  static constexpr size_t kAltitude = 20;   // i32 millimetres
  static constexpr size_t kPadLength = 24;  // float metres
  static constexpr size_t kWidth = 28;      // float metres
  static constexpr size_t kHeading = 32;    // float degrees
  static constexpr size_t kLength = 36;

  static constexpr uint8_t kTransparent = 0x10;
  static constexpr uint8_t kClosed = 0x20;
};

// The frame of the four taxiway sub-records.
struct TaxiwayListRecord {
  static constexpr size_t kCount = 6;    // u16, number of entries
  static constexpr size_t kEntries = 8;  // the entries, back to back
};

struct ApronOutlineRecord {
  static constexpr uint16_t kId = 0x37;
  static constexpr size_t kVertexCount = 7;  // u16, unaligned
  static constexpr size_t kVertices = 9;
};

struct ApronRecord {
  static constexpr size_t kSurface = 6;  // u8
  static constexpr size_t kFlags = 7;    // u8: bit 0 draw surface, bit 1 draw detail
  static constexpr size_t kLength = 8;
};

struct ApronEdgeLightsRecord {
  static constexpr size_t kVertexCount = 8;  // u16
  static constexpr size_t kEdgeCount = 10;   // u16
  static constexpr size_t kVertices = 24;    // the vertices, then the edges
};

struct DeleteAirportRecord {
  static constexpr size_t kDeleteAllFlags = 6;   // u8, one bit per kind of object
  static constexpr size_t kRunwayCount = 8;      // u8
  static constexpr size_t kStartCount = 9;       // u8
  static constexpr size_t kFrequencyCount = 10;  // u8
  static constexpr size_t kLength = 12;          // the deletions follow, 4 bytes each
  static constexpr size_t kEntryLength = 4;
};

}  // namespace morvane
