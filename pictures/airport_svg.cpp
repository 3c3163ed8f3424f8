#include "pictures/airport_svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "decode/coords.h"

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
  return fmt::format("{:.2f}", v);
}

std::string PointText(PlanePoint p) { return Num(p.x) + "," + Num(p.y); }

bool SaneLength(double v) { return std::isfinite(v) && v >= 0.0 && v <= kLongestDrawnLength; }

// Unit vectors of a heading (degrees clockwise from true north) in the
// picture's axes, x east and y south: along it, and to its right.
struct Axes {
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
  Axes a = HeadingAxes(heading);
  PlanePoint first = Offset(c, a.along, -length / 2);
  PlanePoint second = Offset(c, a.along, length / 2);
  return {Offset(first, a.right, -width / 2), Offset(first, a.right, width / 2),
          Offset(second, a.right, width / 2), Offset(second, a.right, -width / 2)};
}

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
  std::string label = number;
  int n = -1;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec == std::errc() && ptr == number.data() + number.size() && n >= 0 && n <= 36) {
    if (secondary) n = n <= 18 ? n + 18 : n - 18;
    label = std::to_string(n);
  } else {
    for (size_t k = 0; k < kCompass.size(); ++k) {
      if (number == kCompass[k]) label = kCompassShort[secondary ? (k + 4) % 8 : k];
    }
  }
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
constexpr std::array<std::array<std::string_view, 2>, kKinds> kKindNames = {{
    {"runway", "runways"},
    {"start", "starts"},
    {"helipad", "helipads"},
    {"taxiway point", "taxiway points"},
    {"parking spot", "parking spots"},
    {"taxiway path", "taxiway paths"},
    {"apron", "aprons"},
}};

class CPicture {
 public:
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
  // A label of `size` metres, or of `least` times the picture's font
  // size where that is larger, so that it stays readable.
  // It is moved by up to `maxInset` metres along `inward`: by 1.2 times
  // its size (a runway's label stands inside the runway's end).
  void Label(PlanePoint at, double size, double least, std::string_view cls, std::string_view fill,
             std::string text, PlanePoint inward = {}, double maxInset = 0.0);
  std::string LabelsAndStarts(double font);
  std::string Polygon(std::string_view cls, const PlanePoint* points, size_t count,
                      std::string_view attributes);

  const AirportDrawing& airport_;
  bool originOk_;
  CLocalProjection projection_;
  Box box_;
  std::array<size_t, kKinds> leftOut_{};
  std::string aprons_, paths_, runways_, helipads_, parkings_;
  struct PendingLabel {
    PlanePoint at;
    double size, least;
    std::string_view cls, fill;
    std::string text;
    PlanePoint inward;
    double maxInset;
  };
  std::vector<PendingLabel> labels_;
  struct PendingStart {
    PlanePoint at;
    double heading;
    std::string_view type;
  };
  std::vector<PendingStart> starts_;
};

std::optional<PlanePoint> CPicture::Place(const std::optional<GeoPoint>& p) const {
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
  std::string text = fmt::format("<polygon class=\"{}\" points=\"", cls);
  for (size_t k = 0; k < count; ++k) {
    if (k) text += ' ';
    text += PointText(points[k]);
    box_.Add(points[k]);
  }
  return text + "\" " + std::string(attributes) + "/>\n";
}

void CPicture::Label(PlanePoint at, double size, double least, std::string_view cls,
                     std::string_view fill, std::string text, PlanePoint inward, double maxInset) {
  labels_.push_back(PendingLabel{at, size, least, cls, fill, std::move(text), inward, maxInset});
}

