// Raw positions and their text form "N47 30.00000" / "E007 15.00000".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

inline constexpr double kLatStep = 180.0 / 536870912.0;          // 180 / 2^29
inline constexpr double kLonStep = 360.0 / (3.0 * 268435456.0);  // 360 / (3 * 2^28)
inline constexpr double kDegreesPerMetre = 360.0 / 40007000.0;
inline constexpr double kRadiansPerDegree = 3.1415926535 / 180.0;

double RawLatToDegrees(uint32_t raw);
double RawLonToDegrees(uint32_t raw);

// The most a position's text can take: the letter, the whole degrees of a
// value beyond the range of int ("-2147483648"), the blank and minutes
// written in full (a double has up to 309 whole digits).
inline constexpr size_t kMostPositionBytes = 1 + 11 + 1 + 325;

// A latitude in degrees as the document writes it: hemisphere letter,
// whole degrees with two digits at least, blank, minutes with five
// decimals. A value for a row of the document (`LatAt(raw)`).
struct Latitude {
  double degrees;
  size_t MostBytes() const { return kMostPositionBytes; }
  // Writes the text to `out` (room for MostBytes()); returns the end.
  char* Into(char* out) const;
};

// A longitude, the same with three digits of whole degrees at least.
struct Longitude {
  double degrees;
  size_t MostBytes() const { return kMostPositionBytes; }
  char* Into(char* out) const;
};

inline Latitude LatAt(uint32_t raw) { return Latitude{RawLatToDegrees(raw)}; }
inline Longitude LonAt(uint32_t raw) { return Longitude{RawLonToDegrees(raw)}; }

std::string FormatLat(double degrees);
std::string FormatLon(double degrees);
std::string LatToString(uint32_t raw);
std::string LonToString(uint32_t raw);

// A stored position moved by an offset in metres to the north or east.
double LatWithBias(uint32_t rawLat, float metresNorth);
double LonWithBias(uint32_t rawLat, uint32_t rawLon, float metresEast);

}  // namespace morvane
