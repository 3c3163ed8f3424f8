// The picture of one airport as an SVG text, drawn like an airport
// diagram: to scale, north up, in metres east (x) and south (y) of the
// airport's reference point, inside a frame with latitude and longitude
// ticks, under a title with the elevation, magnetic variation and
// position, with a scale bar and a legend below.
//
// Shapes carry a class a style sheet can restyle them by: `runway`,
// `taxiway-path` (with `data-type` TAXI, RUNWAY, PARKING, ...), `parking`,
// `apron`, `helipad` and `start`, one shape per element of the document.
// Labels carry `runway-designator` (beyond each runway end),
// `runway-dimensions` (length x width along it), `taxiway-name` (from the
// airport's taxiway names) and `parking-name`; they are placed one by one
// where they overlap no label before them, and left out where there is no
// such place. The other parts are `title`, `facts`, `frame`, `ticks`,
// `north-arrow` (with `true-north` and `magnetic-north`), `scale-bar`,
// `legend` and `reference-point`. The root element carries the projection
// as `data-origin-lat`, `data-origin-lon` (degrees) and
// `data-metres-per-unit`; it is 100% wide with a view box, so that it
// scales to its window or container, and all text sizes follow the view.
//
// A part with a value that is not finite or out of the range a real
// airport's part has (a runway 10 m to 20 km long and up to 500 m wide, a
// parking radius of 0.5 to 200 m, a path up to 500 m wide, a position
// farther than 50 km from the reference point) is left out and counted in
// a comment, so that a damaged record never decides the picture's scale
// or look. An airport of which nothing can be drawn says so.
#pragma once

#include <string>
#include <string_view>

#include "pictures/airport_drawing.h"

namespace morvane {

inline constexpr double kLongestDrawnLength = 20000.0;     // metres
inline constexpr double kFarthestDrawnDistance = 50000.0;  // metres from the reference point

// A point of the picture: metres east and south of the reference point.
struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// The local projection around a reference point: longitude differences
// scaled by the cosine of its latitude, metres by the same circle the
// document's own offsets use.
class CLocalProjection {
 public:
  explicit CLocalProjection(GeoPoint origin);
  PlanePoint At(GeoPoint p) const;

 private:
  GeoPoint origin_;
  double cosLat_;
};

std::string AirportSvg(const AirportDrawing& airport);

// Text as SVG character data or attribute value: markup characters as
// entities, control bytes as '?'.
std::string SvgText(std::string_view text);

}  // namespace morvane
