// Waypoints and routes (section type 34); those of an airport are written
// inside it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "driver/bgl_section.h"

namespace morvane {

// Writes an airport's waypoint as a Waypoint element nested in the airport.
void WriteAirportWaypoint(CRunContext& run, const CWaypointListEntry& waypoint);

class CWaypointSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

// The lines of one Waypoint element with its routes. A waypoint is written
// at top level or nested in its airport; the two differ in indentation, in
// the unit of the route altitudes and in the names of the route-end types.
struct WaypointForm {
  std::string_view open;         // waypoint type
  std::string_view region;       // waypoint region
  std::string_view ident;        // waypoint identifier
  std::string_view lat;          // latitude text
  std::string_view lon;          // longitude text
  std::string_view magvar;       // magnetic variation, closes the start tag
  std::string_view routeName;    // route name
  std::string_view routeType;    // route type, closes the route's start tag
  std::string_view endOpen;      // "Previous" or "Next"
  std::string_view endType;      // route-end type
  std::string_view endRegion;    // route-end region
  std::string_view endIdent;     // route-end identifier
  std::string_view endAltitude;  // minimum altitude, closes the end element
  std::string_view routeClose;
  std::string_view close;
  double altitudeScale;  // applied to the stored metres
  // Indexed by the route-end type code; codes above 5 count as 0.
  std::array<std::string_view, 6> endTypeNames;
};

// Writes the waypoint record (bounded by its size) in the given form. A route
// list that would run past the record is reported and none of its routes is
// written; the element is closed either way.
void WriteWaypoint(CXmlOutput& xmlOut, CConsole& console, ByteView record,
                   const WaypointForm& form);

}  // namespace morvane
