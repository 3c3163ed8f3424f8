/*
 * Turns packed base-38 numbers into letters and digits, and reads the text of a name sub-record.
 * Identifiers and regions are split into digits, most significant first, and share one routine
 * that writes them; the string functions run the same writers over a local buffer.
 */
#include "decode/ident.h"

#include "bytes/damage.h"

namespace morvane {

namespace {

// The digits of a number with their leading blanks (digit 0) left out.
char* DigitsInto(char* out, const uint32_t* digits, size_t count) {
  // Only leading zeros go: a later zero is written as a blank, and a number of zero gives an empty
  // text.
  size_t first = 0;
  while (first < count && digits[first] == 0) ++first;
  for (size_t k = first; k < count; ++k) *out++ = kBase38Alphabet[digits[k]];
  return out;
}

}  // namespace

char* IdentText::Into(char* out) const {
  // The remainder keeps the top digit inside the alphabet for values of 38^5 and more.
  const uint32_t digits[5] = {(value / 2085136u) % 38, (value / 54872u) % 38, (value / 1444u) % 38,
                              (value / 38u) % 38, value % 38};
  return DigitsInto(out, digits, 5);
}

char* RegionText::Into(char* out) const {
  uint32_t n = value & 0xFFFFu;
  // 866 is 22 * 38 + 30, which gives "KS".
  const uint32_t digits[2] = {(n / 38) % 38, n % 38};
  return DigitsInto(out, digits, 2);
}

std::string IdentToStringRaw(uint32_t v) {
  char chars[5];
  return std::string(chars, IdentText{v}.Into(chars));
}

std::string IdentToString(uint32_t field) { return IdentToStringRaw(field >> 5); }

std::string RegionToString(uint32_t value) {
  char chars[2];
  return std::string(chars, RegionText{value}.Into(chars));
}

std::string_view NameFromRecord(ByteView sub) {
  uint32_t size = sub.Get(RecordHeader::kSize);
  if (size <= RecordHeader::kLength) return {};
  size_t end = size < sub.size() ? size : sub.size();
  // A view that ends within the header leaves no characters, whatever size the record claims.
  if (end <= RecordHeader::kLength) return {};
  return sub.Sub(0, end)->CString(RecordHeader::kLength);
}

}  // namespace morvane
