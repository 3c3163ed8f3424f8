/*
 * Draws one airport as a stand-alone SVG text whose units are metres, with the reference point at
 * 0, 0, x running east and y running south. The work goes in two passes, because text sizes depend
 * on how large the airport turns out to be. First each kind of element is checked, projected and
 * turned into shape text, while a shared box grows around it and damaged elements are counted. The
 * box then fixes the font size, the frame and the view. After that the starts, the labels, the
 * ticks and the borders are written, with the texts inside the frame competing for free room
 * through one label placer, so earlier ones win.
 */
#include "pictures/airport_svg.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/units.h"

namespace morvane {

namespace {

constexpr double kMetresPerDegree = 1.0 / kDegreesPerMetre;
// The smallest side of the picture's extent, so that an airport of one
// spot is not blown up to fill the picture.
constexpr double kSmallestExtent = 200.0;
constexpr double kStartSize = 16.0;  // metres from the tip to the base

// Colours; a style sheet can replace them through the classes.
constexpr std::string_view kBackground = "#f4f1e8";
constexpr std::string_view kRunwayFill = "#4a4a4a";
constexpr std::string_view kApronFill = "#cbc5b6";
constexpr std::string_view kApronEdge = "#a39d8e";
constexpr std::string_view kTaxiwayStroke = "#e3b23c";
constexpr std::string_view kRunwayPathStroke = "#c0392b";
constexpr std::string_view kParkingPathStroke = "#c9a66b";
constexpr std::string_view kParkingFill = "#ffffff";
constexpr std::string_view kParkingEdge = "#2e7d32";
constexpr std::string_view kHelipadFill = "#5d6d7e";
constexpr std::string_view kStartFill = "#1565c0";
constexpr std::string_view kInk = "#222222";

std::string Num(double v) {
  // Keeps "-0.00" out of the text.
  if (std::fabs(v) < 0.005) v = 0.0;
  // Most of a picture's text is these numbers: written by the document's
  // own fixed-point writer, the text of "{:.2f}" at a fraction of the cost.
  char text[Fixed<2>::kMostBytes];
  // Into runs before the string is built, as a call's arguments are evaluated first, and the
  // length it returns says how much of `text` to copy, so no terminator is needed.
  return std::string(text, Fixed<2>(v).Into(text));
}

std::string PointText(PlanePoint p) { return Num(p.x) + "," + Num(p.y); }

// Unit vectors of a heading (degrees clockwise from true north) in the
// picture's axes, x east and y south: along it, and to its right.
struct Axes {
  // Because y grows southward, a heading of 0 gives along = (0, -1) and right = (1, 0), and a
  // heading of 90 gives along = (1, 0) and right = (0, 1), which is south.
  PlanePoint along, right;
};
Axes HeadingAxes(double heading) {
  double r = heading * kRadiansPerDegree;
  return {{std::sin(r), -std::cos(r)}, {std::cos(r), std::sin(r)}};
}

PlanePoint Offset(PlanePoint p, PlanePoint axis, double by) {
  return {p.x + axis.x * by, p.y + axis.y * by};
}

// The corners of a rectangle of `length` along `heading` and `width`
// across it, centred on `c`: first end left and right, then second end
// right and left.
std::array<PlanePoint, 4> Rectangle(PlanePoint c, double length, double width, double heading) {
  // The corners follow the outline, so a polygon through them does not cross itself. With heading
  // 0, length 100 and width 20 around 0, 0 they are (-10, 50), (10, 50), (10, -50) and (-10, -50):
  // the first end is the southern one, where the heading starts from.
  Axes a = HeadingAxes(heading);
  PlanePoint first = Offset(c, a.along, -length / 2);
  PlanePoint second = Offset(c, a.along, length / 2);
  return {Offset(first, a.right, -width / 2), Offset(first, a.right, width / 2),
          Offset(second, a.right, width / 2), Offset(second, a.right, -width / 2)};
}

// The extent of what has been placed so far. It starts inside out, with infinite sides, so that
// the first Add sets all four of them. `around` widens the point by a radius or half a stroke,
// which a bare centre or end point would leave out.
struct Box {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(PlanePoint p, double around = 0.0) {
    minX = std::min(minX, p.x - around);
    minY = std::min(minY, p.y - around);
    maxX = std::max(maxX, p.x + around);
    maxY = std::max(maxY, p.y + around);
  }
  bool Empty() const { return minX > maxX; }
};

// The runway end that faces the other way: number + 18 (within 1 to 36),
// the compass names turned around, left and right swapped.
std::string RunwayEndLabel(const std::string& number, const std::string& designator,
                           bool secondary) {
  static constexpr std::array<std::string_view, 8> kCompass = {
      "NORTH", "NORTHEAST", "EAST", "SOUTHEAST", "SOUTH", "SOUTHWEST", "WEST", "NORTHWEST"};
  static constexpr std::array<std::string_view, 8> kCompassShort = {"N", "NE", "E", "SE",
                                                                    "S", "SW", "W", "NW"};
  // A number that is neither 0 to 36 nor a compass name keeps its text as written at both ends.
  std::string label = number;
  int n = -1;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  // The whole text has to be a number. Going through the integer drops leading zeros: "09" is
  // labelled "9", and its other end is 9 + 18 = "27"; "34" turns into 34 - 18 = "16".
  if (ec == std::errc() && ptr == number.data() + number.size() && n >= 0 && n <= 36) {
    if (secondary) n = n <= 18 ? n + 18 : n - 18;
    label = std::to_string(n);
  } else {
    for (size_t k = 0; k < kCompass.size(); ++k) {
      // Opposite directions lie four places apart in the ring of eight: "WEST" is 6, and (6 + 4) %
      // 8 = 2 gives "E".
      if (number == kCompass[k]) label = kCompassShort[secondary ? (k + 4) % 8 : k];
    }
  }
  // Left and right trade places when seen from the other end, while centre and water read the same
  // from both. Another designator adds nothing to the label.
  if (designator == "LEFT") {
    label += secondary ? "R" : "L";
  } else if (designator == "RIGHT") {
    label += secondary ? "L" : "R";
  } else if (designator == "CENTER") {
    label += "C";
  } else if (designator == "WATER") {
    label += "W";
  }
  return label;
}

// The kinds of element that can be left out, in the order the comment
// counts them.
enum Kind { kRunways, kStarts, kHelipads, kPoints, kParkings, kPaths, kAprons, kKinds };
// Indexed by Kind, so the rows must keep the order of the enumerators. The singular comes first;
// Draw picks it when exactly one element of the kind was left out.
constexpr std::array<std::array<std::string_view, 2>, kKinds> kKindNames = {{
    {"runway", "runways"},
    {"start", "starts"},
    {"helipad", "helipads"},
    {"taxiway point", "taxiway points"},
    {"parking spot", "parking spots"},
    {"taxiway path", "taxiway paths"},
    {"apron", "aprons"},
}};

// The sizes a real airport's parts have, in metres: a value outside its
// range is a damaged one, and is not drawn.
struct Range {
  double low, high;
  // Both limits count as inside. NaN and the infinities, which a length's text can parse to, are
  // refused here, so callers need no test of their own for them.
  bool Holds(double v) const { return std::isfinite(v) && v >= low && v <= high; }
};
constexpr Range kRunwayLength{10.0, kLongestDrawnLength};
constexpr Range kRunwayWidth{1.0, 500.0};
constexpr Range kHelipadSide{1.0, 500.0};
constexpr Range kParkingRadius{0.5, 200.0};
constexpr Range kPathWidth{0.5, 500.0};
// This range and the next one govern text, not shapes: a value outside them is missing from the
// facts line, and the variation's range also decides whether a magnetic arrow is considered.
constexpr Range kElevation{-500.0, 9000.0};
constexpr Range kVariation{-180.0, 180.0};

constexpr std::string_view kDegree = "\xC2\xB0";

// An axis-aligned box of the picture, for labels that must not overlap.
struct Rect {
  double x0, y0, x1, y1;
  // The comparisons are strict, so boxes that merely share an edge do not overlap, while Inside
  // accepts a box that touches the frame.
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Rect& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
};

// The width of a text of this size, a little more than a sans-serif face
// gives it, so that boxes estimated from it do not touch.
double TextWidth(std::string_view text, double size) {
  // Widths are summed in units of the text size, so passing a size of 1.0 gives the width per unit
  // of size. "16L" is 3 * 0.7 = 2.1, or 21 at size 10.
  double em = 0.0;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    // Continuation bytes are skipped so that a character of several bytes, such as the degree
    // sign, is counted once.
    if ((b & 0xC0) == 0x80) continue;  // within a UTF-8 character
    em += c == ' ' ? 0.32 : (c == 'M' || c == 'W' || c == 'm' || c == 'w') ? 0.9 : 0.7;
  }
  return em * size;
}

// The box of a text centred on `at`, turned by `angle` degrees.
Rect TextBox(PlanePoint at, std::string_view text, double size, double angle = 0.0) {
  const double hw = TextWidth(text, size) / 2, hh = size * 0.62;
  const double r = angle * kRadiansPerDegree;
  const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  // Half the sides of the upright box around the turned text. At 0 degrees they are hw and hh, at
  // 90 degrees they trade places, and between those the box is larger than the text itself, so a
  // slanted label reserves more room than it covers.
  const double ex = c * hw + s * hh, ey = s * hw + c * hh;
  return {at.x - ex, at.y - ey, at.x + ex, at.y + ey};
}

// Places labels one after the other where they overlap none placed before
// and stay inside the frame.
class CLabelPlacer {
 public:
  explicit CLabelPlacer(Rect frame) : frame_(frame) {}
  // Reserves room without any test, for things that are drawn whatever is already there. Blocks
  // have to come before the Take calls that should avoid them.
  void Block(const Rect& r) { taken_.push_back(r); }
  // Tests and reserves in one step. A refusal records nothing, so a caller can go on to try
  // another position for the same label.
  bool Take(const Rect& r) {
    if (!r.Inside(frame_)) return false;
    for (const Rect& t : taken_) {
      if (t.Overlaps(r)) return false;
    }
    taken_.push_back(r);
    return true;
  }

