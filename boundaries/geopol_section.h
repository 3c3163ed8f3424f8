// Geopolitical lines and coastlines (section type 35).
#pragma once

#include <set>

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

struct GeopolRecord : Layout<24> {
  static constexpr Field<uint16_t> kLineAndCount{6};  // bits 14-15 line type, bits 0-13 vertices
  static constexpr size_t kVertices = kLength;        // GeopolVertex items, back to back
  static constexpr uint8_t kIdByte = 0x23;  // low byte of the id of a block's first record
  static constexpr uint16_t kLineTypeMask = 0xC000;
  static constexpr uint16_t kBoundaryLine = 0x4000;
  static constexpr uint16_t kCountMask = 0x3FFF;
};

struct GeopolVertex : Layout<8> {
  static constexpr Field<uint32_t> kLon{0};  // raw
  static constexpr Field<uint32_t> kLat{4};  // raw
};

class CGeopolSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

 private:
  // File offsets of the blocks written so far; a block listed twice by the
  // block table is written once.
  std::set<uint32_t> m_writtenBlocks;
};

}  // namespace morvane
