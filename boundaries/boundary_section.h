// Airspace boundaries (section type 32).
#pragma once

#include <set>

#include "container/bgl_section.h"

namespace morvane {

struct BoundaryRecord {
  static constexpr size_t kType = 6;           // u8, BoundaryTypeNames
  static constexpr size_t kAltitudeTypes = 7;  // u8: bits 0-3 lower, bits 4-7 upper limit
  static constexpr size_t kMinimum = 16;       // u32, millimetres
  static constexpr size_t kMaximum = 28;       // u32, millimetres
  static constexpr size_t kSubRecords = 32;    // the sub-records follow
  static constexpr uint8_t kIdByte = 0x20;     // low byte of the id of a block's first record
  static constexpr uint16_t kNameId = 0x19;
  static constexpr uint16_t kPointsId = 0x21;
};

// The points sub-record: a RecordHeader, the count, then the points.
struct BoundaryPointsRecord {
  static constexpr size_t kCount = 6;   // u16
  static constexpr size_t kPoints = 8;  // the first BoundaryPoint
};

struct BoundaryPoint {
  static constexpr size_t kType = 0;    // u16: 1 start ... 6 circle
  static constexpr size_t kLat = 2;     // u32, raw
  static constexpr size_t kLon = 6;     // u32, raw
  static constexpr size_t kRadius = 6;  // float32, circles only, in place of the longitude
  static constexpr size_t kSize = 10;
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
