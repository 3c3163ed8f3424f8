// Packed identifiers, region codes and name sub-records.
//
// Identifiers and region codes are base-38 numbers; names are texts in a
// small sub-record (u16 id, u32 size, characters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bytes/byte_view.h"

namespace morvane {

// " _0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ": a digit's value is its position.
inline constexpr std::string_view kBase38Alphabet = " _0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Region codes stand in the low 11 bits of their field; the bits above
// hold other things (in navaid and waypoint records, the owning airport).
inline constexpr uint32_t kRegionMask = 0x7FF;

// An identifier as the document writes it: the base-38 digits of `value`
// without leading blanks. A value for a row of the document.
struct IdentText {
  uint32_t value;
  size_t MostBytes() const { return 5; }
  // Writes the text to `out` (room for MostBytes()); returns the end.
  char* Into(char* out) const;
};

// A two-letter region code of the low 16 bits of `value`, the same way.
struct RegionText {
  uint32_t value;
  size_t MostBytes() const { return 2; }
  char* Into(char* out) const;
};

// The identifier in bits 5 to 31 of `field`.
inline IdentText IdentAt(uint32_t field) { return IdentText{field >> 5}; }
inline RegionText RegionAt(uint32_t value) { return RegionText{value}; }

// The identifier in bits 5 to 31 of `field`; the low five bits are ignored.
std::string IdentToString(uint32_t field);
// The identifier whose number the caller has already shifted into place.
std::string IdentToStringRaw(uint32_t value);
// The two-letter region in the low 16 bits of `value`.
std::string RegionToString(uint32_t value);
// The name of a name sub-record: from offset 6 to the first zero byte or the
// sub-record's end (its size field, bounded by the view). Kept whole.
std::string_view NameFromRecord(ByteView sub);

}  // namespace morvane
