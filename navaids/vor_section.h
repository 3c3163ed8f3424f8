// VOR, DME and ILS stations (section type 19). ILS stations are collected
// in the index pass and written inside their runway.
#pragma once

#include <string>
#include <utility>

#include "container/bgl_section.h"

namespace morvane {

class CNavaidSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void BeginIndexPass() override;

 private:
  void WriteVor(ByteView record);
};

// Writes the Ils element inside its runway; `end` not 0: primary end.
void WriteIls(CRunContext& run, const CIlsListEntry& ils, int end);

}  // namespace morvane
