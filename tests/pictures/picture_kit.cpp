/*
 * Builds small airport files from positions in metres and reads the drawn SVG back as plain
 * values. TestAirport places its parts through RawLatAt and RawLonAt, and FileOf packs such
 * airports with a matching name list into file bytes. After a test has turned those bytes into a
 * document, PicturesOf collects its pictures. Elements, OfClass, PolygonPoints and NumberAttribute
 * then take an SVG text apart, each working on what the one before returns.
 */
#include "pictures/picture_kit.h"

#include <cmath>
#include <cstdlib>

#include "decode/coords.h"
#include "kit/runway_kit.h"
#include "kit/taxiway_kit.h"

namespace morvane::picture_test {

using kit::ApronVertexSpec;
using kit::Blob;

// South is positive, so it is subtracted: latitude falls as the distance grows, and a negative
// value lies north of the origin.
uint32_t RawLatAt(double south) { return kit::RawLat(kOriginLat - south * kDegreesPerMetre); }

uint32_t RawLonAt(double east) {
  // A degree of longitude shrinks with the cosine of the latitude, about 0.676 at 47.5, so a metre
  // east takes about 1.48 times the degrees of a metre south. The origin's latitude serves for
  // every point, which keeps equal `east` values on one raw longitude.
  return kit::RawLon(kOriginLon +
                     east * kDegreesPerMetre / std::cos(kOriginLat * kRadiansPerDegree));
}

namespace {

kit::RunwaySpec Runway(uint8_t number, uint8_t designator, double east, double south, float length,
                       float width, float heading) {
  kit::RunwaySpec r;
  r.number = number;
  r.designator = designator;
  r.rawLat = RawLatAt(south);
  r.rawLon = RawLonAt(east);
  r.length = length;
  r.width = width;
  r.heading = heading;
  return r;
}

Blob Point(double east, double south) {
  return kit::TaxiwayPoint(1, 0, RawLatAt(south), RawLonAt(east));
}

}  // namespace

kit::AirportSpec TestAirport() {
  kit::AirportSpec airport;
  airport.ident = "KPIC";
  airport.rawLat = kit::RawLat(kOriginLat);
  airport.rawLon = kit::RawLon(kOriginLon);

  // Points 0 to 3: the ring's corners; 4 and 5 on runway 9L.
  Blob points = kit::TaxiwayList(0x1A, 6,
                                 Blob()
                                     .Append(Point(-100, 300))
                                     .Append(Point(100, 300))
                                     .Append(Point(100, 500))
                                     .Append(Point(-100, 500))
                                     .Append(Point(-100, 0))
                                     .Append(Point(100, 0)));
  // Spots 0 to 3 inside the ring: GATE_A 1 to 4, 15 m radius.
  Blob spots;
  // Each pair is east, then south, the reverse of the latitude-first order in which the loop
  // passes them on.
  const double spotAt[4][2] = {{0, 350}, {50, 400}, {0, 450}, {-50, 400}};
  for (uint32_t k = 0; k < 4; ++k) {
    // Shifts bind before the ors, so k = 0 gives 0x180C and k = 3 gives 0x480C: the spot's number
    // starts at bit 12.
    spots.Append(kit::TaxiwayParking(12 | 8u << 8 | (k + 1) << 12, 15.0f, 0.0f,
                                     RawLatAt(spotAt[k][1]), RawLonAt(spotAt[k][0])));
  }
  Blob parkings = kit::TaxiwayList(0x1B, 4, spots);
  // The first two values are indexes into the lists above, so reordering points or spots rewires
  // the network. In the rows whose third value is 3, the second index counts spots instead of
  // points: {1, 1, 3, ...} joins corner 1 to spot 1.
  std::vector<kit::TaxiwayPathSpec> paths = {
      {0, 1, 1, 0, 0, 4, 20.0f, 0},
      {1, 2, 1, 0, 0, 4, 20.0f, 0},
      {2, 3, 1, 0, 0, 4, 20.0f, 0},
      {3, 0, 1, 0, 0, 4, 20.0f, 0},
      {0, 4, 1, 1, 0, 4, 20.0f, 0},             // the ring to the runway
      {4, 5 | 1u << 12, 2, 9, 0, 4, 45.0f, 0},  // along runway 9L
      {0, 0, 3, 0, 0, 4, 10.0f, 0},
      {1, 1, 3, 0, 0, 4, 10.0f, 0},  // corners to spots
      {2, 2, 3, 0, 0, 4, 10.0f, 0},
      {3, 3, 3, 0, 0, 4, 10.0f, 0},
  };
  // Corners follow one another round the square; swapping two neighbours would make the outline
  // cross itself. It reaches 50 m beyond the ring on each side.
  const std::vector<ApronVertexSpec> apron = {{RawLatAt(250), RawLonAt(-150)},
                                              {RawLatAt(250), RawLonAt(150)},
                                              {RawLatAt(550), RawLonAt(150)},
                                              {RawLatAt(550), RawLonAt(-150)}};

  airport.subrecords.Append(kit::RunwayRecord(Runway(9, 1, 0, 0, 2000.0f, 45.0f, 90.0f)))
      .Append(kit::RunwayRecord(Runway(3, 0, 100, -300, 1600.0f, 30.0f, 30.0f)))
      .Append(kit::StartRecord(9, 0x11, RawLatAt(0), RawLonAt(-950), 0, 90.0f))
      .Append(kit::StartRecord(27, 0x12, RawLatAt(0), RawLonAt(950), 0, 270.0f))
      .Append(points)
      .Append(parkings)
      .Append(kit::TaxiwayPaths(paths))
      .Append(kit::TaxiNames({"A", "B"}))
      .Append(kit::ApronOutline(apron))
      .Append(kit::Apron(4, 0x03))
      .Append(kit::HelipadRecord(0, 0x01, RawLatAt(400), RawLonAt(300), 0, 20.0f, 20.0f, 0.0f));

  return airport;
}

std::vector<uint8_t> FileOf(const std::vector<kit::AirportSpec>& airports,
                            const std::vector<std::string>& names) {
  std::vector<kit::NameListSpec> list;
  Blob records;
  for (size_t k = 0; k < airports.size(); ++k) {
    kit::NameListSpec entry{airports[k].ident};
    // Names pair with airports by position: airports past the end of `names` keep the default, and
    // surplus names are ignored.
    if (k < names.size()) entry.name = names[k];
    list.push_back(entry);
    records.Append(kit::AirportRecord(airports[k]));
  }
  kit::BglFile file;
  file.Section(39, {{0, 1, kit::NameListRecord(list)}});
  file.Section(3, {{0, static_cast<uint32_t>(airports.size()), records}});
  return file.Build();
}

std::vector<XmlElement> Elements(const std::string& xml) {
  std::vector<XmlElement> elements;
  CDocumentReader reader([&](const XmlElement& e) { elements.push_back(e); }, nullptr);
  reader.Feed(xml);
  reader.Finish();
  return elements;
}

std::vector<XmlElement> OfClass(const std::vector<XmlElement>& elements, const std::string& cls) {
  std::vector<XmlElement> found;
  for (const XmlElement& e : elements) {
    const std::string* c = e.Find("class");
    if (c && *c == cls) found.push_back(e);
  }
  return found;
}

std::vector<std::pair<double, double>> PolygonPoints(const XmlElement& polygon) {
  std::vector<std::pair<double, double>> points;
  const std::string* text = polygon.Find("points");
  if (!text) return points;
  const char* at = text->c_str();
  while (*at) {
    char* end = nullptr;
    double x = std::strtod(at, &end);
    // Stops at the first text that is not a number followed by a comma, keeping the pairs already
    // read. For "1,2 3,4" the first round stores (1, 2) and moves on to the 3.
    if (end == at || *end != ',') break;
    double y = std::strtod(end + 1, &end);
    points.emplace_back(x, y);
    at = end;
    while (*at == ' ') ++at;
  }
  return points;
}

// A missing attribute gives NaN, which equals nothing, so an equality check on it fails instead of
// passing on a made-up zero.
double NumberAttribute(const XmlElement& e, const std::string& name) {
  const std::string* text = e.Find(name);
  return text ? std::strtod(text->c_str(), nullptr) : NAN;
}

std::vector<AirportPicture> PicturesOf(const std::string& document, const std::string& stem) {
  std::vector<AirportPicture> pictures;
  CAirportPictures follower(stem, [&](const AirportPicture& p) { pictures.push_back(p); });
  follower.Feed(document);
  follower.Finish();
  return pictures;
}

}  // namespace morvane::picture_test
