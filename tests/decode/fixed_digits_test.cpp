// The integer rounding of fixed-notation numbers, and the coordinate text
// built on it, against the C library's printf over many values: exact
// ties, values a hair beside a tie, widened floats and random positions.
#include <fmt/compile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "decode/coords.h"
#include "decode/fixed.h"

namespace morvane {
namespace {

std::string Printf(const char* fmt, double v) {
#ifdef _WIN32
  // The MinGW printf drops the sign of a NaN, which glibc's keeps.
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
#endif
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

const char* const kFormats[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f",
                                "%.5f", "%.6f", "%.7f", "%.8f", "%.9f"};

template <int P>
std::string FixedText(double v) {
  return fmt::format(FMT_COMPILE("{}"), Fixed<P>(v));
}

// The text of Fixed<P> for the precision P of kFormats[P].
using FixedTextFn = std::string (*)(double);
constexpr FixedTextFn kFixedTexts[] = {FixedText<0>, FixedText<1>, FixedText<2>, FixedText<3>,
                                       FixedText<4>, FixedText<5>, FixedText<6>, FixedText<7>,
                                       FixedText<8>, FixedText<9>};

void ExpectAllPrecisions(double v) {
  for (int p = 0; p <= 9; ++p) {
    const char* fmt = kFormats[p];
    ASSERT_EQ(kFixedTexts[p](v), Printf(fmt, v)) << fmt << " " << v;
    ASSERT_EQ(kFixedTexts[p](-v), Printf(fmt, -v)) << fmt << " " << -v;
  }
}

TEST(FixedDigits, RoundsTiesAndNearTiesAsPrintf) {
  // Exact binary ties at every precision, and their neighbours.
  for (int scale = 1; scale <= 12; ++scale) {
    double unit = std::ldexp(1.0, -scale);
    for (int k = 0; k < 400; ++k) {
      double v = k * unit + unit / 2;
      ExpectAllPrecisions(v);
      ExpectAllPrecisions(std::nextafter(v, 0.0));
      ExpectAllPrecisions(std::nextafter(v, 1e9));
    }
  }
  for (double v : {0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 1e-300, 4.9e-324, 999999999.99999994,
                   999999999.5, 1e9, 59.999995, 59.9999949999, 0.0000000005}) {
    ExpectAllPrecisions(v);
  }
}

// (k + 0.5) / 10^p is stored a hair above or below the decimal half, and
// its product with 10^p in double arithmetic may round onto the half
// itself: the digits must still follow the stored value.
TEST(FixedDigits, DecimalHalvesThatAreNotBinaryTiesFollowTheStoredValue) {
  for (int p = 1; p <= 9; ++p) {
    for (int k = 0; k < 1000; ++k) {
      double v = (k + 0.5) / std::pow(10.0, p);
      ExpectAllPrecisions(v);
      ExpectAllPrecisions(v * 1e6 + 0.5);
    }
  }
  for (double v : {0.145, 1.005, 2.675, 1.0000005, 59.999995, 0.0000000015}) ExpectAllPrecisions(v);
}

TEST(FixedDigits, MatchesPrintfOnRandomDoublesAndWidenedFloats) {
  std::mt19937_64 rng(20061230);
  std::uniform_real_distribution<double> exponent(-40.0, 31.0);
  for (int i = 0; i < 20000; ++i) {
    ExpectAllPrecisions(std::exp2(exponent(rng)));
    uint32_t floatBits = static_cast<uint32_t>(rng()) & 0x7FFFFFFFu;
    float f;
    std::memcpy(&f, &floatBits, sizeof f);
    if (std::isfinite(f)) ExpectAllPrecisions(static_cast<double>(f));
  }
}

TEST(FixedDigits, LeavesOutOfRangeValuesToTheGeneralFormatter) {
  char buf[32];
  EXPECT_EQ(FixedDigits(1e9, 2, buf), 0u);
  EXPECT_EQ(FixedDigits(-1.0, 2, buf), 0u);
  EXPECT_EQ(FixedDigits(std::nan(""), 2, buf), 0u);
  EXPECT_EQ(FixedDigits(1.0, 10, buf), 0u);
  EXPECT_EQ(FixedDigits(1.0, -1, buf), 0u);
  ASSERT_EQ(FixedDigits(12.345, 2, buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "12.35");  // 12.345 is stored a little above
  for (double v : {1e9, 1e15, 1e300}) ExpectAllPrecisions(v);
}

// Infinities, NaNs of either sign and the largest doubles, as printf
// writes them, within the room a row keeps for them.
TEST(FixedDigits, WritesInfinitiesNaNsAndTheLargestValuesAsPrintf) {
  const double largest = std::numeric_limits<double>::max();
  for (double v : {std::numeric_limits<double>::infinity(), std::nan(""), largest, 0.0,
                   std::numeric_limits<double>::denorm_min()}) {
    ExpectAllPrecisions(v);
  }
  EXPECT_EQ(kFixedTexts[2](-std::nan("")), "-nan");
  EXPECT_LE(kFixedTexts[9](-largest).size(), Fixed<9>(-largest).MostBytes());
  EXPECT_LE(kFixedTexts[0](-999999999.4).size(), Fixed<0>(-999999999.4).MostBytes());
  EXPECT_LE(kFixedTexts[9](-999999999.4).size(), Fixed<9>(-999999999.4).MostBytes());
}

// The position text by its definition: letter, whole degrees, minutes.
std::string ReferenceDegrees(double d, const char* positive, const char* negative) {
  const char* fmt = d < 0.0 ? negative : positive;
  double a = d < 0.0 ? -d : d;
  int w = static_cast<int>(a);
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, w, (a - w) * 60.0);
  return buf;
}

TEST(CoordinateText, MatchesPrintfOverRandomRawPositions) {
  std::mt19937 rng(47);
  for (int i = 0; i < 200000; ++i) {
    uint32_t lat = rng() % (1u << 29);
    uint32_t lon = rng() % (3u << 28);
    ASSERT_EQ(LatToString(lat),
              ReferenceDegrees(RawLatToDegrees(lat), "N%02d %02.5f", "S%02d %02.5f"))
        << lat;
    ASSERT_EQ(LonToString(lon),
              ReferenceDegrees(RawLonToDegrees(lon), "E%03d %02.5f", "W%03d %02.5f"))
        << lon;
  }
  // Negative zero minutes and degrees beyond the poles keep printf's form.
  EXPECT_EQ(FormatLat(-0.0), ReferenceDegrees(-0.0, "N%02d %02.5f", "S%02d %02.5f"));
  EXPECT_EQ(FormatLon(-200.25), "W200 15.00000");
  EXPECT_EQ(LatToString(0xFFFFFFFFu),
            ReferenceDegrees(RawLatToDegrees(0xFFFFFFFFu), "N%02d %02.5f", "S%02d %02.5f"));
}

}  // namespace
}  // namespace morvane
