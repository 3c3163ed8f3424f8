#include "waypoints/waypoint_section.h"

namespace morvane {

namespace {

// One level inside the Airport element; route altitudes stay in metres. The
// closing rows of the routes and of the waypoint keep an indentation of two.
constexpr WaypointForm kAirportWaypoint = {
    "  <Waypoint waypointType=\"%s\"\n",
    "    waypointRegion=\"%s\"\n",
    "    waypointIdent=\"%s\"\n",
    "    lat=\"%s\"\n",
    "    lon=\"%s\"\n",
    "    magvar=\"%.2f\">\n",
    "    <Route name=\"%s\"\n",
    "      routeType=\"%s\">\n",
    "      <%s\n",
    "        waypointType=\"%s\"\n",
    "        waypointRegion=\"%s\"\n",
    "        waypointIdent=\"%s\"\n",
    "        altitudeMinimum=\"%.2fM\"/>\n",
    "  </Route>\n",
    "  </Waypoint>\n\n",
    1.0,
    {"", "", "VOR", "NDB", "", "NAMED"},
};

}  // namespace

void WriteAirportWaypoint(CRunContext& run, const CWaypointListEntry& waypoint) {
  WriteWaypoint(run.xmlOut, run.console, waypoint.m_pRecord, kAirportWaypoint);
}

}  // namespace morvane
