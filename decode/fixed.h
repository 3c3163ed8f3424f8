// Fixed-notation numbers, digit for digit as the C library's printf writes
// "%.<N>f": `Fixed<2>(v)` in a row of the document gives the text of
// printf("%.2f", v), ties rounded to even on the exact binary value,
// negative zero as "-0.00", infinities and NaNs as "inf", "-inf", "nan" and
// "-nan".
#pragma once

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "decode/digits.h"

namespace morvane {

namespace fixed_detail {

// The whole and fraction digits of q / 10^P, for a q of at most 10^(P+9);
// the divisor is a constant, so the division is a multiplication.
template <int P>
char* WriteScaled(char* p, uint64_t q) {
  constexpr uint64_t kScale = kPow10[P];
  if constexpr (P > 0) {
    // Most numbers of the document: in 32-bit arithmetic.
    if (q <= UINT32_MAX) {
      uint32_t q32 = static_cast<uint32_t>(q);
      p = WriteWhole(p, q32 / static_cast<uint32_t>(kScale));
      *p++ = '.';
      WriteDigits<P>(p, q32 % static_cast<uint32_t>(kScale));
      return p + P;
    }
  }
  // q is at most 10^(P+9), so the whole part is at most 10^9.
  p = WriteWhole(p, static_cast<uint32_t>(q / kScale));
  if constexpr (P > 0) {
    *p++ = '.';
    WriteDigits<P>(p, static_cast<uint32_t>(q % kScale));
    p += P;
  }
  return p;
}

// The value times 10^precision rounded on integers, for the products that
// double arithmetic leaves undecided.
uint64_t ScaledExactly(double value, int precision);

// printf's text of a value that FixedInto leaves to the general way:
// infinities, NaNs and magnitudes of 1e9 and more.
char* GeneralFixedInto(char* out, double value, int precision);

}  // namespace fixed_detail

// The text of "%.<P>f" for a finite `value` with 0 <= value < 1e9, written
// to `buf` (room for 11 + P characters); returns the end.
//
// The product in double arithmetic is the exact one rounded, and rounding
// keeps order: below 2^52, where k + 0.5 is a double, a product with a
// fraction under one half comes from an exact value under k + 0.5 (and above
// k - 0.5), one over one half from an exact value over it. Only a product
// of exactly k + 0.5 leaves the side open, and takes the exact way.
template <int P>
char* FixedDigitsInto(double value, char* buf) {
  static_assert(P >= 0 && P <= 9, "a precision of 0 to 9 decimals");
  // Below 1e9 * 10^9 the product fits a signed 64-bit number, whose
  // conversions are single instructions.
  double product = value * static_cast<double>(kPow10[P]);
  uint64_t q;
  int64_t whole = static_cast<int64_t>(product);
  double fraction = product - static_cast<double>(whole);
  if (product < 0x1p52 && fraction != 0.5) {
    q = static_cast<uint64_t>(fraction < 0.5 ? whole : whole + 1);
  } else {
    q = fixed_detail::ScaledExactly(value, P);
  }
  return fixed_detail::WriteScaled<P>(buf, q);
}

// The text of "%.<precision>f" for a finite, non-negative `value` below 1e9
// and a precision of at most 9, written to `buf` (room for 20 characters).
// Returns its length, or 0 when the value or precision is outside that
// range.
size_t FixedDigits(double value, int precision, char* buf);

// A number written as printf writes it with "%.<P>f".
template <int P>
struct Fixed {
  static_assert(P >= 0 && P <= 9, "a precision of 0 to 9 decimals");
  constexpr explicit Fixed(double v) : value(v) {}

  // A sign, nine whole digits, the point and the decimals; the general way
  // (1.8e308 has 309 whole digits) takes more.
  static constexpr size_t kMostOrdinaryBytes = 11 + P;
  static constexpr size_t kMostBytes = 320 + P;
  size_t MostBytes() const { return std::fabs(value) < 1e9 ? kMostOrdinaryBytes : kMostBytes; }

  // Writes the text to `out`, which has room for MostBytes(); returns the end.
  char* Into(char* out) const {
    double magnitude = std::fabs(value);
    if (!(magnitude < 1e9)) return fixed_detail::GeneralFixedInto(out, value, P);
    if (std::signbit(value)) *out++ = '-';
    return FixedDigitsInto<P>(magnitude, out);
  }

  double value;
};

}  // namespace morvane

template <int P>
struct fmt::formatter<morvane::Fixed<P>> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }

  template <class Context>
  auto format(const morvane::Fixed<P>& number, Context& ctx) const {
    auto out = ctx.out();
    if constexpr (std::is_same_v<decltype(out), char*>) {
      return number.Into(out);
    } else {
      char buf[morvane::Fixed<P>::kMostBytes];
      return std::copy(buf, number.Into(buf), out);
    }
  }
};
