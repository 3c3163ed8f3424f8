#include "decode/coords.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cmath>

namespace morvane {

namespace {

// Truncation toward zero as the x86 conversion does it: values outside the
// range of int (and NaN) give INT_MIN instead of undefined behaviour.
int TruncateToInt(double a) {
  if (!(a > -2147483649.0 && a < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(a);
}

std::string FormatDegrees(double d, char negative, char positive, int degreeDigits) {
  char letter = positive;
  double a = d;
  if (d < 0.0) {
    letter = negative;
    a = -d;
  }
  int w = TruncateToInt(a);
  double m = (a - w) * 60.0;
  // The letter, the whole degrees zero-padded to two or three digits, a
  // blank and the minutes with five decimals (always wider than a field of
  // two, so never padded).
  if (degreeDigits == 2) return fmt::format(FMT_COMPILE("{}{:02} {:.5f}"), letter, w, m);
  return fmt::format(FMT_COMPILE("{}{:03} {:.5f}"), letter, w, m);
}

}  // namespace

double RawLatToDegrees(uint32_t raw) { return 90.0 - static_cast<double>(raw) * kLatStep; }
double RawLonToDegrees(uint32_t raw) { return static_cast<double>(raw) * kLonStep - 180.0; }

std::string FormatLat(double d) { return FormatDegrees(d, 'S', 'N', 2); }
std::string FormatLon(double d) { return FormatDegrees(d, 'W', 'E', 3); }
std::string LatToString(uint32_t raw) { return FormatLat(RawLatToDegrees(raw)); }
std::string LonToString(uint32_t raw) { return FormatLon(RawLonToDegrees(raw)); }

double LatWithBias(uint32_t rawLat, float metresNorth) {
  return RawLatToDegrees(rawLat) + static_cast<double>(metresNorth) * kDegreesPerMetre;
}

double LonWithBias(uint32_t rawLat, uint32_t rawLon, float metresEast) {
  double lat = RawLatToDegrees(rawLat);
  return RawLonToDegrees(rawLon) +
         static_cast<double>(metresEast) * kDegreesPerMetre / std::cos(lat * kRadiansPerDegree);
}

}  // namespace morvane
