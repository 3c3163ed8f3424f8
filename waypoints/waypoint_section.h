// Waypoints and routes (section type 34); those of an airport are written
// inside it.
#pragma once

#include <string>

#include "driver/bgl_section.h"

namespace morvane {

class CWaypointListEntry {
 public:
  virtual ~CWaypointListEntry() = default;
  // Writes the waypoint as a Waypoint element nested in its airport.
  void WriteAirportWaypoint(CRunContext& run);

  std::string m_strAirport;
  ByteView m_pRecord;
};

class CWaypointSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
