// Exclusion rectangles (section type 46).
#pragma once

#include "container/bgl_section.h"

namespace morvane {

// Records of 20 bytes, back to back, with neither id nor size.
struct ExclusionRecord {
  static constexpr size_t kFlags = 0;    // u16
  static constexpr size_t kLonMin = 4;   // u32, raw
  static constexpr size_t kLatMax = 8;   // u32, raw
  static constexpr size_t kLonMax = 12;  // u32, raw
  static constexpr size_t kLatMin = 16;  // u32, raw
  static constexpr size_t kSize = 20;
  static constexpr uint16_t kExcludeAll = 8;  // the whole flags value, not a bit
};

class CExclusionSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
