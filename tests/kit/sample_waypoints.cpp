/*
 * Adds three sections: NDBs (23), markers (24) and waypoints (34). Specs are filled first and then
 * encoded into one blob per section, whose record count is written by hand and must follow any
 * record added or removed. Setting airport ties an NDB or waypoint to the sample airport; the
 * enroute ones leave it unset.
 */
#include "kit/navaid_records.h"
#include "kit/sample.h"

namespace morvane::kit {

// NDBs (one stand-alone, two of the sample airport), one marker of each
// type, and waypoints with routes: enroute ones and terminal ones of the
// sample airport.
void AddSampleNdbsMarkersWaypoints(BglFile& file) {
  const std::string airport(kSampleAirport);
  const uint32_t lat = RawLat(kSampleAirportLat);
  const uint32_t lon = RawLon(kSampleAirportLon);

  NdbSpec enroute;
  enroute.type = 3;
  enroute.frequencyHz = 382000;
  enroute.rawLat = RawLat(47.75);
  enroute.rawLon = RawLon(-122.5);
  enroute.altitudeMm = 128500;
  enroute.rangeM = 138900.0f;
  enroute.magvar = -17.0f;
  enroute.ident = "MVE";
  enroute.region = "K1";
  enroute.name = "Morvane East";
  NdbSpec locator;
  locator.type = 1;
  locator.frequencyHz = 266000;
  // These offsets are raw coordinate units added after conversion, not degrees as in
  // RawLat(47.75).
  locator.rawLat = lat + 4000;
  locator.rawLon = lon;
  locator.altitudeMm = 61000;
  locator.rangeM = 27780.0f;
  locator.magvar = -17.0f;
  locator.ident = "MV";
  locator.region = "K1";
  locator.airport = airport;
  locator.name = "Morvane Outer";
  NdbSpec compass;  // no name
  compass.type = 0;
  compass.frequencyHz = 412500;
  compass.rawLat = lat - 4000;
  compass.rawLon = lon + 2000;
  // Below zero, so this altitude needs a signed field.
  compass.altitudeMm = -1200;
  compass.rangeM = 9260.0f;
  compass.ident = "MC";
  compass.region = "K1";
  compass.airport = airport;
  file.Section(
      23,
      {{0, 3,
        Blob().Append(NdbRecord(enroute)).Append(NdbRecord(locator)).Append(NdbRecord(compass))}});

  Blob markers;
  const char* idents[] = {"IM", "MM", "OM", "BC"};
  // The loop variable serves as marker type, as index into idents and as a step that keeps the
  // markers apart.
  for (uint8_t type = 0; type < 4; ++type) {
    MarkerSpec marker;
    marker.headingSteps = static_cast<uint8_t>(96 + type);
    marker.type = type;
    // Gives raw offsets of 1500, 3000, 4500 and 6000, so no two markers share a position.
    marker.rawLat = lat + 1500u * (type + 1);
    marker.rawLon = lon;
    marker.altitudeMm = 60500;
    marker.ident = type == 0 ? "" : idents[type];  // an inner marker often has none
    // The last marker goes without a region, which covers the empty case.
    marker.region = type == 3 ? "" : "K1";
    markers.Append(MarkerRecord(marker));
  }
  file.Section(24, {{0, 4, markers}});

  WaypointSpec named;
  named.type = 1;
  named.rawLat = RawLat(47.25);
  named.rawLon = RawLon(-122.75);
  named.magvar = -17.0f;
  named.ident = "ALPHA";
  named.region = "K1";
  RouteSpec victor;
  victor.type = 1;
  victor.name = "V495";
  // The values are ident, kind, region and altitude. The kind is 3 for the NDB MVE, 2 for the VOR
  // SEA and 5 for waypoints such as ALPHA. The altitude is in metres: 1524.0 is 5000 ft.
  victor.previous = {"BRAVO", 5, "K1", 1524.0f};
  victor.next = {"MVE", 3, "K1", 2133.6f};
  // Only next is set, so this route has a neighbour on one side alone.
  RouteSpec jet;
  jet.type = 2;
  jet.name = "J70";
  jet.next = {"SEA", 2, "K1", 5486.4f};
  // The routes are copied into the list, so they must be complete by now.
  named.routes = {victor, jet};
  WaypointSpec unnamed;  // no routes
  unnamed.type = 2;
  unnamed.rawLat = RawLat(47.0);
  unnamed.rawLon = RawLon(-122.0);
  unnamed.ident = "MV001";
  unnamed.region = "K1";
  WaypointSpec iaf;
  iaf.type = 6;
  iaf.rawLat = lat + 20000;
  iaf.rawLon = lon - 10000;
  iaf.magvar = -17.0f;
  iaf.ident = "MVIAF";
  iaf.region = "K1";
  iaf.airport = airport;
  // Links ALPHA, this waypoint and MVFAF by ident; renaming either neighbour means changing it
  // here as well.
  RouteSpec approach;
  approach.type = 3;
  approach.name = "MVNRNAV1";
  approach.previous = {"ALPHA", 5, "K1", 914.4f};
  approach.next = {"MVFAF", 5, "K1", 609.6f};
  iaf.routes = {approach};
  WaypointSpec faf;
  faf.type = 7;
  faf.rawLat = lat + 9000;
  faf.rawLon = lon;
  faf.ident = "MVFAF";
  faf.region = "K1";
  faf.airport = airport;
  file.Section(34, {{0, 4,
                     Blob()
                         .Append(WaypointRecord(named))
                         .Append(WaypointRecord(iaf))
                         .Append(WaypointRecord(unnamed))
                         .Append(WaypointRecord(faf))}});
}

}  // namespace morvane::kit
