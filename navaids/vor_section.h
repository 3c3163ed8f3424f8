// VOR, DME and ILS stations (section type 19). ILS stations are collected
// in the index pass and written inside their runway.
#pragma once

#include <string>
#include <utility>

#include "driver/bgl_section.h"

namespace morvane {

class CIlsListEntry {
 public:
  CIlsListEntry() = default;
  CIlsListEntry(std::string ident, std::string airport, ByteView record)
      : m_strIdent(std::move(ident)), m_strAirport(std::move(airport)), m_pRecord(record) {}
  virtual ~CIlsListEntry() = default;
  // Writes the Ils element inside its runway; `end` not 0: primary end.
  void WriteIls(CRunContext& run, int end);

  std::string m_strIdent;
  std::string m_strAirport;
  // The whole station record, bounded by its size field.
  ByteView m_pRecord;
};

class CNavaidSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

 private:
  void WriteVor(ByteView record);
};

}  // namespace morvane