 private:
  Rect frame_;
  std::vector<Rect> taken_;
};

// A text turned to run along a direction and still read upright.
double UprightAngle(double heading) {
  // Text runs east when unturned, which is heading 90, hence the subtraction. The result lies
  // above -90 and up to 90, and both directions of a runway give the same angle: heading 160 gives
  // 70, and heading 340 gives -110, which becomes 70 as well. Heading 0 gives -90, which is turned
  // to 90.
  double a = std::remainder(heading - 90.0, 360.0);
  if (a > 90.0) a -= 180.0;
  if (a <= -90.0) a += 180.0;
  return a;
}

// Degrees and minutes of a latitude or longitude: "47°30.5'N".
std::string Sexagesimal(double degrees, char positive, char negative, int decimals) {
  const char side = degrees < 0 ? negative : positive;
  double a = std::fabs(degrees);
  double whole = std::floor(a);
  double minutes = (a - whole) * 60.0;
  // Minutes that would round up to 60 are carried into the degrees. With one decimal, 47.9999 has
  // 59.994 minutes, which rounds to 60.0, so it reads 48 degrees 0.0 minutes and not 47 degrees
  // 60.0.
  if (std::round(minutes * std::pow(10.0, decimals)) >= 60.0 * std::pow(10.0, decimals)) {
    whole += 1;
    minutes = 0;
  }
  return fmt::format(FMT_COMPILE("{:.0f}{}{:.{}f}'{}"), whole, kDegree, minutes, decimals, side);
}

// The step of the border's ticks, in degrees: a round number of minutes
// that gives a few ticks over `span` degrees.
double TickStep(double span, int& decimals) {
  static constexpr double kMinutes[] = {0.05, 0.1, 0.2, 0.25, 0.5, 1,   2,   5,
                                        10,   15,  30,  60,   120, 300, 600, 1800};
  // The steps rise, so the first that fits is the finest one with no more than five intervals in
  // the span. For 0.05 degrees, which is 3 minutes, a step of 0.5 would make 6 intervals, so 1
  // minute is taken and labels get no decimals. Wider spans than the table covers fall through to
  // 30 degrees.
  for (double m : kMinutes) {
    if (span / (m / 60.0) <= 5.0) {
      decimals = m < 0.1 ? 2 : m < 1 ? 1 : 0;
      return m / 60.0;
    }
  }
  decimals = 0;
  return 30.0;
}

std::string Feet(double metres) {
  return fmt::format(FMT_COMPILE("{:.0f}"), metres * kFeetPerMetre);
}

class CPicture {
 public:
  // `originOk_` is declared before `projection_` and so is set first, which the projection's
  // choice of origin relies on. With an unusable reference point the projection sits at 0, 0
  // merely to be constructed, as Place then refuses each position.
  explicit CPicture(const AirportDrawing& airport)
      : airport_(airport),
        originOk_(airport.origin && std::isfinite(airport.origin->lat) &&
                  std::isfinite(airport.origin->lon) && std::fabs(airport.origin->lat) <= 90.0),
        projection_(originOk_ ? *airport.origin : GeoPoint{}) {}

  std::string Draw();

 private:
  std::optional<PlanePoint> Place(const std::optional<GeoPoint>& p) const;
  void DrawAprons();
  void DrawPaths();
  void DrawRunways();
  void DrawHelipads();
  void DrawParkings();
  void DrawStarts();
  std::string Starts(double font);
  std::string Labels(CLabelPlacer& placer, double font);
  std::string Ticks(CLabelPlacer& placer, const Rect& frame, double font);
  std::string NorthArrow(CLabelPlacer& placer, const Rect& frame, double font);
  std::string Legend(double x, double y, double width, double font, bool measureOnly,
                     double& height);
  std::string Polygon(std::string_view cls, const PlanePoint* points, size_t count,
                      std::string_view attributes);
  // Starts are looked up in their pending list, since their shapes are not written until the text
  // size is known. Taxiway points do not count, as they have no shape of their own.
  bool NothingDrawn() const {
    return aprons_.empty() && paths_.empty() && runways_.empty() && helipads_.empty() &&
           parkings_.empty() && starts_.empty();
  }

