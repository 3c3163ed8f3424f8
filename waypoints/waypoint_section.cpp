#include "waypoints/waypoint_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewWaypointSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CWaypointSection>(run, entry);
}

void CWaypointSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
