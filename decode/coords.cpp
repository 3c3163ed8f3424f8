#include "decode/coords.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cmath>

#include "decode/digits.h"
#include "decode/fixed.h"

namespace morvane {

namespace {

// Truncation toward zero as the x86 conversion does it: values outside the
// range of int (and NaN) give INT_MIN instead of undefined behaviour.
int TruncateToInt(double a) {
  if (!(a > -2147483649.0 && a < 2147483648.0)) return INT32_MIN;
  return static_cast<int>(a);
}

// The text of `d` degrees with `DegreeDigits` digits of whole degrees at
// least.
template <int DegreeDigits>
char* DegreesInto(char* out, double d, char negative, char positive) {
  char letter = positive;
  double a = d;
  if (d < 0.0) {
    letter = negative;
    a = -d;
  }
  int w = TruncateToInt(a);
  double m = (a - w) * 60.0;
  *out++ = letter;
  // The common case, whole degrees and minutes of an ordinary position,
  // digit by digit: zero-padded degrees, blank, and the minutes with five
  // decimals (always wider than their field width 2).
  if (w >= 0 && w < 1000 && m >= 0.0 && m < 1e9 && !std::signbit(m)) {
    const uint32_t degrees = static_cast<uint32_t>(w);
    if (DegreeDigits == 2 && degrees < 100) {
      WriteDigits<2>(out, degrees);
      out += 2;
    } else {
      WriteDigits<3>(out, degrees);
      out += 3;
    }
    *out++ = ' ';
    return FixedDigitsInto<5>(m, out);
  }
  // Whole degrees zero-padded to two or three digits, then the minutes;
  // their field width of 2 never pads, as the text of five decimals is
  // longer.
  if constexpr (DegreeDigits == 2) {
    return fmt::format_to(out, FMT_COMPILE("{:02} {}"), w, Fixed<5>(m));
  } else {
    return fmt::format_to(out, FMT_COMPILE("{:03} {}"), w, Fixed<5>(m));
  }
}

template <class Position>
std::string PositionText(const Position& position) {
  char buf[kMostPositionBytes];
  return std::string(buf, position.Into(buf));
}

}  // namespace

double RawLatToDegrees(uint32_t raw) { return 90.0 - static_cast<double>(raw) * kLatStep; }
double RawLonToDegrees(uint32_t raw) { return static_cast<double>(raw) * kLonStep - 180.0; }

char* Latitude::Into(char* out) const { return DegreesInto<2>(out, degrees, 'S', 'N'); }
char* Longitude::Into(char* out) const { return DegreesInto<3>(out, degrees, 'W', 'E'); }

std::string FormatLat(double d) { return PositionText(Latitude{d}); }
std::string FormatLon(double d) { return PositionText(Longitude{d}); }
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
