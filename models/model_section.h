// Embedded models (section type 43), copied out into model files.
#pragma once

#include "driver/bgl_section.h"

namespace morvane {

class CModelSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
