/*
 * Checks the decoders that turn raw numbers and records into document text: base-38 identifiers
 * and regions, name sub-records, coordinates and value names. Inputs are built by hand as digits,
 * bytes or raw positions, and the expected text is written out beside them. Most cases sit at an
 * edge, such as zero, the end of a range, a wrong size field or a number outside a table. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/value_names.h"
#include "kit/bgl_builder.h"

namespace morvane {
namespace {

// Folds base-38 digits, highest first: {19, 24} gives 19 * 38 + 24 = 746. Six digits below 38
// still fit in 32 bits, since 38^6 is 3010936384.
uint32_t Digits(std::initializer_list<uint32_t> d) {
  uint32_t v = 0;
  for (uint32_t x : d) v = v * 38 + x;
  return v;
}

TEST(Ident, DecodesBase38) {
  // K=22 L=23 A=12 X=35
  uint32_t klax = Digits({22, 23, 12, 35});
  // The identifier starts at bit 5, so filling the low five bits must not change the text. The raw
  // form takes the same number unshifted.
  EXPECT_EQ(IdentToString(klax << 5), "KLAX");
  EXPECT_EQ(IdentToString((klax << 5) | 0x1F), "KLAX");
  EXPECT_EQ(IdentToStringRaw(klax), "KLAX");
  EXPECT_EQ(IdentToString(0), "");
  EXPECT_EQ(IdentToString(0x1F), "");
  // A middle digit of 0 keeps a blank inside: A, B, blank, C, D.
  EXPECT_EQ(IdentToStringRaw(Digits({12, 13, 0, 14, 15})), "AB CD");
  // Trailing blanks stay.
  EXPECT_EQ(IdentToStringRaw(Digits({12, 13, 0})), "AB ");
  // "_" and digits: _ is 1, '7' is 9.
  EXPECT_EQ(IdentToStringRaw(Digits({1, 9})), "_7");
  // Values of 38^5 and above lose their highest part.
  EXPECT_EQ(IdentToStringRaw(Digits({1, 12, 13, 14, 15, 16})), "ABCDE");
}

TEST(Ident, DecodesRegions) {
  // 0x7FF is 2047, in base 38 the digits 1, 15, 33. The text shows just the last two, D and V.
  EXPECT_EQ(RegionToString(0x7FF), "DV");
  EXPECT_EQ(RegionToString(0), "");
  EXPECT_EQ(RegionToString(0x10000), "");  // only the low 16 bits are used
  EXPECT_EQ(RegionToString(37), "Z");      // the leading blank is removed
  EXPECT_EQ(RegionToString(Digits({19, 24})), "HM");
}

TEST(Ident, ReadsNameSubrecords) {
  using kit::Blob;
  Blob empty = kit::Record(0x19, Blob());
  ByteView e(empty.bytes().data(), empty.size());
  EXPECT_EQ(NameFromRecord(e), "");

  Blob named = kit::NameRecord(0x19, "Main Street");
  EXPECT_EQ(NameFromRecord(ByteView(named.bytes().data(), named.size())), "Main Street");

  // No zero byte: the name ends at the sub-record's end, not after it.
  Blob unterminated = kit::Record(0x19, Blob().Str("ABC", false));
  // The view covers these bytes too, so the size field has to end the name.
  unterminated.Str("DEF");
  EXPECT_EQ(NameFromRecord(ByteView(unterminated.bytes().data(), unterminated.size())), "ABC");

  // A size field that lies is bounded by the view.
  Blob lying;
  // The size field claims 1000 bytes where the view holds 8: two of id, four of size and the two
  // letters.
  lying.U16(0x19).U32(1000).Str("XY", false);
  EXPECT_EQ(NameFromRecord(ByteView(lying.bytes().data(), lying.size())), "XY");

  // Longer than 51 characters: kept whole.
  std::string longName(80, 'n');
  Blob big = kit::NameRecord(0x19, longName);
  EXPECT_EQ(NameFromRecord(ByteView(big.bytes().data(), big.size())), longName);
}

TEST(Coords, FormatsDegreesAndMinutes) {
  // Minutes are rounded without a carry: 47.99999999 has 59.9999994 minutes, which print as
  // 60.00000 while the degrees stay 47.
  struct Case {
    bool lat;
    double d;
    const char* text;
  } cases[] = {
      {true, 47.5, "N47 30.00000"},        {true, 47.05, "N47 3.00000"},
      {true, 5.5, "N05 30.00000"},         {false, 7.25, "E007 15.00000"},
      {false, -122.5, "W122 30.00000"},    {true, 0.0, "N00 0.00000"},
      {true, 47.99999999, "N47 60.00000"}, {true, -33.25, "S33 15.00000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lat ? FormatLat(c.d) : FormatLon(c.d), c.text) << c.d;
  }
  // Raw latitude 0 is the north pole and grows southwards, with the equator at 1 << 28. Raw
  // longitude grows eastwards from W180.
  EXPECT_EQ(LatToString(0), "N90 0.00000");
  EXPECT_EQ(LatToString(1u << 29), "S90 0.00000");
  EXPECT_EQ(LonToString(0), "W180 0.00000");
  EXPECT_EQ(LonToString(3u << 28), "E180 0.00000");
  EXPECT_EQ(LatToString(1u << 28), "N00 0.00000");
}

TEST(Coords, MovesByMetres) {
  const float oneDegree = static_cast<float>(40007000.0 / 360.0);
  EXPECT_DOUBLE_EQ(LatWithBias(1u << 28, 0.0f), 0.0);
  EXPECT_NEAR(LatWithBias(1u << 28, oneDegree), 1.0, 1e-6);
  EXPECT_NEAR(LonWithBias(1u << 28, 3u << 27, oneDegree), 1.0, 1e-6);
  // Raw latitude counts down from 90, so 30 degrees of steps is 60 north. The cosine there is 0.5,
  // so the same metres span two degrees of longitude.
  uint32_t sixtyNorth = static_cast<uint32_t>(30.0 / kLatStep);
  EXPECT_NEAR(LonWithBias(sixtyNorth, 3u << 27, oneDegree), 2.0, 1e-6);
  EXPECT_EQ(FormatLat(std::nan("")).substr(0, 1), "N");  // no undefined conversion
}

TEST(ValueNames, FollowTheirTables) {
  EXPECT_EQ(SurfaceName(0), "CONCRETE");
  EXPECT_EQ(SurfaceName(3), "");
  EXPECT_EQ(SurfaceName(15), "OIL_TREATED");
  EXPECT_EQ(SurfaceName(23), "TARMAC");
  EXPECT_EQ(SurfaceName(24), "UNKNOWN");
  EXPECT_EQ(DesignatorName(3), "CENTER");
  EXPECT_EQ(DesignatorName(5), "0x5");
  EXPECT_EQ(DesignatorName(15), "0xf");
  EXPECT_EQ(DesignatorName(255), "0xff");
  EXPECT_EQ(RunwayNumberName(0), "0");
  EXPECT_EQ(RunwayNumberName(9), "9");
  EXPECT_EQ(RunwayNumberName(36), "36");
  EXPECT_EQ(RunwayNumberName(37), "NORTH");
  EXPECT_EQ(RunwayNumberName(44), "NORTHWEST");
  EXPECT_EQ(RunwayNumberName(45), "0x2d");
  EXPECT_EQ(FuelTypeNames[0], "73");
  EXPECT_EQ(FuelTypeNames[12], "JET5");
}

TEST(ValueNames, VorTypeHasNoNameOutsideItsFourClasses) {
  EXPECT_EQ(VorTypeName(1), "TERMINAL");
  EXPECT_EQ(VorTypeName(2), "LOW");
  EXPECT_EQ(VorTypeName(3), "HIGH");
  EXPECT_EQ(VorTypeName(5), "VOT");
  EXPECT_EQ(VorTypeName(0), std::nullopt);
  EXPECT_EQ(VorTypeName(4), std::nullopt);
  EXPECT_EQ(VorTypeName(6), std::nullopt);
}

}  // namespace
}  // namespace morvane
