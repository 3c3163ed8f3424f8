// The picture of one airport as an SVG text: drawn to scale, north up, in
// metres east (x) and south (y) of the airport's reference point.
//
// Shapes carry a class a style sheet can restyle them by: `runway`,
// `taxiway-path` (with `data-type` TAXI, RUNWAY, PARKING, ...), `parking`,
// `apron`, `helipad` and `start`, one shape per element of the document;
// labels, the reference point, the scale bar and the title have classes
// of their own. The root element carries the projection as
// `data-origin-lat`, `data-origin-lon` (degrees) and
// `data-metres-per-unit`. The view box is the extent of what is drawn
// plus a margin; the width and height (pixels) keep its proportions.
//
// A part with a value that is not finite or out of range (a length above
// 20 km, a position farther than 50 km from the reference point) is left
// out and counted in a comment, so that a damaged record never spoils the
// rest of the picture.
#pragma once

#include <string>
#include <string_view>

#include "pictures/airport_drawing.h"

namespace morvane {

inline constexpr double kLongestDrawnLength = 20000.0;     // metres
inline constexpr double kFarthestDrawnDistance = 50000.0;  // metres from the reference point
// The longer side of the picture, in pixels.
inline constexpr double kPictureLongerSide = 1000.0;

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
