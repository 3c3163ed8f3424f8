// Layouts of the scenery-object records (section type 37). Offsets of the
// header are from the record's first byte; offsets of the kind layouts are
// from the end of the header, where the kind data begins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/byte_view.h"

namespace morvane {

struct ObjectRecordHeader {
  static constexpr Field<uint16_t> kKind{0};
  static constexpr Field<uint16_t> kSize{2};      // the whole record
  static constexpr size_t kLon = 4;               // u32, raw
  static constexpr size_t kLat = 8;               // u32, raw
  static constexpr size_t kAltitude = 12;         // u32, millimetres, unsigned
  static constexpr size_t kAltitudeIsAgl = 16;    // u16, 1 = above ground
  static constexpr size_t kPitch = 18;            // u16, 360/65536 degree
  static constexpr size_t kBank = 20;             // u16
  static constexpr size_t kHeading = 22;          // u16
  static constexpr size_t kImageComplexity = 24;  // u16
  static constexpr size_t kLength = 28;

  // For the record walk: the kind stands where other records hold their
  // id, and the u16 size follows it.
  static constexpr Field<uint16_t> kId = kKind;
  static constexpr size_t kIdAndSize = 4;
  static uint32_t Size(ByteView container, size_t at) { return container.Get(kSize, at); }
};

// Kind 1. The fields of each building kind follow from kFields; their
// offsets stand in the building tables of buildings.cpp.
struct GenericBuildingRecord {
  static constexpr size_t kScale = 0;         // float32
  static constexpr size_t kBuildingKind = 8;  // u16
  static constexpr size_t kFields = 10;
};

// Kind 2.
struct LibraryObjectRecord {
  static constexpr size_t kName = 0;  // 4 x u32
  static constexpr size_t kNameWords = 4;
  static constexpr size_t kScale = 16;  // float32
  static constexpr size_t kLength = 20;
};

// Kind 3. Colours are stored blue, green, red.
struct WindsockRecord {
  static constexpr size_t kPoleHeight = 0;  // float32
  static constexpr size_t kSockLength = 4;  // float32
  static constexpr size_t kPoleBlue = 8;    // u8
  static constexpr size_t kPoleGreen = 9;
  static constexpr size_t kPoleRed = 10;
  static constexpr size_t kSockBlue = 12;
  static constexpr size_t kSockGreen = 13;
  static constexpr size_t kSockRed = 14;
  static constexpr size_t kLighted = 16;  // u16, 1 = lighted
  static constexpr size_t kLength = 18;
};

// Kind 4: the name in a field of 80 bytes, the parameters behind it to the
// end of the record.
struct EffectRecord {
  static constexpr size_t kName = 0;
  static constexpr size_t kParams = 80;
};

// Kind 7: a common head, then the layout of the trigger type.
struct TriggerRecord {
  static constexpr size_t kType = 0;    // u16, 0 = refuel and repair
  static constexpr size_t kHeight = 2;  // float32
  static constexpr size_t kLength = 6;
};
struct RefuelTriggerRecord {
  static constexpr size_t kFuel = 6;          // u32, two bits per fuel kind
  static constexpr size_t kVertexCount = 10;  // u32
  static constexpr size_t kVertices = 14;
};
struct WeatherTriggerRecord {
  static constexpr size_t kWeatherType = 6;   // u16
  static constexpr size_t kHeading = 8;       // float32
  static constexpr size_t kScalar = 12;       // float32
  static constexpr size_t kVertexCount = 16;  // u32
  static constexpr size_t kVertices = 20;
};
struct TriggerVertex {
  static constexpr size_t kBiasX = 0;  // float32
  static constexpr size_t kBiasZ = 4;  // float32
  static constexpr size_t kLength = 8;
};

// The record that may follow a library object; offsets from its first byte.
struct AttachedObjectRecord {
  static constexpr size_t kId = 0;        // u16, kAttachedObjectId
  static constexpr size_t kType = 4;      // u16, 8 expected
  static constexpr size_t kLength = 6;    // u16, bytes behind the first kHead
  static constexpr size_t kPitch = 10;    // u16, 360/65536 degree
  static constexpr size_t kBank = 12;     // u16
  static constexpr size_t kHeading = 14;  // u16
  static constexpr size_t kBeacon = 28;   // u8
  static constexpr size_t kName = 32;     // text to the end of the record
  static constexpr size_t kHead = 8;
};
inline constexpr uint16_t kAttachedObjectId = 0x1000;
inline constexpr uint16_t kAttachedBeaconType = 8;

// Kind 5: a group of taxiway signs around the header's position.
struct TaxiwaySignGroupRecord {
  static constexpr size_t kSignCount = 28;  // u32
  static constexpr size_t kSigns = 32;
};
// One sign; the next begins behind the label's zero byte, at an even file
// offset.
struct TaxiwaySignRecord {
  static constexpr size_t kEast = 0;            // float32, metres
  static constexpr size_t kNorth = 4;           // float32, metres
  static constexpr size_t kHeading = 8;         // u16, 360/65536 degree
  static constexpr size_t kSize = 10;           // u8
  static constexpr size_t kJustification = 11;  // u8, 1 = left
  static constexpr size_t kLabel = 12;          // zero-terminated text
};

// 16-bit angles are fractions of a full turn.
inline constexpr double kDegreesPerAngleUnit = 0.0054931640625;  // 360 / 65536

}  // namespace morvane
