// Raw positions and their text form "N47 30.00000" / "E007 15.00000".
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

inline constexpr double kLatStep = 180.0 / 536870912.0;          // 180 / 2^29
inline constexpr double kLonStep = 360.0 / (3.0 * 268435456.0);  // 360 / (3 * 2^28)
inline constexpr double kDegreesPerMetre = 360.0 / 40007000.0;
inline constexpr double kRadiansPerDegree = 3.1415926535 / 180.0;

double RawLatToDegrees(uint32_t raw);
double RawLonToDegrees(uint32_t raw);

std::string FormatLat(double degrees);
std::string FormatLon(double degrees);
std::string LatToString(uint32_t raw);
std::string LonToString(uint32_t raw);

// A stored position moved by an offset in metres to the north or east.
double LatWithBias(uint32_t rawLat, float metresNorth);
double LonWithBias(uint32_t rawLat, uint32_t rawLon, float metresEast);

}  // namespace morvane
