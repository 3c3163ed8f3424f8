// The airport summary (section type 44): fuel availability by airport.
#pragma once

#include <string>

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

// One record of the airport summary; the records of a subsection follow one
// another back to back, each opening with a RecordHeader.
struct AirportSummaryRecord : Layout<44> {
  static constexpr Field<uint32_t> kIdent{20};  // identifier field
  static constexpr Field<uint32_t> kFuel{40};   // two availability bits per fuel kind; 0 = none
};

class CAirportSummarySection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void BeginIndexPass() override;
};

}  // namespace morvane
