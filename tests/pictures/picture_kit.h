// Helpers of the picture tests: a hand-built airport laid out in metres
// around its reference point, and the shapes of an SVG text read back.
#pragma once

#include <string>
#include <vector>

#include "kit/airport_kit.h"
#include "markup/document_reader.h"
#include "pictures/airport_pictures.h"

namespace morvane::picture_test {

inline constexpr double kOriginLat = 47.5;
inline constexpr double kOriginLon = -122.25;

// Raw latitude and longitude of the point `east` and `south` metres from
// the reference point.
uint32_t RawLatAt(double south);
uint32_t RawLonAt(double east);

// The test airport KPIC: two crossing runways, a square taxiway ring with
// four parking spots inside it joined to its corners, a runway path, an
// apron under the ring, a helipad and two starts.
kit::AirportSpec TestAirport();
// A file of these airports, with these names in the name list (the kit's
// default name where none is given).
std::vector<uint8_t> FileOf(const std::vector<kit::AirportSpec>& airports,
                            const std::vector<std::string>& names = {});

// Every element of an XML text, in document order.
std::vector<XmlElement> Elements(const std::string& xml);
// The elements whose class attribute is exactly `cls`.
std::vector<XmlElement> OfClass(const std::vector<XmlElement>& elements, const std::string& cls);
// The numbers of a polygon's points attribute, as x, y pairs.
std::vector<std::pair<double, double>> PolygonPoints(const XmlElement& polygon);
double NumberAttribute(const XmlElement& e, const std::string& name);

// The pictures of a decompiled document, in the order their airports end.
std::vector<AirportPicture> PicturesOf(const std::string& document,
                                       const std::string& stem = "kit");

}  // namespace morvane::picture_test