  // Held by reference, and the pending starts and named segments keep views of its strings, so the
  // airport must outlive this object and stay unchanged while it is drawn.
  const AirportDrawing& airport_;
  bool originOk_;
  CLocalProjection projection_;
  // The extent of the shapes in metres. It must have taken in everything from the first pass
  // before Draw derives the font and the frame from it; what Polygon adds later no longer moves
  // the layout.
  Box box_;
  // Elements that were not drawn, indexed by Kind. Draw writes the counts into the SVG as a
  // comment.
  std::array<size_t, kKinds> leftOut_{};
  std::string aprons_, paths_, runways_, helipads_, parkings_;

  // What the labels are placed around, once the picture's text size is
  // known.
  struct PlacedRunway {
    PlanePoint centre;
    double length, width, heading;
    std::string primary, secondary;
  };
  std::vector<PlacedRunway> placedRunways_;
  struct PlacedParking {
    PlanePoint centre;
    double radius;
    std::string label;
  };
  std::vector<PlacedParking> placedParkings_;
  struct NamedSegment {
    PlanePoint from, to;
    std::string_view name;
  };
  std::vector<NamedSegment> namedSegments_;
  std::vector<PlanePoint> helipadCentres_;
  struct PendingStart {
    PlanePoint at;
    double heading;
    std::string_view type;
  };
  std::vector<PendingStart> starts_;
};

std::optional<PlanePoint> CPicture::Place(const std::optional<GeoPoint>& p) const {
  // One answer covers an unusable reference point, a missing or non-finite position and one too
  // far away, so callers only test the optional and count the element as left out. The distance
  // limit keeps a single stray position from stretching the box until the rest of the airport
  // shrinks to a speck.
  if (!originOk_ || !p || !std::isfinite(p->lat) || !std::isfinite(p->lon)) return std::nullopt;
  PlanePoint at = projection_.At(*p);
  if (!std::isfinite(at.x) || !std::isfinite(at.y) ||
      std::hypot(at.x, at.y) > kFarthestDrawnDistance) {
    return std::nullopt;
  }
  return at;
}

std::string CPicture::Polygon(std::string_view cls, const PlanePoint* points, size_t count,
                              std::string_view attributes) {
  // Besides returning the text, this grows box_ by the points, so it should be called only for
  // shapes that will really be drawn. `attributes` is written as it stands: text from the document
  // has to go through SvgText first.
  std::string text = fmt::format(FMT_COMPILE("<polygon class=\"{}\" points=\""), cls);
  for (size_t k = 0; k < count; ++k) {
    if (k) text += ' ';
    text += PointText(points[k]);
    box_.Add(points[k]);
  }
  return text + "\" " + std::string(attributes) + "/>\n";
}

std::string CPicture::Starts(double font) {
  std::string text = "<g class=\"starts\">\n";
  // The triangle grows with the picture so that it stays visible on large airports. The font is a
  // 45th of the extent, so up to 900 m the 16 m size holds, while an extent of 4500 m gives a font
  // of 100 and a triangle of 80 m. The tip reaches less than half a font size past the start,
  // which the frame's margin covers.
  const double startSize = std::max(kStartSize, font * 0.8);
  for (const PendingStart& start : starts_) {
    // A triangle that points along the start's heading.
    Axes axes = HeadingAxes(start.heading);
    PlanePoint base = Offset(start.at, axes.along, -startSize * 0.4);
    std::array<PlanePoint, 3> corners = {Offset(start.at, axes.along, startSize * 0.6),
                                         Offset(base, axes.right, startSize * 0.35),
                                         Offset(base, axes.right, -startSize * 0.35)};
    text += Polygon(
        "start", corners.data(), corners.size(),
        fmt::format(FMT_COMPILE("data-type=\"{}\" fill=\"{}\""), SvgText(start.type), kStartFill));
  }
  return text + "</g>\n";
}

// One label: centred on `at`, turned by `angle`, with a light halo so that
// it reads over the shapes under it.
std::string LabelText(std::string_view cls, PlanePoint at, double size, std::string_view fill,
                      std::string_view text, double angle = 0.0, bool bold = false) {
  std::string turn;
  // The rotation is about the label's own centre, so `at` remains the middle of the text and the
  // box tested by the placer matches what is drawn.
  if (angle != 0.0)
    turn = fmt::format(FMT_COMPILE(" transform=\"rotate({:.1f} {} {})\""), angle, Num(at.x),
                       Num(at.y));
  // The stroke is painted before the fill; in the usual order the white halo would cover part of
  // the letters. `text` is escaped here, so callers pass it as the document has it.
  return fmt::format(
      FMT_COMPILE(
          "<text class=\"{}\" x=\"{}\" y=\"{}\" font-size=\"{}\"{} fill=\"{}\" stroke=\"#ffffff\" "
          "stroke-width=\"{}\" stroke-opacity=\"0.8\" paint-order=\"stroke\" "
          "text-anchor=\"middle\" dominant-baseline=\"central\"{}>{}</text>\n"),
      cls, Num(at.x), Num(at.y), Num(size), bold ? " font-weight=\"bold\"" : "", fill,
      Num(size * 0.18), turn, SvgText(text));
}

// Labels in the order of their importance: runway designators, then the
// runways' sizes, the parking spots' names and the taxiways' names. One
// that finds no free place is left out.
std::string CPicture::Labels(CLabelPlacer& placer, double font) {
  std::string text = "<g class=\"labels\">\n";
  for (PlanePoint c : helipadCentres_) {
    const double size = font * 0.6;
    // The letter is written in any case, so its room is blocked, not asked for, and the labels
    // that follow have to keep clear of it.
    placer.Block(TextBox(c, "H", size));
    text += LabelText("helipad-label", c, size, "#ffffff", "H");
  }
  const double designatorSize = font;
  for (const PlacedRunway& r : placedRunways_) {
    Axes axes = HeadingAxes(r.heading);
    for (int end = 0; end < 2; ++end) {
      const std::string& label = end == 0 ? r.primary : r.secondary;
      // Beyond the end, outward along the runway.
      PlanePoint out = end == 0 ? PlanePoint{-axes.along.x, -axes.along.y} : axes.along;
      PlanePoint tip = Offset(r.centre, out, r.length / 2);
      const double hw = TextWidth(label, designatorSize) / 2, hh = designatorSize * 0.62;
      // How far the upright label extends from its centre towards the runway, so that its near
      // side clears the tip by the same gap in the cardinal directions: half its width for an
      // east-west runway, half its height for a north-south one.
      const double reach = std::fabs(out.x) * hw + std::fabs(out.y) * hh;
      PlanePoint at = Offset(tip, out, reach + font * 0.4);
      if (placer.Take(TextBox(at, label, designatorSize))) {
        text += LabelText("runway-designator", at, designatorSize, kInk, label, 0.0, true);
      }
    }
  }
  const double sizeText = font * 0.6;
  for (const PlacedRunway& r : placedRunways_) {
    Axes axes = HeadingAxes(r.heading);
    const std::string label = fmt::format(FMT_COMPILE("{:.0f} x {:.0f} m ({} x {} ft)"), r.length,
                                          r.width, Feet(r.length), Feet(r.width));
    const double angle = UprightAngle(r.heading);
    // From the centre line to the middle of the text: half the runway and then a little under one
    // text size, so the label lies beside the surface and not on it.
    const double side = r.width / 2 + sizeText * 0.9;
    // Positions are tried from best to worst: the runway's middle, then a quarter of its length
    // towards the primary end, then a quarter towards the other, each on the right side first and
    // then on the left. The first free one ends both loops, so a runway gets its size once at
    // most.
    for (double along : {0.0, -0.25, 0.25}) {
      bool placed = false;
      for (double toRight : {1.0, -1.0}) {
        PlanePoint at =
            Offset(Offset(r.centre, axes.along, along * r.length), axes.right, toRight * side);
        if (placer.Take(TextBox(at, label, sizeText, angle))) {
          text += LabelText("runway-dimensions", at, sizeText, kInk, label, angle);
          placed = true;
          break;
        }
      }
      if (placed) break;
    }
  }
  const double parkingSize = font * 0.5;
  for (const PlacedParking& p : placedParkings_) {
    // The gap is measured from the circle's edge, so the radius is part of it. The candidates are
    // right, left, above and below the spot; y grows downward, so subtracting moves up.
    const double w = TextWidth(p.label, parkingSize), gap = p.radius + parkingSize * 0.3;
    const PlanePoint candidates[] = {
        {p.centre.x + gap + w / 2, p.centre.y},
        {p.centre.x - gap - w / 2, p.centre.y},
        {p.centre.x, p.centre.y - gap - parkingSize * 0.62},
        {p.centre.x, p.centre.y + gap + parkingSize * 0.62},
    };
    for (PlanePoint at : candidates) {
      if (placer.Take(TextBox(at, p.label, parkingSize))) {
        text += LabelText("parking-name", at, parkingSize, kParkingEdge, p.label);
        break;
      }
    }
  }
  // A taxiway's name on its longest segments, a few times where they lie
  // far apart.
  const double taxiSize = font * 0.6;
  std::vector<const NamedSegment*> segments;
  for (const NamedSegment& s : namedSegments_) segments.push_back(&s);
  auto length = [](const NamedSegment* s) {
    return std::hypot(s->to.x - s->from.x, s->to.y - s->from.y);
  };
  // Longest first, as a long segment has the most room for a name. The sort is stable so that
  // segments of equal length keep the order of the document's paths, and the same airport gives
  // the same picture.
  std::stable_sort(
      segments.begin(), segments.end(),
      [&](const NamedSegment* a, const NamedSegment* b) { return length(a) > length(b); });
  // Keyed by the name's text and not its index, so two indices that carry the same name share one
  // allowance of three labels.
  std::unordered_map<std::string_view, std::vector<PlanePoint>> named;
  const double apart = font * 12;
  for (const NamedSegment* s : segments) {
    std::vector<PlanePoint>& done = named[s->name];
    if (done.size() >= 3) continue;
    PlanePoint at{(s->from.x + s->to.x) / 2, (s->from.y + s->to.y) / 2};
    bool near = false;
    for (PlanePoint d : done) near = near || std::hypot(d.x - at.x, d.y - at.y) < apart;
    if (near) continue;
    // Only a label that found room is remembered. When a segment is too crowded, a shorter one of
    // the same taxiway still gets its chance.
    if (placer.Take(TextBox(at, s->name, taxiSize))) {
      text += LabelText("taxiway-name", at, taxiSize, kInk, s->name, 0.0, true);
      done.push_back(at);
    }
  }
  return text + "</g>\n";
}

void CPicture::DrawAprons() {
  for (const DrawnApron& apron : airport_.aprons) {
    // An apron is drawn whole or not at all, since leaving out one bad vertex would change its
    // outline. The points are gathered first and handed to Polygon only when all were placed, so a
    // rejected apron does not stretch the box.
    std::vector<PlanePoint> points;
    bool ok = originOk_;
    for (const std::optional<GeoPoint>& v : apron.vertices) {
      std::optional<PlanePoint> at = Place(v);
      if (!at) ok = false;
      if (at) points.push_back(*at);
    }
    if (!ok) {
      ++leftOut_[kAprons];
      continue;
    }
    aprons_ += Polygon("apron", points.data(), points.size(),
                       fmt::format(FMT_COMPILE("data-surface=\"{}\" fill=\"{}\" stroke=\"{}\" "
                                               "stroke-width=\"1\" stroke-linejoin=\"round\""),
                                   SvgText(apron.surface), kApronFill, kApronEdge));
  }
}

void CPicture::DrawPaths() {
  // Positions are projected once, up front, because several paths can share a point. One that
  // cannot be placed stays in the map as nullopt, and the paths that use it are then left out too.
  std::unordered_map<long, std::optional<PlanePoint>> points, parkings;
  for (const auto& [index, point] : airport_.points) {
    std::optional<PlanePoint> at = Place(point);
    if (!at) ++leftOut_[kPoints];
    points.emplace(index, at);
  }
  for (const DrawnParking& parking : airport_.parkings) {
    // When two spots share an index, emplace keeps the first. Failures are not counted here, as
    // DrawParkings counts them, and the radius is not looked at: a spot with a damaged radius can
    // still be the end of a path.
    parkings.emplace(parking.index, Place(parking.position));
  }
  auto find = [](const auto& map, long index) -> std::optional<PlanePoint> {
    // An index that is not there and a point that could not be placed look the same to the caller.
    auto it = map.find(index);
    return it == map.end() ? std::nullopt : it->second;
  };
  for (const DrawnPath& path : airport_.paths) {
    // A path to a parking spot ends at the spot: its end is the spot's
    // index, not a point's.
    std::optional<PlanePoint> from = find(points, path.start);
    std::optional<PlanePoint> to =
        path.type == "PARKING" ? find(parkings, path.end) : find(points, path.end);
    if (!from || !to || !kPathWidth.Holds(path.width)) {
      ++leftOut_[kPaths];
      continue;
    }
    std::string_view stroke = path.type == "RUNWAY"    ? kRunwayPathStroke
                              : path.type == "PARKING" ? kParkingPathStroke
                                                       : kTaxiwayStroke;
    // The round caps reach half the width past each end, so widening both end points by that much
    // covers the entire stroke.
    box_.Add(*from, path.width / 2);
    box_.Add(*to, path.width / 2);
    paths_ += fmt::format(
        FMT_COMPILE(
            "<line class=\"taxiway-path\" data-type=\"{}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
            "stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"round\"/>\n"),
        SvgText(path.type), Num(from->x), Num(from->y), Num(to->x), Num(to->y), stroke,
        Num(path.width));
    // Runway and parking paths are not labelled with a taxiway name. A negative index means no
    // name; an unknown index or an empty name only loses the label, while the path is still drawn
    // and not counted as left out.
    if (path.type != "RUNWAY" && path.type != "PARKING" && path.name >= 0) {
      auto name = airport_.taxiNames.find(path.name);
      if (name != airport_.taxiNames.end() && !name->second.empty()) {
        namedSegments_.push_back(NamedSegment{*from, *to, name->second});
      }
    }
  }
}

void CPicture::DrawRunways() {
  for (const DrawnRunway& runway : airport_.runways) {
    std::optional<PlanePoint> centre = Place(runway.centre);
    // The heading is checked too, because the sine and cosine of a non-finite one would put NaN
    // into the corners.
    if (!centre || !kRunwayLength.Holds(runway.length) || !kRunwayWidth.Holds(runway.width) ||
        !std::isfinite(runway.heading)) {
      ++leftOut_[kRunways];
      continue;
    }
    std::array<PlanePoint, 4> corners =
        Rectangle(*centre, runway.length, runway.width, runway.heading);
    runways_ +=
        Polygon("runway", corners.data(), corners.size(),
                fmt::format(FMT_COMPILE("data-number=\"{}\" data-designator=\"{}\" fill=\"{}\""),
                            SvgText(runway.number), SvgText(runway.designator), kRunwayFill));
    // The primary end is where the runway's heading starts from.
    placedRunways_.push_back(PlacedRunway{*centre, runway.length, runway.width, runway.heading,
                                          RunwayEndLabel(runway.number, runway.designator, false),
                                          RunwayEndLabel(runway.number, runway.designator, true)});
  }
}

void CPicture::DrawHelipads() {
  for (const DrawnHelipad& pad : airport_.helipads) {
    std::optional<PlanePoint> centre = Place(pad.position);
    if (!centre || !kHelipadSide.Holds(pad.length) || !kHelipadSide.Holds(pad.width) ||
        !std::isfinite(pad.heading)) {
      ++leftOut_[kHelipads];
      continue;
    }
    std::array<PlanePoint, 4> corners = Rectangle(*centre, pad.length, pad.width, pad.heading);
    helipads_ += Polygon(
        "helipad", corners.data(), corners.size(),
        fmt::format(FMT_COMPILE("data-type=\"{}\" fill=\"{}\""), SvgText(pad.type), kHelipadFill));
    // Kept for Labels, which writes the "H" on the pad once the text size is known.
    helipadCentres_.push_back(*centre);
  }
}

void CPicture::DrawParkings() {
  for (const DrawnParking& parking : airport_.parkings) {
    std::optional<PlanePoint> centre = Place(parking.position);
    if (!centre || !kParkingRadius.Holds(parking.radius)) {
      ++leftOut_[kParkings];
      continue;
    }
    box_.Add(*centre, parking.radius);
    // The outline is 8 percent of the radius, but at least 0.2 m so that it does not vanish on
    // small spots: a radius of 20 gives 1.6, and a radius of 1 gives 0.2.
    parkings_ += fmt::format(
        FMT_COMPILE(
            "<circle class=\"parking\" data-type=\"{}\" cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" "
            "stroke=\"{}\" stroke-width=\"{}\"/>\n"),
        SvgText(parking.type), Num(centre->x), Num(centre->y), Num(parking.radius), kParkingFill,
        kParkingEdge, Num(std::max(parking.radius * 0.08, 0.2)));
    // "NONE" stands for no name, so "NONE" with number "5" is labelled "5", while "GATE" with "12"
    // becomes "GATE 12". With neither there is no label, though the circle is still drawn.
    std::string label = parking.name == "NONE" ? std::string() : parking.name;
    if (!parking.number.empty()) label += (label.empty() ? "" : " ") + parking.number;
    if (!label.empty()) placedParkings_.push_back(PlacedParking{*centre, parking.radius, label});
  }
}

void CPicture::DrawStarts() {
  for (const DrawnStart& start : airport_.starts) {
    std::optional<PlanePoint> at = Place(start.position);
    if (!at || !std::isfinite(start.heading)) {
      ++leftOut_[kStarts];
      continue;
    }
    // The final triangle depends on the font, which depends on this box, so the smallest size is
    // used here as an estimate.
    box_.Add(*at, kStartSize);
    starts_.push_back(PendingStart{*at, start.heading, start.type});
  }
}

// The length of the scale bar: 1, 2 or 5 times a power of ten, near a
// quarter of the picture's width.
double ScaleBarLength(double width) {
  // The bar is the longest such length that does not exceed a quarter of the width. For 3000 m the
  // target is 750 and the power 100, and 5 * 100 fits, so the bar is 500 m. The width must be
  // above zero for the logarithm. The last return is there in case rounding puts even the power
  // itself just above the target.
  double target = width / 4;
  double power = std::pow(10.0, std::floor(std::log10(target)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= target) return step * power;
  }
  return power;
}

// Latitude and longitude ticks along the frame, each labelled inside it.
std::string CPicture::Ticks(CLabelPlacer& placer, const Rect& frame, double font) {
  if (!originOk_) return {};
  const GeoPoint o = *airport_.origin;
  const double cosLat = std::cos(o.lat * kRadiansPerDegree);
  // Within about 0.6 degrees of a pole, a degree of longitude covers so little ground that the
  // division in lonAt would give useless values, so no ticks are drawn at all.
  if (cosLat < 0.01) return {};
  const double tick = font * 0.6, size = font * 0.5;
  std::string text = fmt::format(
      FMT_COMPILE("<g class=\"ticks\" stroke=\"{}\" stroke-width=\"{}\" font-size=\"{}\">\n"), kInk,
      Num(font * 0.08), Num(size));
  // This and lonAt undo the projection, so they must use the same scale and signs as
  // CLocalProjection::At. The longitude is deliberately not wrapped at 180, so that west stays
  // below east for the loop.
  auto latAt = [&](double y) { return o.lat - y / kMetresPerDegree; };
  auto lonAt = [&](double x) { return o.lon + x / (kMetresPerDegree * cosLat); };
  int decimals = 0;
  // Latitudes, on the left and right edges; labelled at the left.
  double north = latAt(frame.y0), south = latAt(frame.y1);
  double step = TickStep(north - south, decimals);
  // Starts at the first multiple of the step that is not below the southern edge: with a step of
  // 0.5 and an edge at 47.3, ceil(94.6) is 95, which gives 47.5. The tick lines are drawn at each
  // stop, while a label needs free room.
  for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
    const double y = -(lat - o.lat) * kMetresPerDegree;
    text += fmt::format(FMT_COMPILE("<line x1=\"{0}\" y1=\"{2}\" x2=\"{1}\" y2=\"{2}\"/>\n"
                                    "<line x1=\"{3}\" y1=\"{2}\" x2=\"{4}\" y2=\"{2}\"/>\n"),
                        Num(frame.x0), Num(frame.x0 + tick), Num(y), Num(frame.x1 - tick),
                        Num(frame.x1));
    std::string label = Sexagesimal(lat, 'N', 'S', decimals);
    PlanePoint at{frame.x0 + tick * 1.3 + TextWidth(label, size) / 2, y};
    if (placer.Take(TextBox(at, label, size))) {
      text += fmt::format(
          FMT_COMPILE("<text class=\"tick-label\" x=\"{}\" y=\"{}\" fill=\"{}\" stroke=\"none\" "
                      "text-anchor=\"middle\" dominant-baseline=\"central\">{}</text>\n"),
          Num(at.x), Num(at.y), kInk, label);
    }
  }
  // Longitudes, on the top and bottom edges; labelled at the bottom.
  double west = lonAt(frame.x0), east = lonAt(frame.x1);
  step = TickStep(east - west, decimals);
  for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
    const double x = (lon - o.lon) * kMetresPerDegree * cosLat;
    text += fmt::format(FMT_COMPILE("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>\n"
                                    "<line x1=\"{0}\" y1=\"{3}\" x2=\"{0}\" y2=\"{4}\"/>\n"),
                        Num(x), Num(frame.y0), Num(frame.y0 + tick), Num(frame.y1 - tick),
                        Num(frame.y1));
    // The loop's value can run past 180, so it is wrapped only for the text: 180.05 becomes
    // -179.95 and reads 179 degrees 57 minutes W.
    std::string label = Sexagesimal(std::remainder(lon, 360.0), 'E', 'W', decimals);
    PlanePoint at{x, frame.y1 - tick * 1.3 - size * 0.62};
    if (placer.Take(TextBox(at, label, size))) {
      text += fmt::format(
          FMT_COMPILE("<text class=\"tick-label\" x=\"{}\" y=\"{}\" fill=\"{}\" stroke=\"none\" "
                      "text-anchor=\"middle\" dominant-baseline=\"central\">{}</text>\n"),
          Num(at.x), Num(at.y), kInk, label);
    }
  }
  return text + "</g>\n";
}

