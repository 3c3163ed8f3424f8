#include "boundaries/geopol_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewGeopolSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CGeopolSection>(run, entry);
}

void CGeopolSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
