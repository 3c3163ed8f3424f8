// Record layouts of instrument approaches: the approach sub-record of an
// airport, its transitions and its leg lists, and the 44-byte leg that all
// three kinds of leg list share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/units.h"

namespace morvane {

// Procedure altitudes are stored in metres and written in feet.

// An approach (airport sub-record 0x24); its sub-records follow the header.
struct ApproachRecord {
  static constexpr size_t kId = 0;               // u16, 0x24
  static constexpr size_t kSize = 2;             // u32, header and all sub-records
  static constexpr size_t kSuffix = 6;           // u8, a character; '0' for none
  static constexpr size_t kRunwayNumber = 7;     // u8
  static constexpr size_t kTypeFlags = 8;        // u8: type 0-3, designator 4-6, GPS overlay 7
  static constexpr size_t kFix = 12;             // u32: fix type 0-4, identifier 5-31
  static constexpr size_t kFixRegion = 16;       // u32: region 0-10
  static constexpr size_t kAltitude = 20;        // float, metres
  static constexpr size_t kHeading = 24;         // float, degrees
  static constexpr size_t kMissedAltitude = 28;  // float, metres
  static constexpr size_t kLength = 32;

  static constexpr uint16_t kTransitionId = 0x2C;
  static constexpr uint16_t kApproachLegsId = 0x2D;
  static constexpr uint16_t kMissedApproachLegsId = 0x2E;
  static constexpr char kNoSuffix = '0';
};

// A transition (approach sub-record 0x2C). A DME transition carries a DME
// arc block after the fixed part; the leg list follows either.
struct TransitionRecord {
  static constexpr size_t kId = 0;          // u16, 0x2C
  static constexpr size_t kSize = 2;        // u32, with the arc block and the leg list
  static constexpr size_t kType = 6;        // u8
  static constexpr size_t kFix = 8;         // u32: fix type 0-4, identifier 5-31
  static constexpr size_t kFixRegion = 12;  // u32: region 0-10
  static constexpr size_t kAltitude = 16;   // float, metres
  static constexpr size_t kLength = 20;

  static constexpr uint8_t kDmeType = 2;
};

// The arc of a DME transition; offsets from the transition's first byte.
struct DmeArcBlock {
  static constexpr size_t kIdent = 20;     // u32, identifier in bits 5-31
  static constexpr size_t kRegion = 24;    // u32: region 0-10
  static constexpr size_t kRadial = 28;    // i32, whole degrees
  static constexpr size_t kDistance = 32;  // float
  static constexpr size_t kEnd = 36;
};

// A counted run of legs: an approach sub-record (0x2D, 0x2E) or the tail of
// a transition.
struct LegListRecord {
  static constexpr size_t kId = 0;      // u16
  static constexpr size_t kSize = 2;    // u32, header included
  static constexpr size_t kCount = 6;   // u16, number of legs
  static constexpr size_t kLength = 8;  // the legs follow
};

struct LegRecord {
  static constexpr size_t kType = 0;                // u8
  static constexpr size_t kAltitudeDescriptor = 1;  // u8, 0 none, 1-4 " A+-B"
  static constexpr size_t kTurnDirection = 2;       // u8, 1 L, 2 R, 3 E
  static constexpr size_t kFlags = 3;               // u8, see the flag bits
  static constexpr size_t kFix = 4;                 // u32: fix type 0-4, identifier 5-31
  static constexpr size_t kFixRegion = 8;           // u32: region 0-10
  static constexpr size_t kRecommended = 12;        // u32: navaid type 0-4, identifier 5-31
  static constexpr size_t kRecommendedRegion = 16;  // u32: region 0-10
  static constexpr size_t kTheta = 20;              // float, degrees
  static constexpr size_t kRho = 24;                // float
  static constexpr size_t kCourse = 28;             // float, degrees
  static constexpr size_t kTimeOrDistance = 32;     // float
  static constexpr size_t kAltitude1 = 36;          // float, metres
  static constexpr size_t kAltitude2 = 40;          // float, metres
  static constexpr size_t kLength = 44;

  static constexpr uint8_t kTrueCourseFlag = 0x01;
  static constexpr uint8_t kTimeFlag = 0x02;
  static constexpr uint8_t kFlyOverFlag = 0x04;
};

// Fix and region fields: the type code in bits 0-4; the region in bits 0-10
// (kRegionMask).
inline constexpr uint32_t kFixTypeMask = 0x1F;

}  // namespace morvane
