#include "waypoints/waypoint_section.h"

#include <optional>

#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "driver/damage.h"
#include "driver/format.h"
#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewWaypointSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CWaypointSection>(run, entry);
}

namespace {

struct WaypointRecord {
  static constexpr size_t kType = 6;        // u8
  static constexpr size_t kRouteCount = 7;  // u8
  static constexpr size_t kLon = 8;         // u32, raw
  static constexpr size_t kLat = 12;        // u32, raw
  static constexpr size_t kMagvar = 16;     // f32, degrees
  static constexpr size_t kIdent = 20;      // u32, identifier field
  static constexpr size_t kRegion = 24;     // u32: region in bits 0-10, airport in 11-31
  static constexpr size_t kRoutes = 28;     // RouteEntry items, back to back
  static constexpr size_t kLength = 28;
};

struct RouteEntry {
  static constexpr size_t kType = 0;  // u8
  static constexpr size_t kName = 1;  // 8 characters, zero-ended when shorter
  static constexpr size_t kNameLength = 8;
  static constexpr size_t kNext = 9;               // u32: type in bits 0-3, identifier field
  static constexpr size_t kNextRegion = 13;        // u32, region in bits 0-10
  static constexpr size_t kNextAltitude = 17;      // f32, metres
  static constexpr size_t kPrevious = 21;          // as kNext
  static constexpr size_t kPreviousRegion = 25;    // as kNextRegion
  static constexpr size_t kPreviousAltitude = 29;  // as kNextAltitude
  static constexpr size_t kLength = 33;
};

// The two ends of a route entry, in the order they are written.
struct RouteEnd {
  std::string_view tag;
  size_t ref;
  size_t region;
  size_t altitude;
};
constexpr RouteEnd kRouteEnds[] = {
    {"Previous", RouteEntry::kPrevious, RouteEntry::kPreviousRegion, RouteEntry::kPreviousAltitude},
    {"Next", RouteEntry::kNext, RouteEntry::kNextRegion, RouteEntry::kNextAltitude},
};

constexpr WaypointForm kTopLevelWaypoint = {
    "<Waypoint waypointType=\"%s\"\n",
    "  waypointRegion=\"%s\"\n",
    "  waypointIdent=\"%s\"\n",
    "  lat=\"%s\"\n",
    "  lon=\"%s\"\n",
    "  magvar=\"%.2f\">\n",
    "  <Route name=\"%s\"\n",
    "    routeType=\"%s\">\n",
    "    <%s\n",
    "      waypointType=\"%s\"\n",
    "      waypointRegion=\"%s\"\n",
    "      waypointIdent=\"%s\"\n",
    "      altitudeMinimum=\"%.2fF\"/>\n",
    "  </Route>\n",
    "</Waypoint>\n\n",
    kFeetPerMetre,
    {"*", "", "VOR", "NDB", "", "NAMED"},
};

constexpr std::string_view kWaypointTypeNames[] = {"",    "NAMED",     "UNNAMED", "VOR",
                                                   "NDB", "OFF_ROUTE", "IAF",     "FAF"};
// Indexed by the route type code; codes above 3 count as 0.
constexpr std::string_view kRouteTypeNames[] = {"", "VICTOR", "JET", "BOTH"};

// Codes without a name are written as their number.
std::string WaypointTypeName(uint8_t code) {
  if (code < std::size(kWaypointTypeNames)) return std::string(kWaypointTypeNames[code]);
  return StrF("%u", code);
}

uint32_t OwningAirport(ByteView record) { return record.U32(WaypointRecord::kRegion) >> 11; }

void WriteRoute(CXmlOutput& xmlOut, ByteView route, const WaypointForm& form) {
  uint8_t type = route.U8(RouteEntry::kType);
  std::string_view name =
      route.Sub(RouteEntry::kName, RouteEntry::kNameLength).value_or(ByteView()).CString(0);

  xmlOut.Format(form.routeName, Text{name});
  xmlOut.Format(form.routeType, kRouteTypeNames[type < std::size(kRouteTypeNames) ? type : 0]);
  for (const RouteEnd& end : kRouteEnds) {
    uint32_t ref = route.U32(end.ref);
    if (ref == 0) continue;
    uint32_t endType = ref & 0xF;
    xmlOut.Format(form.endOpen, end.tag);
    xmlOut.Format(form.endType,
                  form.endTypeNames[endType < form.endTypeNames.size() ? endType : 0]);
    xmlOut.Format(form.endRegion, RegionToString(route.U16(end.region) & 0x7FF));
    xmlOut.Format(form.endIdent, IdentToString(ref));
    xmlOut.Format(form.endAltitude,
                  static_cast<double>(route.F32(end.altitude)) * form.altitudeScale);
  }
  xmlOut.WriteString(form.routeClose);
}

}  // namespace

void WriteWaypoint(CXmlOutput& xmlOut, CConsole& console, ByteView record,
                   const WaypointForm& form) {
  xmlOut.Format(form.open, WaypointTypeName(record.U8(WaypointRecord::kType)));
  xmlOut.Format(form.region, RegionToString(record.U16(WaypointRecord::kRegion) & 0x7FF));
  xmlOut.Format(form.ident, IdentToString(record.U32(WaypointRecord::kIdent)));
  xmlOut.Format(form.lat, LatToString(record.U32(WaypointRecord::kLat)));
  xmlOut.Format(form.lon, LonToString(record.U32(WaypointRecord::kLon)));
  xmlOut.Format(form.magvar, static_cast<double>(record.F32(WaypointRecord::kMagvar)));
  uint8_t count = record.U8(WaypointRecord::kRouteCount);
  std::optional<ByteView> routes =
      record.Sub(WaypointRecord::kRoutes, size_t{count} * RouteEntry::kLength);
  if (routes) {
    for (size_t at = 0; at < routes->size(); at += RouteEntry::kLength) {
      WriteRoute(xmlOut, *routes->Sub(at, RouteEntry::kLength), form);
    }
  } else {
    ReportCutShort(console, "route list", record.FileOffset(WaypointRecord::kRoutes),
                   "waypoint record");
  }
  xmlOut.WriteString(form.close);
}

void CWaypointSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  WalkRecords(console, data, "waypoint record", "subsection", WaypointRecord::kLength,
              [&](uint16_t, ByteView record) {
                uint32_t airport = OwningAirport(record);
                if (m_bIndexPass) {
                  if (airport != 0) {
                    auto entry = std::make_unique<CWaypointListEntry>();
                    entry->m_strAirport = IdentToStringRaw(airport);
                    entry->m_pRecord = record;
                    m_run.airportWaypointList.push_back(std::move(entry));
                  }
                } else if (airport == 0) {
                  WriteWaypoint(xmlOut, console, record, kTopLevelWaypoint);
                } else {
                  ++m_run.skipped.waypoints;
                }
                return true;
              });
}

}  // namespace morvane