// Starts and labels are drawn at sizes that depend on the picture's
// extent, so they come after it is known.
std::string CPicture::LabelsAndStarts(double font) {
  std::string text = "<g class=\"starts\">\n";
  const double startSize = std::max(kStartSize, font * 0.8);
  for (const PendingStart& start : starts_) {
    // A triangle that points along the start's heading.
    Axes axes = HeadingAxes(start.heading);
    PlanePoint base = Offset(start.at, axes.along, -startSize * 0.4);
    std::array<PlanePoint, 3> corners = {Offset(start.at, axes.along, startSize * 0.6),
                                         Offset(base, axes.right, startSize * 0.35),
                                         Offset(base, axes.right, -startSize * 0.35)};
    text += Polygon("start", corners.data(), corners.size(),
                    fmt::format("data-type=\"{}\" fill=\"{}\"", SvgText(start.type), kStartFill));
  }
  text += "</g>\n<g class=\"labels\">\n";
  for (const PendingLabel& label : labels_) {
    const double size = std::max(label.size, label.least * font);
    const PlanePoint at = Offset(label.at, label.inward, std::min(size * 1.2, label.maxInset));
    text += fmt::format(
        "<text class=\"{}\" x=\"{}\" y=\"{}\" font-size=\"{}\" fill=\"{}\" "
        "text-anchor=\"middle\" dominant-baseline=\"central\">{}</text>\n",
        label.cls, Num(at.x), Num(at.y), Num(size), label.fill, SvgText(label.text));
  }
  return text + "</g>\n";
}

void CPicture::DrawAprons() {
  for (const DrawnApron& apron : airport_.aprons) {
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
                       fmt::format("data-surface=\"{}\" fill=\"{}\" stroke=\"{}\" "
                                   "stroke-width=\"1\" stroke-linejoin=\"round\"",
                                   SvgText(apron.surface), kApronFill, kApronEdge));
  }
}

void CPicture::DrawPaths() {
  std::unordered_map<long, std::optional<PlanePoint>> points, parkings;
  for (const auto& [index, point] : airport_.points) {
    std::optional<PlanePoint> at = Place(point);
    if (!at) ++leftOut_[kPoints];
    points.emplace(index, at);
  }
  for (const DrawnParking& parking : airport_.parkings) {
    parkings.emplace(parking.index, Place(parking.position));
  }
  auto find = [](const auto& map, long index) -> std::optional<PlanePoint> {
    auto it = map.find(index);
    return it == map.end() ? std::nullopt : it->second;
  };
  for (const DrawnPath& path : airport_.paths) {
    // A path to a parking spot ends at the spot: its end is the spot's
    // index, not a point's.
    std::optional<PlanePoint> from = find(points, path.start);
    std::optional<PlanePoint> to =
        path.type == "PARKING" ? find(parkings, path.end) : find(points, path.end);
    if (!from || !to || !SaneLength(path.width)) {
      ++leftOut_[kPaths];
      continue;
    }
    std::string_view stroke = path.type == "RUNWAY"    ? kRunwayPathStroke
                              : path.type == "PARKING" ? kParkingPathStroke
                                                       : kTaxiwayStroke;
    box_.Add(*from, path.width / 2);
    box_.Add(*to, path.width / 2);
    paths_ += fmt::format(
        "<line class=\"taxiway-path\" data-type=\"{}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
        "stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"round\"/>\n",
        SvgText(path.type), Num(from->x), Num(from->y), Num(to->x), Num(to->y), stroke,
        Num(path.width));
  }
}

void CPicture::DrawRunways() {
  for (const DrawnRunway& runway : airport_.runways) {
    std::optional<PlanePoint> centre = Place(runway.centre);
    if (!centre || !SaneLength(runway.length) || !SaneLength(runway.width) ||
        !std::isfinite(runway.heading)) {
      ++leftOut_[kRunways];
      continue;
    }
    std::array<PlanePoint, 4> corners =
        Rectangle(*centre, runway.length, runway.width, runway.heading);
    runways_ +=
        Polygon("runway", corners.data(), corners.size(),
                fmt::format("data-number=\"{}\" data-designator=\"{}\" fill=\"{}\"",
                            SvgText(runway.number), SvgText(runway.designator), kRunwayFill));
    // The primary end is where the runway's heading starts from.
    Axes axes = HeadingAxes(runway.heading);
    const double size = runway.width * 0.5;
    const double half = runway.length / 2;
    Label(Offset(*centre, axes.along, -half), size, 0.5, "runway-label", "#ffffff",
          RunwayEndLabel(runway.number, runway.designator, false), axes.along, half);
    Label(Offset(*centre, axes.along, half), size, 0.5, "runway-label", "#ffffff",
          RunwayEndLabel(runway.number, runway.designator, true),
          PlanePoint{-axes.along.x, -axes.along.y}, half);
  }
}

