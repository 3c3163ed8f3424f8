// Layouts of the scenery-object records (section type 37). Offsets of the
// header are from the record's first byte; offsets of the kind layouts are
// from the end of the header, where the kind data begins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bytes/byte_view.h"
#include "bytes/field.h"

namespace morvane {

struct ObjectRecordHeader : Layout<28> {
  static constexpr Field<uint16_t> kKind{0};
  static constexpr Field<uint16_t> kSize{2};            // the whole record
  static constexpr Field<uint32_t> kLon{4};             // raw
  static constexpr Field<uint32_t> kLat{8};             // raw
  static constexpr Field<uint32_t> kAltitude{12};       // millimetres
  static constexpr Field<uint16_t> kAltitudeIsAgl{16};  // 1 = above ground
  static constexpr Field<uint16_t> kPitch{18};          // 360/65536 degree
  static constexpr Field<uint16_t> kBank{20};
  static constexpr Field<uint16_t> kHeading{22};
  static constexpr Field<uint16_t> kImageComplexity{24};

  // For the record walk: the kind stands where other records hold their
  // id, and its size follows it.
  static constexpr Field<uint16_t> kId = kKind;
  static constexpr size_t kIdAndSize = kSize.End();
  static uint32_t Size(ByteView container, size_t at) { return container.Get(kSize, at); }
};

// Kind 1. The fields of each building kind follow from kFields; their
// offsets stand in the building tables of buildings.cpp.
struct GenericBuildingRecord : Layout<10> {
  static constexpr Field<float> kScale{0};
  static constexpr Field<uint16_t> kBuildingKind{8};
  static constexpr size_t kFields = kLength;
};

// Kind 2.
struct LibraryObjectRecord : Layout<20> {
  static constexpr size_t kName = 0;  // 4 x u32
  static constexpr size_t kNameWords = 4;
  static constexpr Field<float> kScale{16};
};

// Kind 3. Colours are stored blue, green, red.
struct WindsockRecord : Layout<18> {
  static constexpr Field<float> kPoleHeight{0};
  static constexpr Field<float> kSockLength{4};
  static constexpr Field<uint8_t> kPoleBlue{8};
  static constexpr Field<uint8_t> kPoleGreen{9};
  static constexpr Field<uint8_t> kPoleRed{10};
  static constexpr Field<uint8_t> kSockBlue{12};
  static constexpr Field<uint8_t> kSockGreen{13};
  static constexpr Field<uint8_t> kSockRed{14};
  static constexpr Field<uint16_t> kLighted{16};  // 1 = lighted
};

// Kind 4: the name in a field of 80 bytes, the parameters behind it to the
// end of the record.
struct EffectRecord {
  static constexpr size_t kName = 0;
  static constexpr size_t kParams = 80;
};

// Kind 7: a common head, then the layout of the trigger type.
struct TriggerRecord : Layout<6> {
  static constexpr Field<uint16_t> kType{0};  // 0 = refuel and repair
  static constexpr Field<float> kHeight{2};
};
struct RefuelTriggerRecord : Layout<14> {
  static constexpr Field<uint32_t> kFuel{6};  // two bits per fuel kind
  static constexpr Field<uint32_t> kVertexCount{10};
  static constexpr size_t kVertices = kLength;
};
struct WeatherTriggerRecord : Layout<20> {
  static constexpr Field<uint16_t> kWeatherType{6};
  static constexpr Field<float> kHeading{8};
  static constexpr Field<float> kScalar{12};
  static constexpr Field<uint32_t> kVertexCount{16};
  static constexpr size_t kVertices = kLength;
};
struct TriggerVertex : Layout<8> {
  static constexpr Field<float> kBiasX{0};
  static constexpr Field<float> kBiasZ{4};
};

// The record that may follow a library object; offsets from its first byte.
struct AttachedObjectRecord : Layout<32> {
  static constexpr Field<uint16_t> kId{0};               // kAttachedObjectId
  static constexpr Field<uint16_t> kType{4};             // 8 expected
  static constexpr Field<uint16_t> kLengthAfterHead{6};  // bytes behind the head
  static constexpr Field<uint16_t> kPitch{10};           // 360/65536 degree
  static constexpr Field<uint16_t> kBank{12};
  static constexpr Field<uint16_t> kHeading{14};
  static constexpr Field<uint8_t> kBeacon{28};
  static constexpr size_t kName = kLength;                 // text to the end of the record
  static constexpr size_t kHead = kLengthAfterHead.End();  // ends with its length field
};
inline constexpr uint16_t kAttachedObjectId = 0x1000;
inline constexpr uint16_t kAttachedBeaconType = 8;

// Kind 5: a group of taxiway signs around the header's position.
struct TaxiwaySignGroupRecord : Layout<32> {
  static constexpr Field<uint32_t> kSignCount{28};
  static constexpr size_t kSigns = kLength;
};
// One sign; the next begins behind the label's zero byte, at an even file
// offset.
struct TaxiwaySignRecord : Layout<12> {
  static constexpr Field<float> kEast{0};        // metres
  static constexpr Field<float> kNorth{4};       // metres
  static constexpr Field<uint16_t> kHeading{8};  // 360/65536 degree
  static constexpr Field<uint8_t> kSize{10};
  static constexpr Field<uint8_t> kJustification{11};  // 1 = left
  static constexpr size_t kLabel = kLength;            // zero-terminated text
};

// 16-bit angles are fractions of a full turn.
inline constexpr double kDegreesPerAngleUnit = 0.0054931640625;  // 360 / 65536

}  // namespace morvane
