// Airspace boundaries (section type 32).
#pragma once

#include <set>

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

struct BoundaryRecord : Layout<32> {
  static constexpr Field<uint8_t> kType{6};           // BoundaryTypeNames
  static constexpr Field<uint8_t> kAltitudeTypes{7};  // bits 0-3 lower, bits 4-7 upper limit
  static constexpr Field<uint32_t> kMinimum{16};      // millimetres
  static constexpr Field<uint32_t> kMaximum{28};      // millimetres
  static constexpr size_t kSubRecords = kLength;      // the sub-records follow
  static constexpr uint8_t kIdByte = 0x20;  // low byte of the id of a block's first record
  static constexpr uint16_t kNameId = 0x19;
  static constexpr uint16_t kPointsId = 0x21;
};

// The points sub-record: a RecordHeader, the count, then the points.
struct BoundaryPointsRecord : Layout<8> {
  static constexpr Field<uint16_t> kCount{6};
  static constexpr size_t kPoints = kLength;  // the first BoundaryPoint
};

struct BoundaryPoint : Layout<10> {
  static constexpr Field<uint16_t> kType{0};  // 1 start ... 6 circle
  static constexpr Field<uint32_t> kLat{2};   // raw
  static constexpr Field<uint32_t> kLon{6};   // raw
  static constexpr Field<float> kRadius{6};   // circles only, in place of the longitude
};

class CBoundarySection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

 private:
  void WriteBoundary(ByteView record);

  // File offsets of the blocks written so far: the block table may list a
  // block more than once, and each is written once.
  std::set<uint32_t> m_writtenBlocks;
};

}  // namespace morvane
