// NDB stations (section type 23); those of an airport are written inside it.
#pragma once

#include <string>

#include "driver/bgl_section.h"

namespace morvane {

class CNdbListEntry {
 public:
  virtual ~CNdbListEntry() = default;
  // Writes the NDB as an Ndb element nested in its airport.
  void WriteAirportNdb(CRunContext& run);

  std::string m_strAirport;
  ByteView m_pRecord;
  std::string m_strName;
};

class CNdbSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