// True north straight up and, where the variation is known, magnetic
// north turned from it, in the frame's top right corner.
std::string CPicture::NorthArrow(CLabelPlacer& placer, const Rect& frame, double font) {
  const double r = font * 1.6;
  const PlanePoint c{frame.x1 - r * 1.6, frame.y0 + r * 2.0};
  // The blocked area covers the disc and the letters above it. It is reserved without a test, so
  // this method has to run before Labels and Ticks for them to stay clear of the arrow.
  placer.Block({c.x - r * 1.4, c.y - r * 1.9, c.x + r * 1.4, c.y + r * 1.2});
  std::string text = fmt::format(
      FMT_COMPILE(
          "<g class=\"north-arrow\" stroke=\"{0}\" stroke-width=\"{1}\" fill=\"{0}\">\n"
          "<circle cx=\"{2}\" cy=\"{3}\" r=\"{4}\" fill=\"#ffffff\" fill-opacity=\"0.7\"/>\n"),
      kInk, Num(font * 0.08), Num(c.x), Num(c.y), Num(r * 1.15));
  auto arrow = [&](double degrees, std::string_view label, std::string_view cls, bool full) {
    Axes a = HeadingAxes(degrees);
    PlanePoint tip = Offset(c, a.along, r), tail = Offset(c, a.along, -r * 0.8);
    PlanePoint base = Offset(c, a.along, r * 0.35);
    PlanePoint left = Offset(base, a.right, -r * 0.28), right = Offset(base, a.right, r * 0.28);
    // True north gets a full head; magnetic north gets only the half to the right of its shaft,
    // which tells the two apart even when they nearly coincide.
    std::string head = full ? PointText(tip) + " " + PointText(left) + " " + PointText(right)
                            : PointText(tip) + " " + PointText(base) + " " + PointText(right);
    // Magnetic north's name stands to the side it is turned to, clear of
    // true north's.
    PlanePoint at = Offset(c, a.along, r + font * 0.45);
    if (!full) at = Offset(at, a.right, (degrees >= 0 ? 1.0 : -1.0) * font * 0.8);
    return fmt::format(
        FMT_COMPILE(
            "<g class=\"{}\" data-degrees=\"{:.2f}\">\n"
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>\n<polygon points=\"{}\"/>\n"
            "<text x=\"{}\" y=\"{}\" font-size=\"{}\" stroke=\"none\" text-anchor=\"middle\" "
            "dominant-baseline=\"central\">{}</text>\n</g>\n"),
        cls, degrees, Num(tail.x), Num(tail.y), Num(tip.x), Num(tip.y), head, Num(at.x), Num(at.y),
        Num(font * 0.55), label);
  };
  text += arrow(0.0, "N", "true-north", true);
  // Below 0.005 the variation reads 0.00, and the second arrow would lie on top of the first. An
  // altogether unusable value fails Holds.
  if (kVariation.Holds(airport_.magvar) && std::fabs(airport_.magvar) >= 0.005) {
    // West variation puts magnetic north west of true north.
    text += arrow(-airport_.magvar, "MN", "magnetic-north", false);
  }
  return text + "</g>\n";
}

