// Record layouts of instrument approaches: the approach sub-record of an
// airport, its transitions and its leg lists, and the 44-byte leg that all
// three kinds of leg list share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/field.h"
#include "decode/units.h"

namespace morvane {

// Procedure altitudes are stored in metres and written in feet.

// An approach (airport sub-record 0x24); its sub-records follow the header.
struct ApproachRecord : Layout<32> {
  static constexpr Field<uint16_t> kId{0};     // 0x24
  static constexpr Field<uint32_t> kSize{2};   // header and all sub-records
  static constexpr Field<uint8_t> kSuffix{6};  // a character; '0' for none
  static constexpr Field<uint8_t> kRunwayNumber{7};
  static constexpr Field<uint8_t> kTypeFlags{8};      // type 0-3, designator 4-6, GPS overlay 7
  static constexpr Field<uint32_t> kFix{12};          // fix type 0-4, identifier 5-31
  static constexpr Field<uint32_t> kFixRegion{16};    // region 0-10
  static constexpr Field<float> kAltitude{20};        // metres
  static constexpr Field<float> kHeading{24};         // degrees
  static constexpr Field<float> kMissedAltitude{28};  // metres

  static constexpr uint16_t kTransitionId = 0x2C;
  static constexpr uint16_t kApproachLegsId = 0x2D;
  static constexpr uint16_t kMissedApproachLegsId = 0x2E;
  static constexpr char kNoSuffix = '0';
};

// A transition (approach sub-record 0x2C). A DME transition carries a DME
// arc block after the fixed part; the leg list follows either.
struct TransitionRecord : Layout<20> {
  static constexpr Field<uint16_t> kId{0};    // 0x2C
  static constexpr Field<uint32_t> kSize{2};  // with the arc block and the leg list
  static constexpr Field<uint8_t> kType{6};
  static constexpr Field<uint32_t> kFix{8};         // fix type 0-4, identifier 5-31
  static constexpr Field<uint32_t> kFixRegion{12};  // region 0-10
  static constexpr Field<float> kAltitude{16};      // metres

  static constexpr uint8_t kDmeType = 2;
};

// The arc of a DME transition; offsets from the transition's first byte.
struct DmeArcBlock : Layout<36> {
  static constexpr Field<uint32_t> kIdent{20};   // identifier in bits 5-31
  static constexpr Field<uint32_t> kRegion{24};  // region 0-10
  static constexpr Field<int32_t> kRadial{28};   // whole degrees
  static constexpr Field<float> kDistance{32};
  static constexpr size_t kEnd = kLength;
};

// A counted run of legs: an approach sub-record (0x2D, 0x2E) or the tail of
// a transition.
// The legs follow the fixed part.
struct LegListRecord : Layout<8> {
  static constexpr Field<uint16_t> kId{0};
  static constexpr Field<uint32_t> kSize{2};   // header included
  static constexpr Field<uint16_t> kCount{6};  // number of legs
};

struct LegRecord : Layout<44> {
  static constexpr Field<uint8_t> kType{0};
  static constexpr Field<uint8_t> kAltitudeDescriptor{1};   // 0 none, 1-4 " A+-B"
  static constexpr Field<uint8_t> kTurnDirection{2};        // 1 L, 2 R, 3 E
  static constexpr Field<uint8_t> kFlags{3};                // see the flag bits
  static constexpr Field<uint32_t> kFix{4};                 // fix type 0-4, identifier 5-31
  static constexpr Field<uint32_t> kFixRegion{8};           // region 0-10
  static constexpr Field<uint32_t> kRecommended{12};        // navaid type 0-4, identifier 5-31
  static constexpr Field<uint32_t> kRecommendedRegion{16};  // region 0-10
  static constexpr Field<float> kTheta{20};                 // degrees
  static constexpr Field<float> kRho{24};
  static constexpr Field<float> kCourse{28};  // degrees
  static constexpr Field<float> kTimeOrDistance{32};
  static constexpr Field<float> kAltitude1{36};  // metres
  static constexpr Field<float> kAltitude2{40};  // metres

  static constexpr uint8_t kTrueCourseFlag = 0x01;
  static constexpr uint8_t kTimeFlag = 0x02;
  static constexpr uint8_t kFlyOverFlag = 0x04;
};

// Fix and region fields: the type code in bits 0-4; the region in bits 0-10
// (kRegionMask).
inline constexpr uint32_t kFixTypeMask = 0x1F;

}  // namespace morvane
