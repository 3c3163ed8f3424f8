#include "decode/coords.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "decode/fixed.h"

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
  // The common case, whole degrees and minutes of an ordinary position,
  // without the general formatter: letter, zero-padded degrees, blank, and
  // the minutes with five decimals (always wider than the field width 2).
  if (w >= 0 && w < 1000 && !std::signbit(m)) {
    char buf[32];
    buf[0] = letter;
    char* p = buf + 1;
    int digits = w >= 100 ? 3 : (w >= 10 ? 2 : 1);
    for (int k = digits; k < degreeDigits; ++k) *p++ = '0';
    std::to_chars(p, p + 3, w);
    p += digits;
    *p++ = ' ';
    size_t n = FixedDigits(m, 5, p);
    if (n != 0) return std::string(buf, static_cast<size_t>(p + n - buf));
  }
  // Whole degrees zero-padded to two or three digits, then the minutes;
  // their field width of 2 never pads, as the text of five decimals is
  // longer.
  std::string s(1, letter);
  if (degreeDigits == 2) {
    fmt::format_to(std::back_inserter(s), FMT_COMPILE("{:02} {}"), w, Fixed<5>(m));
  } else {
    fmt::format_to(std::back_inserter(s), FMT_COMPILE("{:03} {}"), w, Fixed<5>(m));
  }
  return s;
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
