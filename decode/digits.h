// Decimal digits written straight into a caller's memory, two at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace morvane {

inline constexpr uint64_t kPow10[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000ULL};

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the last N decimal digits of `v` (leading zeros included), two
// digits per step from the right. The numbers written are below 2^32, where
// a division by a constant is a shorter multiplication.
template <int N>
inline void WriteDigits(char* p, uint32_t v) {
  if constexpr (N >= 2) {
    std::memcpy(p + N - 2, kDigitPairs + 2 * (v % 100), 2);
    WriteDigits<N - 2>(p, v / 100);
  } else if constexpr (N == 1) {
    *p = static_cast<char>('0' + v);
  }
}

// Writes `v` without leading zeros; returns the end.
inline char* WriteWhole(char* p, uint32_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  if (v < 100) {
    WriteDigits<2>(p, v);
    return p + 2;
  }
  if (v < 1000) {
    WriteDigits<3>(p, v);
    return p + 3;
  }
  int n = 4;
  while (n < 10 && v >= kPow10[n]) ++n;
  switch (n) {
    case 4:
      WriteDigits<4>(p, v);
      break;
    case 5:
      WriteDigits<5>(p, v);
      break;
    case 6:
      WriteDigits<6>(p, v);
      break;
    case 7:
      WriteDigits<7>(p, v);
      break;
    case 8:
      WriteDigits<8>(p, v);
      break;
    case 9:
      WriteDigits<9>(p, v);
      break;
    default:
      WriteDigits<10>(p, v);
      break;
  }
  return p + n;
}

// Writes an integer of at most 32 bits in decimal, with a '-' when it is
// negative; returns the end.
template <class T>
inline char* WriteInteger(char* p, T v) {
  static_assert(sizeof(T) <= 4, "an integer of at most 32 bits");
  if constexpr (std::is_signed_v<T>) {
    uint32_t magnitude = static_cast<uint32_t>(v);
    if (v < 0) {
      *p++ = '-';
      magnitude = 0u - magnitude;
    }
    return WriteWhole(p, magnitude);
  } else {
    return WriteWhole(p, static_cast<uint32_t>(v));
  }
}

}  // namespace morvane
