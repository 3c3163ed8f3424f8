#include <utility>
#include <vector>

#include "kit/sample.h"

namespace morvane::kit {

namespace {

Blob BoundaryPoint(uint16_t type, double lat, double lon) {
  return Blob().U16(type).U32(RawLat(lat)).U32(RawLon(lon));
}

// A class C airspace around the sample airport: its outline uses every point
// type, and a circle marks the inner core.
Blob SampleBoundary() {
  const double lat = kSampleAirportLat, lon = kSampleAirportLon;
  Blob points;
  points.U16(7)
      .Append(BoundaryPoint(1, lat + 0.1, lon - 0.1))  // start
      .Append(BoundaryPoint(2, lat + 0.1, lon + 0.1))  // line
      .Append(BoundaryPoint(3, lat, lon))              // origin of the arcs
      .Append(BoundaryPoint(4, lat - 0.1, lon + 0.1))  // clockwise arc
      .Append(BoundaryPoint(5, lat - 0.1, lon - 0.1))  // counter-clockwise arc
      .Append(BoundaryPoint(2, lat + 0.1, lon - 0.1))  // back to the start
      .Append(Blob().U16(6).U32(0).F32(5556.0f));      // circle, radius in metres
  Blob body;
  body.U8(4)     // CLASS_C
      .U8(0x21)  // lower limit above mean sea level, upper above ground level
      .Zeros(8)
      .U32(0)  // lower limit, mm
      .Zeros(8)
      .U32(1219200)  // upper limit, mm (4000 ft)
      .Append(NameRecord(0x19, "Morvane Class C"))
      .Append(Record(0x21, points));
  return Record(0x20, body);
}

Blob GeopolLine(uint16_t lineType, const std::vector<std::pair<double, double>>& vertices) {
  Blob b;
  b.U16(0x23).U32(static_cast<uint32_t>(24 + 8 * vertices.size()));
  b.U16(lineType | static_cast<uint32_t>(vertices.size())).Zeros(16);
  for (const auto& [lat, lon] : vertices) b.U32(RawLon(lon)).U32(RawLat(lat));
  return b;
}

Blob ExclusionRectangle(uint16_t flags, double latMin, double latMax, double lonMin,
                        double lonMax) {
  return Blob()
      .U16(flags)
      .U16(0)
      .U32(RawLon(lonMin))
      .U32(RawLat(latMax))
      .U32(RawLon(lonMax))
      .U32(RawLat(latMin));
}

}  // namespace

void AddSampleBoundaries(BglFile& file) {
  const double lat = kSampleAirportLat, lon = kSampleAirportLon;
  file.BlockSection(32, {{SampleBoundary()}});

  Blob lines = GeopolLine(0x4000, {{lat + 1.0, lon - 1.0}, {lat + 1.0, lon + 1.0}});  // boundary
  lines.Append(
      GeopolLine(0x8000, {{lat - 0.5, lon - 1.0}, {lat - 0.4, lon}, {lat - 0.5, lon + 1.0}}));
  file.BlockSection(35, {{lines}});

  Blob rectangles = ExclusionRectangle(0x0008, lat - 0.01, lat + 0.01, lon - 0.01, lon + 0.01);
  rectangles.Append(ExclusionRectangle(0x00C0, lat + 0.02, lat + 0.03, lon, lon + 0.01));
  file.Section(46, {{0, 2, rectangles}});
}

}  // namespace morvane::kit
