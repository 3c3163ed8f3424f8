#include "airport/airport_section.h"

#include "driver/handlers.h"
#include "xref/name_list.h"

namespace morvane {

HandlerPtr NewAirportSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CAirportSection>(run, entry);
}

CAirportSection::CAirportSection(CRunContext& run, const SectionEntry& entry)
    : CBglSection(run, entry) {}

CAirportSection::~CAirportSection() = default;

void CAirportSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
