// What a picture of one airport is drawn from: the parts of its `Airport`
// element in the document, gathered while the document is read.
//
// Values stay as the document's text gives them (parsed to numbers, with
// a flag where the text was not a number): deciding what can be drawn is
// the picture's business.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markup/document_reader.h"

namespace morvane {

// A position in degrees, north and east positive; nullopt where the text
// was not one.
struct GeoPoint {
  double lat = 0.0;
  double lon = 0.0;
};

struct DrawnRunway {
  std::optional<GeoPoint> centre;
  double length = 0.0, width = 0.0, heading = 0.0;  // metres, degrees true
  std::string number, designator;                   // as written: "16", "LEFT"
};

struct DrawnStart {
  std::optional<GeoPoint> position;
  double heading = 0.0;
  std::string type, number, designator;
};

struct DrawnHelipad {
  std::optional<GeoPoint> position;
  double length = 0.0, width = 0.0, heading = 0.0;
  std::string type;
};

struct DrawnParking {
  long index = 0;
  std::optional<GeoPoint> position;
  double radius = 0.0, heading = 0.0;
  std::string name, number, type;
};

struct DrawnPath {
  long start = 0, end = 0;
  std::string type;  // "TAXI", "RUNWAY", "PARKING", ...
  double width = 0.0;
  long name = -1;  // the index into the airport's taxiway names; -1: none
};

struct DrawnApron {
  std::string surface;
  // Every vertex; nullopt for one whose text was not a position.
  std::vector<std::optional<GeoPoint>> vertices;
};

struct AirportDrawing {
  std::string ident, name;
  std::optional<GeoPoint> origin;  // the airport's reference point
  // Elevation in metres and magnetic variation in degrees (west
  // positive); NaN where the text was not a number.
  double altitude = 0.0, magvar = 0.0;
  std::vector<DrawnRunway> runways;
  std::vector<DrawnStart> starts;
  std::vector<DrawnHelipad> helipads;
  // Taxiway points by index; a later point of the same index replaces one
  // before it, as a later point list of the airport does.
  std::unordered_map<long, std::optional<GeoPoint>> points;
  std::vector<DrawnParking> parkings;
  std::vector<DrawnPath> paths;
  std::vector<DrawnApron> aprons;
  // The taxiway names by index; a later name of the same index replaces
  // one before it.
  std::unordered_map<long, std::string> taxiNames;
};

// The document's text forms, read back. Each returns nullopt when the
// text is not of its form.
// "N47 30.00000" (N/S) or "W122 15.00000" (E/W), in degrees.
std::optional<double> ParseLatitude(std::string_view text);
std::optional<double> ParseLongitude(std::string_view text);
// A length in metres: "1000.00M", a number with F (feet) or N (nautical
// miles), or a bare number taken as metres. "nan" and "inf" parse (as
// values that are not finite).
std::optional<double> ParseLength(std::string_view text);
// A plain number, such as a heading.
std::optional<double> ParseNumber(std::string_view text);

// Gathers each `Airport` element of a document from the reader's events
// and hands it over when the element ends. It holds one airport at a time.
class CAirportCollector {
 public:
  using AirportFn = std::function<void(AirportDrawing&)>;
  explicit CAirportCollector(AirportFn onAirport);

  void Start(const XmlElement& element);
  void End(std::string_view name, int depth);
  // Whether Start takes attributes of an element of that name and depth:
  // the others can be passed to it without theirs.
  static bool Reads(std::string_view name, int depth);

 private:
  AirportFn onAirport_;
  std::optional<AirportDrawing> airport_;
  bool inApron_ = false;
};

}  // namespace morvane