// The legend: a swatch and a name for each kind of shape, in rows no wider
// than `width`. With `measureOnly` it only works out its height.
std::string CPicture::Legend(double x, double y, double width, double font, bool measureOnly,
                             double& height) {
  struct Entry {
    std::string_view name;
    int shape;  // 0 box, 1 line, 2 circle, 3 triangle, 4 ring
    std::string_view fill, edge;
  };
  static constexpr Entry kEntries[] = {
      {"Runway", 0, kRunwayFill, kRunwayFill},
      {"Runway path", 1, kRunwayPathStroke, kRunwayPathStroke},
      {"Taxiway", 1, kTaxiwayStroke, kTaxiwayStroke},
      {"Parking path", 1, kParkingPathStroke, kParkingPathStroke},
      {"Parking or gate", 2, kParkingFill, kParkingEdge},
      {"Apron", 0, kApronFill, kApronEdge},
      {"Helipad", 0, kHelipadFill, kHelipadFill},
      {"Start", 3, kStartFill, kStartFill},
      {"Reference point", 4, "none", kInk},
  };
  const double size = font * 0.6, swatch = font * 1.1, row = font * 1.3;
  std::string text = fmt::format(FMT_COMPILE("<g class=\"legend\" font-size=\"{}\">\n"), Num(size));
  // `cx` is the left edge of the next entry and `cy` the middle line of its row, so shapes and
  // text centre on it without further offsets.
  double cx = x, cy = y + row / 2;
  for (const Entry& e : kEntries) {
    const double w = swatch + font * 0.3 + TextWidth(e.name, size);
    // The first test keeps an entry at the start of a row where it is, however wide, since moving
    // it down would only leave an empty row behind.
    if (cx > x && cx + w > x + width) {
      cx = x;
      cy += row;
    }
    // Measuring goes through the same steps as drawing and skips just the output, so both calls
    // break the rows alike as long as they get the same width and font.
    if (!measureOnly) {
      const double s = swatch / 2, sw = font * 0.08;
      switch (e.shape) {
        case 0:
          text += fmt::format(
              FMT_COMPILE(
                  "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"{}\" "
                  "stroke-width=\"{}\"/>\n"),
              Num(cx), Num(cy - s * 0.6), Num(swatch), Num(s * 1.2), e.fill, e.edge, Num(sw));
          break;
        case 1:
          text += fmt::format(FMT_COMPILE("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
                                          "stroke=\"{}\" stroke-width=\"{}\"/>\n"),
                              Num(cx), Num(cy), Num(cx + swatch), Num(cy), e.fill, Num(s * 0.6));
          break;
        case 2:
        // Parking and the reference point share this shape; the latter has "none" as its fill and
        // so appears as a ring.
        case 4:
          text += fmt::format(
              FMT_COMPILE("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" stroke=\"{}\" "
                          "stroke-width=\"{}\"/>\n"),
              Num(cx + s), Num(cy), Num(s * 0.7), e.fill, e.edge, Num(sw * 1.5));
          break;
        default:
          text += fmt::format(FMT_COMPILE("<polygon points=\"{} {} {}\" fill=\"{}\"/>\n"),
                              PointText({cx + s, cy - s * 0.8}),
                              PointText({cx + s * 0.4, cy + s * 0.6}),
                              PointText({cx + s * 1.6, cy + s * 0.6}), e.fill);
          break;
      }
      text += fmt::format(
          FMT_COMPILE(
              "<text x=\"{}\" y=\"{}\" fill=\"{}\" dominant-baseline=\"central\">{}</text>\n"),
          Num(cx + swatch + font * 0.3), Num(cy), kInk, e.name);
    }
    cx += w + font * 0.9;
  }
  // `cy` is the middle of the last row, so with two rows it is y + 1.5 rows and the height comes
  // to 2 rows.
  height = cy + row / 2 - y;
  return text + "</g>\n";
}

