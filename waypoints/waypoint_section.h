// Waypoints and routes (section type 34); those of an airport are written
// inside it.
#pragma once

#include <string>
#include <string_view>

#include "container/bgl_section.h"

namespace morvane {

// Writes an airport's waypoint as a Waypoint element nested in the airport.
void WriteAirportWaypoint(CRunContext& run, const CWaypointListEntry& waypoint);

class CWaypointSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void BeginIndexPass() override;
};

// Where a Waypoint element stands: at top level, or nested in its airport,
// where it is indented one level deeper, its route altitudes stay in metres
// and a route end of an unnamed type has an empty type.
enum class WaypointPlace { kTopLevel, kAirport };

// Writes the waypoint record (bounded by its size) at its place. A route
// list that would run past the record is reported and none of its routes is
// written; the element is closed either way.
void WriteWaypoint(CXmlOutput& xmlOut, CConsole& console, ByteView record, WaypointPlace place);

}  // namespace morvane
