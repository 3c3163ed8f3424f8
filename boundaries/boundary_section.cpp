#include "boundaries/boundary_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewBoundarySection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CBoundarySection>(run, entry);
}

void CBoundarySection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
