/*
 * Builds a drawing of each airport from the elements of an XML document. The caller feeds Start
 * and End in document order with each element's depth. A depth 1 Airport opens a drawing, deeper
 * elements add their parts to it, and the end of depth 1 hands it to the callback and drops it.
 * Attribute texts go through strict parsers, so a malformed value becomes an empty optional, NaN
 * or -1 and its element is mostly still kept. Reads names the elements that Start makes use of.
 */
#include "pictures/airport_drawing.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

#include "decode/units.h"

namespace morvane {

namespace {

// The units header counts feet and nautical miles per metre; the inverses turn a length into
// metres by one multiplication.
constexpr double kMetresPerFoot = 1.0 / kFeetPerMetre;
constexpr double kMetresPerNauticalMile = 1.0 / kNauticalMilesPerMetre;

// The whole text as one number; nullopt when anything is left over.
std::optional<double> WholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = text.data() + text.size();
  // from_chars takes neither leading blanks nor a plus sign and ignores the locale, so the decimal
  // mark is a point everywhere. An out-of-range number sets ec and is refused too.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// "<letter><degrees> <minutes>": the letter of the positive side or of
// the negative one.
std::optional<double> ParseAngle(std::string_view text, char positive, char negative) {
  // Four characters are the shortest angle: letter, one digit, blank, one digit.
  if (text.size() < 4 || (text[0] != positive && text[0] != negative)) return std::nullopt;
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::optional<double> degrees = WholeNumber(text.substr(1, blank - 1));
  std::optional<double> minutes = WholeNumber(text.substr(blank + 1));
  // The test for '-' is needed besides the comparison: "-0" parses as -0.0, which is not below
  // zero.
  if (!degrees || !minutes || *degrees < 0.0 || text[1] == '-') return std::nullopt;
  // "S47 30.0" gives 47 + 30 / 60 = 47.5, then -47.5 for the negative letter.
  double value = *degrees + *minutes / 60.0;
  return text[0] == negative ? -value : value;
}

// Both coordinates must parse; one good half gives no position.
std::optional<GeoPoint> Position(const XmlElement& e) {
  const std::string* lat = e.Find("lat");
  const std::string* lon = e.Find("lon");
  if (!lat || !lon) return std::nullopt;
  std::optional<double> la = ParseLatitude(*lat);
  std::optional<double> lo = ParseLongitude(*lon);
  if (!la || !lo) return std::nullopt;
  return GeoPoint{*la, *lo};
}

// An absent attribute and an empty one read the same.
std::string Text(const XmlElement& e, std::string_view attribute) {
  const std::string* value = e.Find(attribute);
  return value ? *value : std::string();
}

// A value that is absent or not a number reads as NaN, which the picture
// leaves out like any other value that is not finite.
double Length(const XmlElement& e, std::string_view attribute) {
  const std::string* value = e.Find(attribute);
  std::optional<double> v = value ? ParseLength(*value) : std::nullopt;
  return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

// Unlike Length, this takes no unit suffix: "90M" reads as NaN.
double Number(const XmlElement& e, std::string_view attribute) {
  const std::string* value = e.Find(attribute);
  std::optional<double> v = value ? ParseNumber(*value) : std::nullopt;
  return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

// An index attribute; -1 when absent or not a whole number.
long Index(const XmlElement& e, std::string_view attribute) {
  const std::string* value = e.Find(attribute);
  if (!value || value->empty()) return -1;
  long index = -1;
  const char* end = value->data() + value->size();
  auto [ptr, ec] = std::from_chars(value->data(), end, index);
  // Negative numbers are refused as well, so that -1 has the single meaning of no index.
  if (ec != std::errc() || ptr != end || index < 0) return -1;
  return index;
}

}  // namespace

std::optional<double> ParseLatitude(std::string_view text) { return ParseAngle(text, 'N', 'S'); }

std::optional<double> ParseLongitude(std::string_view text) { return ParseAngle(text, 'E', 'W'); }

// The result is in metres, and a number without a suffix is taken as metres already. "10F" becomes
// 10 * kMetresPerFoot. A suffix alone leaves an empty text, which WholeNumber refuses.
std::optional<double> ParseLength(std::string_view text) {
  double factor = 1.0;
  if (!text.empty()) {
    switch (text.back()) {
      case 'M':
        text.remove_suffix(1);
        break;
      case 'F':
        factor = kMetresPerFoot;
        text.remove_suffix(1);
        break;
      case 'N':
        factor = kMetresPerNauticalMile;
        text.remove_suffix(1);
        break;
      default:
        break;
    }
  }
  std::optional<double> value = WholeNumber(text);
  if (!value) return std::nullopt;
  return *value * factor;
}

std::optional<double> ParseNumber(std::string_view text) { return WholeNumber(text); }

CAirportCollector::CAirportCollector(AirportFn onAirport) : onAirport_(std::move(onAirport)) {}

void CAirportCollector::Start(const XmlElement& e) {
  if (e.depth == 1) {
    // Whatever an airport without an end left behind is dropped before the next element of depth
    // 1.
    airport_.reset();
    inApron_ = false;
    if (e.name != "Airport" || e.selfClosing) return;
    airport_.emplace();
    airport_->ident = Text(e, "ident");
    airport_->name = Text(e, "name");
    airport_->origin = Position(e);
    airport_->altitude = Length(e, "alt");
    airport_->magvar = Number(e, "magvar");
    return;
  }
  // Parts below any other element of depth 1 are ignored.
  if (!airport_) return;
  AirportDrawing& a = *airport_;
  if (e.depth == 2) {
    if (e.name == "Runway") {
      a.runways.push_back(DrawnRunway{Position(e), Length(e, "length"), Length(e, "width"),
                                      Number(e, "heading"), Text(e, "number"),
                                      Text(e, "designator")});
    } else if (e.name == "Start") {
      a.starts.push_back(DrawnStart{Position(e), Number(e, "heading"), Text(e, "type"),
                                    Text(e, "number"), Text(e, "designator")});
    } else if (e.name == "Helipad") {
      a.helipads.push_back(DrawnHelipad{Position(e), Length(e, "length"), Length(e, "width"),
                                        Number(e, "heading"), Text(e, "type")});
    } else if (e.name == "TaxiwayPoint") {
      long index = Index(e, "index");
      // A point without an index is dropped, but one with an unreadable position still takes its
      // entry. A repeated index overwrites the earlier point.
      if (index >= 0) a.points[index] = Position(e);
    } else if (e.name == "TaxiwayParking") {
      // A parking without a usable index is kept, with -1.
      a.parkings.push_back(DrawnParking{Index(e, "index"), Position(e), Length(e, "radius"),
                                        Number(e, "heading"), Text(e, "name"), Text(e, "number"),
                                        Text(e, "type")});
    } else if (e.name == "TaxiwayPath") {
      a.paths.push_back(DrawnPath{Index(e, "start"), Index(e, "end"), Text(e, "type"),
                                  Length(e, "width"), Index(e, "name")});
    } else if (e.name == "TaxiName") {
      long index = Index(e, "index");
      if (index >= 0) a.taxiNames[index] = Text(e, "name");
    }
  } else if (e.depth == 3 && e.name == "Apron") {
    a.aprons.push_back(DrawnApron{Text(e, "surface"), {}});
    // A self-closing Apron has no vertices to wait for, so the flag stays down.
    inApron_ = !e.selfClosing;
  } else if (e.depth == 4 && inApron_ && e.name == "Vertex") {
    // The flag is raised only after an apron is added, so back() has an element. An unreadable
    // vertex is stored without a position rather than skipped.
    a.aprons.back().vertices.push_back(Position(e));
  }
}

// Must agree with the names and depths tested in Start: an element added there has to be added
// here too. Depth 3 looks at the name alone, not at the parent.
bool CAirportCollector::Reads(std::string_view name, int depth) {
  static constexpr std::string_view kParts[] = {
      "Runway", "Start", "Helipad", "TaxiwayPoint", "TaxiwayParking", "TaxiwayPath", "TaxiName"};
  switch (depth) {
    case 1:
      return name == "Airport";
    case 2:
      return std::find(std::begin(kParts), std::end(kParts), name) != std::end(kParts);
    case 3:
      return name == "Apron";
    case 4:
      return name == "Vertex";
    default:
      return false;
  }
}

void CAirportCollector::End(std::string_view name, int depth) {
  if (depth == 3 && name == "Apron") inApron_ = false;
  if (depth != 1 || !airport_) return;
  // The drawing is reset right after this call, so a reference to it must not be kept by the
  // callback.
  if (name == "Airport" && onAirport_) onAirport_(*airport_);
  airport_.reset();
  inApron_ = false;
}

}  // namespace morvane
