// The airport summary (section type 44): fuel availability by airport.
#pragma once

#include <string>

#include "container/bgl_section.h"

namespace morvane {

// One record of the airport summary; the records of a subsection follow one
// another back to back, each opening with a RecordHeader.
struct AirportSummaryRecord {
  static constexpr size_t kIdent = 20;  // u32 identifier field
  static constexpr size_t kFuel = 40;   // u32, two availability bits per fuel kind; 0 = none
  static constexpr size_t kLength = 44;
};

class CAirportSummarySection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
