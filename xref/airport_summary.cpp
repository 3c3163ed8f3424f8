#include "xref/airport_summary.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewAirportSummarySection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CAirportSummarySection>(run, entry);
}

void CAirportSummarySection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
