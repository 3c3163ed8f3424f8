// Exclusion rectangles (section type 46).
#pragma once

#include "driver/bgl_section.h"

namespace morvane {

class CExclusionSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
