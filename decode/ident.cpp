#include "decode/ident.h"

namespace morvane {

namespace {

std::string TrimLeadingBlanks(const char* chars, size_t n) {
  size_t i = 0;
  while (i < n && (chars[i] == ' ' || chars[i] == '\t')) ++i;
  return std::string(chars + i, n - i);
}

}  // namespace

std::string IdentToStringRaw(uint32_t v) {
  if (v == 0) return {};
  char chars[5] = {
      kBase38Alphabet[(v / 2085136u) % 38],
      kBase38Alphabet[(v / 54872u) % 38],
      kBase38Alphabet[(v / 1444u) % 38],
      kBase38Alphabet[(v / 38u) % 38],
      kBase38Alphabet[v % 38],
  };
  return TrimLeadingBlanks(chars, 5);
}

std::string IdentToString(uint32_t field) {
  if (field == 0) return {};
  return IdentToStringRaw(field >> 5);
}

std::string RegionToString(uint32_t value) {
  uint32_t n = value & 0xFFFFu;
  if (n == 0) return {};
  char chars[2] = {kBase38Alphabet[(n / 38) % 38], kBase38Alphabet[n % 38]};
  return TrimLeadingBlanks(chars, 2);
}

std::string_view NameFromRecord(ByteView sub) {
  uint32_t size = sub.U32(2);
  if (size <= 6) return {};
  size_t end = size < sub.size() ? size : sub.size();
  if (end <= 6) return {};
  return sub.Sub(0, end)->CString(6);
}

}  // namespace morvane
