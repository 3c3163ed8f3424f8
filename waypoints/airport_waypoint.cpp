/*
 * Writes a collected waypoint nested in its airport, route altitudes in metres.
 */
#include "waypoints/waypoint_section.h"

namespace morvane {

void WriteAirportWaypoint(CRunContext& run, const CWaypointListEntry& waypoint) {
  WriteWaypoint(run.xmlOut, run.console, waypoint.m_pRecord, WaypointPlace::kAirport);
}

}  // namespace morvane