void CPicture::DrawHelipads() {
  for (const DrawnHelipad& pad : airport_.helipads) {
    std::optional<PlanePoint> centre = Place(pad.position);
    if (!centre || !SaneLength(pad.length) || !SaneLength(pad.width) ||
        !std::isfinite(pad.heading)) {
      ++leftOut_[kHelipads];
      continue;
    }
    std::array<PlanePoint, 4> corners = Rectangle(*centre, pad.length, pad.width, pad.heading);
    helipads_ +=
        Polygon("helipad", corners.data(), corners.size(),
                fmt::format("data-type=\"{}\" fill=\"{}\"", SvgText(pad.type), kHelipadFill));
    Label(*centre, std::min(pad.length, pad.width) * 0.6, 0.4, "helipad-label", "#ffffff", "H");
  }
}

void CPicture::DrawParkings() {
  for (const DrawnParking& parking : airport_.parkings) {
    std::optional<PlanePoint> centre = Place(parking.position);
    if (!centre || !SaneLength(parking.radius)) {
      ++leftOut_[kParkings];
      continue;
    }
    box_.Add(*centre, parking.radius);
    parkings_ += fmt::format(
        "<circle class=\"parking\" data-type=\"{}\" cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" "
        "stroke=\"{}\" stroke-width=\"{}\"/>\n",
        SvgText(parking.type), Num(centre->x), Num(centre->y), Num(parking.radius), kParkingFill,
        kParkingEdge, Num(std::max(parking.radius * 0.08, 0.2)));
    Label(*centre, parking.radius * 0.3, 0.35, "parking-label", kInk,
          parking.name + " " + parking.number);
  }
}

void CPicture::DrawStarts() {
  for (const DrawnStart& start : airport_.starts) {
    std::optional<PlanePoint> at = Place(start.position);
    if (!at || !std::isfinite(start.heading)) {
      ++leftOut_[kStarts];
      continue;
    }
    box_.Add(*at, kStartSize);
    starts_.push_back(PendingStart{*at, start.heading, start.type});
  }
}

// The length of the scale bar: 1, 2 or 5 times a power of ten, near a
// quarter of the picture's width.
double ScaleBarLength(double width) {
  double target = width / 4;
  double power = std::pow(10.0, std::floor(std::log10(target)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= target) return step * power;
  }
  return power;
}

