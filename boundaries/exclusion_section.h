// Exclusion rectangles (section type 46).
#pragma once

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

// Records of 20 bytes, back to back, with neither id nor size.
struct ExclusionRecord : Layout<20> {
  static constexpr Field<uint16_t> kFlags{0};
  static constexpr Field<uint32_t> kLonMin{4};   // raw
  static constexpr Field<uint32_t> kLatMax{8};   // raw
  static constexpr Field<uint32_t> kLonMax{12};  // raw
  static constexpr Field<uint32_t> kLatMin{16};  // raw
  static constexpr uint16_t kExcludeAll = 8;     // the whole flags value, not a bit
};

class CExclusionSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
