#include "waypoints/waypoint_section.h"

namespace morvane {

void CWaypointListEntry::WriteAirportWaypoint(CRunContext& run) {
  WriteWaypoint(run.xmlOut, run.console, m_pRecord, WaypointPlace::kAirport);
}

}  // namespace morvane
