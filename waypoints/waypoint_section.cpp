#include "waypoints/waypoint_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/text.h"
#include "decode/units.h"
#include "decode/value_names.h"

namespace morvane {

HandlerPtr NewWaypointSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CWaypointSection>(run, entry);
}

namespace {

struct WaypointRecord : Layout<28> {
  static constexpr Field<uint8_t> kType{6};
  static constexpr Field<uint8_t> kRouteCount{7};
  static constexpr Field<uint32_t> kLon{8};      // raw
  static constexpr Field<uint32_t> kLat{12};     // raw
  static constexpr Field<float> kMagvar{16};     // degrees
  static constexpr Field<uint32_t> kIdent{20};   // identifier field
  static constexpr Field<uint32_t> kRegion{24};  // region in bits 0-10, airport in 11-31
  static constexpr size_t kRoutes = kLength;     // RouteEntry items, back to back
};

struct RouteEntry : Layout<33> {
  static constexpr Field<uint8_t> kType{0};
  static constexpr size_t kName = 1;  // 8 characters, zero-ended when shorter
  static constexpr size_t kNameLength = 8;
  static constexpr Field<uint32_t> kNext{9};             // type in bits 0-3, identifier field
  static constexpr Field<uint32_t> kNextRegion{13};      // region in bits 0-10
  static constexpr Field<float> kNextAltitude{17};       // metres
  static constexpr Field<uint32_t> kPrevious{21};        // as kNext
  static constexpr Field<uint32_t> kPreviousRegion{25};  // as kNextRegion
  static constexpr Field<float> kPreviousAltitude{29};   // as kNextAltitude
};

// The two ends of a route entry, in the order they are written.
struct RouteEnd {
  std::string_view tag;
  Field<uint32_t> ref;
  Field<uint32_t> region;
  Field<float> altitude;
};
constexpr RouteEnd kRouteEnds[] = {
    {"Previous", RouteEntry::kPrevious, RouteEntry::kPreviousRegion, RouteEntry::kPreviousAltitude},
    {"Next", RouteEntry::kNext, RouteEntry::kNextRegion, RouteEntry::kNextAltitude},
};

// Route-end types, indexed by the type code; codes above 5 count as 0,
// which a top-level waypoint writes as "*".
constexpr std::string_view kRouteEndTypeNames[] = {"", "", "VOR", "NDB", "", "NAMED"};

// Blanks for a row `depth` levels inside the Waypoint element; inside an
// airport everything is one level deeper.
std::string_view Indent(WaypointPlace place, int depth) {
  constexpr std::string_view kBlanks = "        ";
  return kBlanks.substr(0, 2 * depth + (place == WaypointPlace::kAirport ? 2 : 0));
}

constexpr std::string_view kWaypointTypeNames[] = {"",    "NAMED",     "UNNAMED", "VOR",
                                                   "NDB", "OFF_ROUTE", "IAF",     "FAF"};
// Indexed by the route type code; codes above 3 count as 0.
constexpr std::string_view kRouteTypeNames[] = {"", "VICTOR", "JET", "BOTH"};

uint32_t OwningAirport(ByteView record) { return record.Get(WaypointRecord::kRegion) >> 11; }

// A top-level waypoint writes the minimum altitudes of its routes in feet,
// one inside an airport in metres. The closing row of a route keeps an
// indentation of two in both places.
void WriteRoute(CXmlOutput& xmlOut, ByteView route, WaypointPlace place) {
  uint8_t type = route.Get(RouteEntry::kType);
  std::string_view name =
      route.Sub(RouteEntry::kName, RouteEntry::kNameLength).value_or(ByteView()).CString(0);
  const bool atAirport = place == WaypointPlace::kAirport;

  xmlOut.Row(FMT_COMPILE("{}<Route name=\"{}\"\r\n"), Indent(place, 1), Text{name});
  xmlOut.Row(FMT_COMPILE("{}routeType=\"{}\">\r\n"), Indent(place, 2),
             kRouteTypeNames[type < std::size(kRouteTypeNames) ? type : 0]);
  for (const RouteEnd& end : kRouteEnds) {
    uint32_t ref = route.Get(end.ref);
    if (ref == 0) continue;
    uint32_t endType = ref & 0xF;
    std::string_view endTypeName = endType < std::size(kRouteEndTypeNames) && endType != 0
                                       ? kRouteEndTypeNames[endType]
                                       : (atAirport ? "" : "*");
    std::string_view in = Indent(place, 3);
    double altitude = route.Get(end.altitude);
    xmlOut.Row(FMT_COMPILE("{}<{}\r\n"), Indent(place, 2), end.tag);
    xmlOut.Row(FMT_COMPILE("{}waypointType=\"{}\"\r\n"), in, endTypeName);
    xmlOut.Row(FMT_COMPILE("{}waypointRegion=\"{}\"\r\n"), in,
               RegionAt(route.Get(end.region) & kRegionMask));
    xmlOut.Row(FMT_COMPILE("{}waypointIdent=\"{}\"\r\n"), in, IdentAt(ref));
    if (atAirport) {
      xmlOut.Row(FMT_COMPILE("{}altitudeMinimum=\"{}M\"/>\r\n"), in, Fixed<2>(altitude));
    } else {
      xmlOut.Row(FMT_COMPILE("{}altitudeMinimum=\"{}F\"/>\r\n"), in,
                 Fixed<2>(altitude * kFeetPerMetre));
    }
  }
  xmlOut.Write("  </Route>\r\n");
}

}  // namespace

