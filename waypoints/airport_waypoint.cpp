#include "waypoints/waypoint_section.h"

namespace morvane {

void CWaypointListEntry::WriteAirportWaypoint(CRunContext&) {}

}  // namespace morvane
