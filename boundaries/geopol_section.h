// Geopolitical lines and coastlines (section type 35).
#pragma once

#include "driver/bgl_section.h"

namespace morvane {

class CGeopolSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