void WriteWaypoint(CXmlOutput& xmlOut, CConsole& console, ByteView record, WaypointPlace place) {
  std::string_view in = Indent(place, 1);
  xmlOut.Row(FMT_COMPILE("{}<Waypoint waypointType=\"{}\"\r\n"), Indent(place, 0),
             NameOr(kWaypointTypeNames, record.Get(WaypointRecord::kType)));
  xmlOut.Row(FMT_COMPILE("{}waypointRegion=\"{}\"\r\n"), in,
             RegionAt(record.Get(WaypointRecord::kRegion) & kRegionMask));
  xmlOut.Row(FMT_COMPILE("{}waypointIdent=\"{}\"\r\n"), in,
             IdentAt(record.Get(WaypointRecord::kIdent)));
  xmlOut.Row(FMT_COMPILE("{}lat=\"{}\"\r\n"), in, LatAt(record.Get(WaypointRecord::kLat)));
  xmlOut.Row(FMT_COMPILE("{}lon=\"{}\"\r\n"), in, LonAt(record.Get(WaypointRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("{}magvar=\"{}\">\r\n"), in,
             Fixed<2>(record.Get(WaypointRecord::kMagvar)));
  uint8_t count = record.Get(WaypointRecord::kRouteCount);
  std::optional<ByteView> routes =
      record.Sub(WaypointRecord::kRoutes, size_t{count} * RouteEntry::kLength);
  if (routes) {
    for (size_t at = 0; at < routes->size(); at += RouteEntry::kLength) {
      WriteRoute(xmlOut, *routes->Sub(at, RouteEntry::kLength), place);
    }
  } else {
    ReportCutShort(console, "route list", record.FileOffset(WaypointRecord::kRoutes),
                   "waypoint record");
  }
  xmlOut.Row(FMT_COMPILE("{}</Waypoint>\r\n\r\n"), Indent(place, 0));
}

void CWaypointSection::BeginIndexPass() {
  m_run.airportWaypointList.ReserveFor(SectionBytes(), WaypointRecord::kLength);
}

void CWaypointSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  WalkRecords(
      console, data, "waypoint record", "subsection", WaypointRecord::kLength,
      [&](uint16_t, ByteView record) {
        uint32_t airport = OwningAirport(record);
        if (m_bIndexPass) {
          if (airport != 0) {
            m_run.airportWaypointList.Add(CWaypointListEntry{IdentToStringRaw(airport), record});
          }
        } else if (airport == 0) {
          WriteWaypoint(xmlOut, console, record, WaypointPlace::kTopLevel);
        } else {
          ++m_run.skipped.waypoints;
        }
        return true;
      });
}

}  // namespace morvane
