// Layouts of the airport's sub-records that the airport writer's table
// names: offsets from the sub-record's first byte (its RecordHeader), and
// the least length of each fixed part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/field.h"

namespace morvane {

// Sub-records follow the fixed part.
struct RunwayRecord : Layout<52> {
  static constexpr Field<uint16_t> kSurface{6};
  static constexpr Field<uint8_t> kNumber{8};
  static constexpr Field<uint8_t> kDesignator{9};
  static constexpr Field<uint32_t> kPrimaryIls{12};    // whole-number identifier, 0: none
  static constexpr Field<uint32_t> kSecondaryIls{16};  // same form
  static constexpr Field<uint32_t> kLon{20};           // raw
  static constexpr Field<uint32_t> kLat{24};           // raw
  static constexpr Field<int32_t> kAltitude{28};       // millimetres
  static constexpr Field<float> kRunwayLength{32};     // metres
  static constexpr Field<float> kWidth{36};            // metres
  static constexpr Field<float> kHeading{40};          // degrees
  static constexpr Field<float> kPatternAltitude{44};  // metres
  static constexpr Field<uint8_t> kMarkings{48};
  static constexpr Field<uint8_t> kMoreMarkings{49};  // bits 0-4
  static constexpr Field<uint8_t> kLights{50};
  static constexpr Field<uint8_t> kTrafficPattern{51};  // bits 0-5
};

struct StartRecord : Layout<24> {
  static constexpr Field<uint8_t> kRunwayNumber{6};       // RunwayNumberName
  static constexpr Field<uint8_t> kTypeAndDesignator{7};  // bits 0-3 designator, 4-7 start type
  static constexpr Field<uint32_t> kLon{8};               // raw
  static constexpr Field<uint32_t> kLat{12};              // raw
  static constexpr Field<int32_t> kAltitude{16};          // millimetres
  static constexpr Field<float> kHeading{20};             // degrees
};

struct ComRecord : Layout<12> {
  static constexpr Field<uint16_t> kType{6};       // ComTypeName
  static constexpr Field<uint32_t> kFrequency{8};  // hertz
  static constexpr size_t kName = 12;              // text to a zero byte or the record's end
};

struct HelipadRecord : Layout<36> {
  static constexpr Field<uint8_t> kSurface{6};    // SurfaceName
  static constexpr Field<uint8_t> kFlags{7};      // bits 0-3 type, bit 4 transparent, bit 5 closed
  static constexpr Field<uint32_t> kLon{12};      // raw
  static constexpr Field<uint32_t> kLat{16};      // raw
  static constexpr Field<int32_t> kAltitude{20};  // millimetres
  static constexpr Field<float> kPadLength{24};   // metres
  static constexpr Field<float> kWidth{28};       // metres
  static constexpr Field<float> kHeading{32};     // degrees

  static constexpr uint8_t kTransparent = 0x10;
  static constexpr uint8_t kClosed = 0x20;
};

// The frame of the four taxiway sub-records.
struct TaxiwayListRecord : Layout<8> {
  static constexpr Field<uint16_t> kCount{6};  // number of entries
  static constexpr size_t kEntries = kLength;  // the entries, back to back
};

struct ApronOutlineRecord : Layout<9> {
  static constexpr uint16_t kId = 0x37;
  static constexpr Field<uint16_t> kVertexCount{7};  // unaligned
  static constexpr size_t kVertices = kLength;
};

struct ApronRecord : Layout<8> {
  static constexpr Field<uint8_t> kSurface{6};
  static constexpr Field<uint8_t> kFlags{7};  // bit 0 draw surface, bit 1 draw detail
};

struct ApronEdgeLightsRecord : Layout<24> {
  static constexpr Field<uint16_t> kVertexCount{8};
  static constexpr Field<uint16_t> kEdgeCount{10};
  static constexpr size_t kVertices = kLength;  // the vertices, then the edges
};

// The deletions follow the fixed part, kEntryLength bytes each.
struct DeleteAirportRecord : Layout<12> {
  static constexpr Field<uint8_t> kDeleteAllFlags{6};  // one bit per kind of object
  static constexpr Field<uint8_t> kRunwayCount{8};
  static constexpr Field<uint8_t> kStartCount{9};
  static constexpr Field<uint8_t> kFrequencyCount{10};
  static constexpr size_t kEntryLength = 4;
};

}  // namespace morvane
