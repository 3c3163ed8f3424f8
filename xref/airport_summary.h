// The airport summary (section type 44): fuel availability by airport.
#pragma once

#include <string>

#include "driver/bgl_section.h"

namespace morvane {

class CAirportSummaryEntry {
 public:
  virtual ~CAirportSummaryEntry() = default;
  // Writes the airport's Services element.
  void WriteServices(CRunContext& run);

  std::string m_strIdent;
  ByteView m_pRecord;
};

class CAirportSummarySection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