// Runs once per object, since the shape texts, the box and the counts only accumulate. The order
// is strict: shapes before the box is read, the box before the font and frame, and these before
// anything that holds text.
std::string CPicture::Draw() {
  // Without a usable reference point nothing has a place, so each element is counted as left out.
  // A picture is still produced, with the notice, the counts and whatever facts are known.
  if (!originOk_) {
    leftOut_[kRunways] += airport_.runways.size();
    leftOut_[kStarts] += airport_.starts.size();
    leftOut_[kHelipads] += airport_.helipads.size();
    leftOut_[kPoints] += airport_.points.size();
    leftOut_[kParkings] += airport_.parkings.size();
    leftOut_[kPaths] += airport_.paths.size();
    leftOut_[kAprons] += airport_.aprons.size();
  } else {
    // The order of these calls does not decide what covers what: each collects its own text, and
    // the stacking is set where the texts are joined.
    DrawAprons();
    DrawPaths();
    DrawRunways();
    DrawHelipads();
    DrawParkings();
    DrawStarts();
  }
  // It also keeps the box from staying infinite when nothing was placed; the differences below
  // would otherwise not be finite.
  box_.Add({0.0, 0.0});  // the reference point
  // At least the smallest extent each way, around what is drawn, and
  // neither side much longer than the other, so that the picture fits a
  // page or a screen either way round.
  for (auto [low, high] : {std::pair{&box_.minX, &box_.maxX}, std::pair{&box_.minY, &box_.maxY}}) {
    // Each axis is widened evenly on both sides. With the reference point alone, both sides are 0
    // long and 200 is missing, so the box becomes -100 to 100.
    double missing = kSmallestExtent - (*high - *low);
    if (missing > 0) {
      *low -= missing / 2;
      *high += missing / 2;
    }
  }
  {
    const double w = box_.maxX - box_.minX, h = box_.maxY - box_.minY;
    // Width over height is brought to between 0.75 and 1.5 by widening the shorter side, never by
    // cutting. A box 500 wide and 2000 high needs a width of 1500 and gains 500 on each side; one
    // 3000 wide and 200 high needs a height of 2000 and gains 900 above and below.
    if (w < h * 0.75) {
      box_.minX -= (h * 0.75 - w) / 2;
      box_.maxX += (h * 0.75 - w) / 2;
    } else if (h < w / 1.5) {
      box_.minY -= (w / 1.5 - h) / 2;
      box_.maxY += (w / 1.5 - h) / 2;
    }
  }
  const double extent = std::max(box_.maxX - box_.minX, box_.maxY - box_.minY);
  // One unit is a metre and the view is scaled to fit its page, so a fixed size would be
  // unreadable on a large airport. As a share of the extent, text looks alike on all of them: 3600
  // m gives 80 units.
  const double font = extent / 45;
  // Room inside the frame for the north arrow and the border's labels.
  const double margin = std::max(extent * 0.04, font * 3.0);
  const Rect frame{box_.minX - margin, box_.minY - margin, box_.maxX + margin, box_.maxY + margin};
  const double frameW = frame.x1 - frame.x0;
  const double pad = font * 0.8;

  std::string title = airport_.ident;
  if (!airport_.name.empty()) title += "  " + airport_.name;
  std::string facts;
  if (kElevation.Holds(airport_.altitude)) {
    facts += fmt::format(FMT_COMPILE("Elevation {:.0f} m ({} ft)"), airport_.altitude,
                         Feet(airport_.altitude));
  }
  if (kVariation.Holds(airport_.magvar)) {
    if (!facts.empty()) facts += "   ";
    const double v = airport_.magvar;
    // A variation that would print as 0.00 gets no letter, as it leans to neither side.
    facts += fmt::format(FMT_COMPILE("Magnetic variation {:.2f}{}{}"), std::fabs(v), kDegree,
                         v >= 0.005    ? " W"
                         : v <= -0.005 ? " E"
                                       : "");
  }
  if (originOk_) {
    if (!facts.empty()) facts += "   ";
    facts += Sexagesimal(airport_.origin->lat, 'N', 'S', 2) + " " +
             Sexagesimal(std::remainder(airport_.origin->lon, 360.0), 'E', 'W', 2);
  }
  // Texts as large as the view allows, but never wider than it.
  const double titleSize = std::min(font * 1.8, frameW / std::max(TextWidth(title, 1.0), 1.0));
  const double factsSize = std::min(font * 0.75, frameW / std::max(TextWidth(facts, 1.0), 1.0));
  const double titleBand = pad + titleSize * 1.2 + factsSize * 1.6 + pad * 0.5;
  double legendHeight = 0.0;
  // Only the height is wanted here, because the view has to be known before the first tag is
  // written. The text is dropped.
  Legend(0, 0, frameW, font, true, legendHeight);
  const double scaleBand = font * 2.2;
  const double viewX = frame.x0 - pad;
  const double viewY = frame.y0 - titleBand;
  const double viewW = frameW + 2 * pad;
  // From top to bottom: title band, frame, gap, scale bar, legend, gap. The positions of the bar
  // and the legend further down repeat these terms, so a change here has to be made there as well.
  const double viewH = titleBand + (frame.y1 - frame.y0) + pad + scaleBand + legendHeight + pad;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      FMT_COMPILE(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100%\" "
          "viewBox=\"{} {} {} {}\" preserveAspectRatio=\"xMidYMid meet\" "
          "data-origin-lat=\"{:.8f}\" "
          "data-origin-lon=\"{:.8f}\" data-metres-per-unit=\"1\" font-family=\"sans-serif\">\n"),
      Num(viewX), Num(viewY), Num(viewW), Num(viewH), originOk_ ? airport_.origin->lat : 0.0,
      originOk_ ? airport_.origin->lon : 0.0);
  std::string counts;
  // Builds, for instance, "1 runway, 3 parking spots". Only numbers and the fixed names go in, so
  // no double hyphen from the document can end up inside the XML comment, where it is not allowed.
  for (size_t k = 0; k < kKinds; ++k) {
    if (leftOut_[k] == 0) continue;
    if (!counts.empty()) counts += ", ";
    counts +=
        fmt::format(FMT_COMPILE("{} {}"), leftOut_[k], kKindNames[k][leftOut_[k] == 1 ? 0 : 1]);
  }
  if (!counts.empty()) {
    svg += fmt::format(
        FMT_COMPILE(
            "<!-- Left out of the drawing, for values that are not finite or out of range: {} "
            "-->\n"),
        counts);
  }
  svg += fmt::format(FMT_COMPILE("<title>{}</title>\n"), SvgText(title));
  svg += "<style>@media print { svg { width: 100%; max-height: 100vh; } }</style>\n";
  svg += fmt::format(FMT_COMPILE("<rect class=\"background\" x=\"{}\" y=\"{}\" width=\"{}\" "
                                 "height=\"{}\" fill=\"{}\"/>\n"),
                     Num(viewX), Num(viewY), Num(viewW), Num(viewH), kBackground);
  // SVG paints in the order of the text, so later groups cover earlier ones: aprons lie at the
  // bottom, runways cover the paths along them, and starts come on top of these shapes.
  svg += "<g class=\"aprons\">\n" + aprons_ + "</g>\n";
  svg += "<g class=\"taxiway-paths\">\n" + paths_ + "</g>\n";
  svg += "<g class=\"runways\">\n" + runways_ + "</g>\n";
  svg += "<g class=\"helipads\">\n" + helipads_ + "</g>\n";
  svg += "<g class=\"parkings\">\n" + parkings_ + "</g>\n";
  const bool nothing = NothingDrawn();
  svg += Starts(font);

  // The reference point: a ring with a cross.
  const double mark = font * 0.5;
  svg += fmt::format(
      FMT_COMPILE(
          "<g class=\"reference-point\" stroke=\"{0}\" stroke-width=\"{1}\" fill=\"none\">\n"
          "<circle cx=\"0\" cy=\"0\" r=\"{2}\"/>\n"
          "<line x1=\"-{3}\" y1=\"0\" x2=\"{3}\" y2=\"0\"/>\n"
          "<line x1=\"0\" y1=\"-{3}\" x2=\"0\" y2=\"{3}\"/>\n"
          "</g>\n"),
      kInk, Num(mark * 0.2), Num(mark), Num(mark * 1.6));

  // Room goes to whoever asks first, so the order below is the order of importance: the reference
  // mark, the north arrow, the notice if there is one, the labels and last the border's ticks.
  CLabelPlacer placer(frame);
  placer.Block({-mark * 1.6, -mark * 1.6, mark * 1.6, mark * 1.6});
  svg += NorthArrow(placer, frame, font);
  if (nothing) {
    const double size =
        std::min(font, frameW * 0.9 / TextWidth("Nothing of this airport can be drawn", 1.0));
    // With nothing placed the reference mark stands in the middle of the frame, so the notice goes
    // two text sizes above it.
    const PlanePoint at{(frame.x0 + frame.x1) / 2, (frame.y0 + frame.y1) / 2 - font * 2};
    placer.Block(TextBox(at, "Nothing of this airport can be drawn", size));
    svg += fmt::format(
        FMT_COMPILE(
            "<text class=\"nothing-drawn\" x=\"{}\" y=\"{}\" font-size=\"{}\" fill=\"{}\" "
            "text-anchor=\"middle\" dominant-baseline=\"central\">Nothing of this airport can be "
            "drawn</text>\n"),
        Num(at.x), Num(at.y), Num(size), kInk);
  }
  svg += Labels(placer, font);
  svg += Ticks(placer, frame, font);
  svg += fmt::format(
      FMT_COMPILE(
          "<rect class=\"frame\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" "
          "stroke=\"{}\" stroke-width=\"{}\"/>\n"),
      Num(frame.x0), Num(frame.y0), Num(frameW), Num(frame.y1 - frame.y0), kInk, Num(font * 0.08));

  // The scale bar below the frame, in metres with its length in feet,
  // ticks at its ends and its middle.
  const double bar = ScaleBarLength(frameW);
  const double barX = frame.x0;
  const double barY = frame.y1 + pad + scaleBand * 0.45;
  const double tick = font * 0.4;
  // "{:g}" drops trailing zeros, so 2000 reads "2 km (6562 ft)" and 500 reads "500 m (1640 ft)".
  std::string barText = bar >= 1000.0 ? fmt::format(FMT_COMPILE("{:g} km"), bar / 1000.0)
                                      : fmt::format(FMT_COMPILE("{:g} m"), bar);
  barText += fmt::format(FMT_COMPILE(" ({} ft)"), Feet(bar));
  svg += fmt::format(
      FMT_COMPILE("<g class=\"scale-bar\" stroke=\"{0}\" stroke-width=\"{1}\">\n"
                  "<line x1=\"{2}\" y1=\"{4}\" x2=\"{3}\" y2=\"{4}\"/>\n"
                  "<line x1=\"{2}\" y1=\"{5}\" x2=\"{2}\" y2=\"{6}\"/>\n"
                  "<line x1=\"{11}\" y1=\"{5}\" x2=\"{11}\" y2=\"{4}\"/>\n"
                  "<line x1=\"{3}\" y1=\"{5}\" x2=\"{3}\" y2=\"{6}\"/>\n"
                  "<text x=\"{7}\" y=\"{8}\" font-size=\"{9}\" fill=\"{0}\" stroke=\"none\" "
                  "dominant-baseline=\"central\">{10}</text>\n"
                  "</g>\n"),
      kInk, Num(font * 0.15), Num(barX), Num(barX + bar), Num(barY), Num(barY - tick),
      Num(barY + tick), Num(barX + bar + font * 0.6), Num(barY), Num(font * 0.7), barText,
      Num(barX + bar / 2));
  svg += Legend(frame.x0, frame.y1 + pad + scaleBand, frameW, font, false, legendHeight);

  svg += fmt::format(
      FMT_COMPILE("<text class=\"title\" x=\"{}\" y=\"{}\" font-size=\"{}\" font-weight=\"bold\" "
                  "fill=\"{}\">{}</text>\n"),
      Num(frame.x0), Num(viewY + pad + titleSize * 0.9), Num(titleSize), kInk, SvgText(title));
  if (!facts.empty()) {
    // The facts consist of numbers and fixed words and are written as they are. The title holds
    // the document's text and goes through SvgText.
    svg += fmt::format(
        FMT_COMPILE(
            "<text class=\"facts\" x=\"{}\" y=\"{}\" font-size=\"{}\" fill=\"{}\">{}</text>\n"),
        Num(frame.x0), Num(viewY + pad + titleSize * 1.2 + factsSize * 1.1), Num(factsSize), kInk,
        facts);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace

// The cosine is taken once, at the origin's latitude, and used for all points. That treats the
// ground as flat, which holds near the origin and gets worse with distance.
CLocalProjection::CLocalProjection(GeoPoint origin)
    : origin_(origin), cosLat_(std::cos(origin.lat * kRadiansPerDegree)) {}

PlanePoint CLocalProjection::At(GeoPoint p) const {
  // Longitudes are compared the short way round, across 180 degrees too.
  double dLon = std::remainder(p.lon - origin_.lon, 360.0);
  // An origin at 179.9 and a point at -179.9 differ by -359.8, which wraps to 0.2, so the point
  // lands slightly to the east and not nearly a full turn away. Latitude is negated because y
  // grows southward.
  return {dLon * cosLat_ * kMetresPerDegree, -(p.lat - origin_.lat) * kMetresPerDegree};
}

std::string AirportSvg(const AirportDrawing& airport) { return CPicture(airport).Draw(); }

// Makes text fit for element content and for attributes in double quotes. Single quotes pass
// unchanged, so the result must not be put into an attribute delimited by them. The text is read
// once, so an ampersand it writes is not escaped again.
std::string SvgText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters, tabs and line breaks included, become '?', since XML 1.0 forbids
        // most of them. Without the cast, bytes of UTF-8 characters would be negative where char
        // is signed and would be replaced as well.
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        break;
    }
  }
  return out;
}

}  // namespace morvane
