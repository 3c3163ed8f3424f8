#include "navaids/marker_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewMarkerSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CMarkerSection>(run, entry);
}

void CMarkerSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
