#include "decode/fixed.h"

#include <charconv>
#include <system_error>

namespace morvane {

namespace fixed_detail {

namespace {

__extension__ typedef unsigned __int128 Uint128;

}  // namespace

// The value is m / 2^shift with a 53-bit m, so m * 10^precision fits in 128
// bits and the rounding, to the nearest and ties to even as printf rounds
// the exact binary value, is done on integers.
uint64_t ScaledExactly(double value, int precision) {
  uint64_t bits = std::bit_cast<uint64_t>(value) & ~(uint64_t{1} << 63);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0) {
    exponent = 1;
  } else {
    mantissa |= uint64_t{1} << 52;
  }
  int shift = 1075 - exponent;  // the value is mantissa / 2^shift
  Uint128 scaled = static_cast<Uint128>(mantissa) * kPow10[precision];
  if (shift <= 0) return static_cast<uint64_t>(scaled << -shift);
  if (shift >= 128) return 0;  // far below half a unit of the last decimal
  Uint128 one = static_cast<Uint128>(1) << shift;
  uint64_t q = static_cast<uint64_t>(scaled >> shift);
  Uint128 rest = scaled & (one - 1);
  Uint128 half = one >> 1;
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  return q;
}

// std::to_chars in fixed notation rounds the exact value as printf does.
char* GeneralFixedInto(char* out, double value, int precision) {
  if (std::signbit(value)) *out++ = '-';
  double magnitude = std::fabs(value);
  if (std::isnan(magnitude)) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (std::isinf(magnitude)) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  auto result =
      std::to_chars(out, out + 320 + precision, magnitude, std::chars_format::fixed, precision);
  return result.ec == std::errc() ? result.ptr : out;
}

}  // namespace fixed_detail

namespace {

using ScaledWriter = char* (*)(double, char*);
constexpr ScaledWriter kDigitWriters[] = {
    FixedDigitsInto<0>, FixedDigitsInto<1>, FixedDigitsInto<2>, FixedDigitsInto<3>,
    FixedDigitsInto<4>, FixedDigitsInto<5>, FixedDigitsInto<6>, FixedDigitsInto<7>,
    FixedDigitsInto<8>, FixedDigitsInto<9>};

}  // namespace

size_t FixedDigits(double value, int precision, char* buf) {
  if (precision < 0 || precision > 9 || !(value >= 0.0 && value < 1e9)) return 0;
  return static_cast<size_t>(kDigitWriters[precision](value, buf) - buf);
}

}  // namespace morvane