std::string CPicture::Draw() {
  if (!originOk_) {
    leftOut_[kRunways] += airport_.runways.size();
    leftOut_[kStarts] += airport_.starts.size();
    leftOut_[kHelipads] += airport_.helipads.size();
    leftOut_[kPoints] += airport_.points.size();
    leftOut_[kParkings] += airport_.parkings.size();
    leftOut_[kPaths] += airport_.paths.size();
    leftOut_[kAprons] += airport_.aprons.size();
  } else {
    DrawAprons();
    DrawPaths();
    DrawRunways();
    DrawHelipads();
    DrawParkings();
    DrawStarts();
  }
  box_.Add({0.0, 0.0});  // the reference point
  // At least the smallest extent each way, around what is drawn.
  for (auto [low, high] : {std::pair{&box_.minX, &box_.maxX}, std::pair{&box_.minY, &box_.maxY}}) {
    double missing = kSmallestExtent - (*high - *low);
    if (missing > 0) {
      *low -= missing / 2;
      *high += missing / 2;
    }
  }
  const double extent = std::max(box_.maxX - box_.minX, box_.maxY - box_.minY);
  const double font = extent / 40;
  const double margin = std::max(extent * 0.05, 10.0);
  const double titleBand = font * 2.2;
  const double scaleBand = font * 2.6;
  const double viewX = box_.minX - margin;
  const double viewY = box_.minY - margin - titleBand;
  const double viewW = box_.maxX - box_.minX + 2 * margin;
  const double viewH = box_.maxY - box_.minY + 2 * margin + titleBand + scaleBand;
  const double pixels = kPictureLongerSide / std::max(viewW, viewH);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"{:.0f}\" "
      "height=\"{:.0f}\" viewBox=\"{} {} {} {}\" data-origin-lat=\"{:.8f}\" "
      "data-origin-lon=\"{:.8f}\" data-metres-per-unit=\"1\" font-family=\"sans-serif\">\n",
      viewW * pixels, viewH * pixels, Num(viewX), Num(viewY), Num(viewW), Num(viewH),
      originOk_ ? airport_.origin->lat : 0.0, originOk_ ? airport_.origin->lon : 0.0);
  std::string counts;
  for (size_t k = 0; k < kKinds; ++k) {
    if (leftOut_[k] == 0) continue;
    if (!counts.empty()) counts += ", ";
    counts += fmt::format("{} {}", leftOut_[k], kKindNames[k][leftOut_[k] == 1 ? 0 : 1]);
  }
  if (!counts.empty()) {
    svg += fmt::format(
        "<!-- Left out of the drawing, for values that are not finite or out of range: {} "
        "-->\n",
        counts);
  }
  std::string title = airport_.ident;
  if (!airport_.name.empty()) title += "  " + airport_.name;
  svg += fmt::format("<title>{}</title>\n", SvgText(title));
  svg += fmt::format(
      "<rect class=\"background\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n",
      Num(viewX), Num(viewY), Num(viewW), Num(viewH), kBackground);
  svg += "<g class=\"aprons\">\n" + aprons_ + "</g>\n";
  svg += "<g class=\"taxiway-paths\">\n" + paths_ + "</g>\n";
  svg += "<g class=\"runways\">\n" + runways_ + "</g>\n";
  svg += "<g class=\"helipads\">\n" + helipads_ + "</g>\n";
  svg += "<g class=\"parkings\">\n" + parkings_ + "</g>\n";
  svg += LabelsAndStarts(font);

  // The reference point: a ring with a cross.
  const double mark = font * 0.5;
  svg += fmt::format(
      "<g class=\"reference-point\" stroke=\"{0}\" stroke-width=\"{1}\" fill=\"none\">\n"
      "<circle cx=\"0\" cy=\"0\" r=\"{2}\"/>\n"
      "<line x1=\"-{3}\" y1=\"0\" x2=\"{3}\" y2=\"0\"/>\n"
      "<line x1=\"0\" y1=\"-{3}\" x2=\"0\" y2=\"{3}\"/>\n"
      "</g>\n",
      kInk, Num(mark * 0.2), Num(mark), Num(mark * 1.6));

  // The scale bar, below what is drawn, with ticks at its ends.
  const double bar = ScaleBarLength(viewW);
  const double barX = viewX + margin;
  const double barY = box_.maxY + margin + scaleBand * 0.35;
  const double tick = font * 0.4;
  std::string barText =
      bar >= 1000.0 ? fmt::format("{:g} km", bar / 1000.0) : fmt::format("{:g} m", bar);
  svg += fmt::format(
      "<g class=\"scale-bar\" stroke=\"{0}\" stroke-width=\"{1}\">\n"
      "<line x1=\"{2}\" y1=\"{4}\" x2=\"{3}\" y2=\"{4}\"/>\n"
      "<line x1=\"{2}\" y1=\"{5}\" x2=\"{2}\" y2=\"{6}\"/>\n"
      "<line x1=\"{3}\" y1=\"{5}\" x2=\"{3}\" y2=\"{6}\"/>\n"
      "<text x=\"{7}\" y=\"{8}\" font-size=\"{9}\" fill=\"{0}\" stroke=\"none\" "
      "dominant-baseline=\"central\">{10}</text>\n"
      "</g>\n",
      kInk, Num(font * 0.15), Num(barX), Num(barX + bar), Num(barY), Num(barY - tick),
      Num(barY + tick), Num(barX + bar + font * 0.6), Num(barY), Num(font * 0.9), barText);

  svg += fmt::format(
      "<text class=\"title\" x=\"{}\" y=\"{}\" font-size=\"{}\" font-weight=\"bold\" "
      "fill=\"{}\">{}</text>\n",
      Num(viewX + margin), Num(viewY + margin * 0.5 + font * 1.2), Num(font * 1.2), kInk,
      SvgText(title));
  svg += "</svg>\n";
  return svg;
}

}  // namespace

CLocalProjection::CLocalProjection(GeoPoint origin)
    : origin_(origin), cosLat_(std::cos(origin.lat * kRadiansPerDegree)) {}

PlanePoint CLocalProjection::At(GeoPoint p) const {
  // Longitudes are compared the short way round, across 180 degrees too.
  double dLon = std::remainder(p.lon - origin_.lon, 360.0);
  return {dLon * cosLat_ * kMetresPerDegree, -(p.lat - origin_.lat) * kMetresPerDegree};
}

std::string AirportSvg(const AirportDrawing& airport) { return CPicture(airport).Draw(); }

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
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        break;
    }
  }
  return out;
}

}  // namespace morvane
