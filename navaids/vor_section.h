// VOR, DME and ILS stations (section type 19). ILS stations are collected
// in the index pass and written inside their runway.
#pragma once

#include <string>

#include "driver/bgl_section.h"

namespace morvane {

class CIlsListEntry {
 public:
  virtual ~CIlsListEntry() = default;
  // Writes the Ils element inside its runway; `end` not 0: primary end.
  void WriteIls(CRunContext& run, int end);

  std::string m_strIdent;
  std::string m_strAirport;
  ByteView m_pRecord;
};

class CNavaidSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
