// NDB stations (section type 23); those of an airport are written inside it.
#pragma once

#include <string>

#include "container/bgl_section.h"

namespace morvane {

class CNdbSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void BeginIndexPass() override;
};

// Writes an airport's NDB as an Ndb element nested in the airport.
void WriteAirportNdb(CRunContext& run, const CNdbListEntry& ndb);

}  // namespace morvane
