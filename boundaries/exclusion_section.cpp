#include "boundaries/exclusion_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewExclusionSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CExclusionSection>(run, entry);
}

void CExclusionSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
