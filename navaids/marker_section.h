// Marker beacons (section type 24).
#pragma once

#include "container/bgl_section.h"

namespace morvane {

class CMarkerSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
