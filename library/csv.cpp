/*
 * Builds table rows field by field: text is first made well-formed UTF-8, then guarded against
 * being read as a formula, and quoted last. The quoting step works on bytes and needs no knowledge
 * of UTF-8, since its special characters are all ASCII.
 */
#include "library/csv.h"

#include <cstdint>

namespace morvane {

namespace {

// The length of the well-formed sequence at `i`; 0 when there is none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  uint8_t c = static_cast<uint8_t>(s[i]);
  if (c < 0x80) return 1;
  size_t more = 0;
  uint32_t least = 0;
  if ((c & 0xE0) == 0xC0) {
    more = 1, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    more = 2, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    more = 3, least = 0x10000;
  } else {
    return 0;
  }
  // The lead byte and its `more` followers must all fit in what is left of the text.
  if (s.size() - i <= more) return 0;
  // Keeps the lead byte's payload: five bits with one follower, four with two, three with three.
  uint32_t cp = c & (0x3Fu >> more);
  for (size_t k = 1; k <= more; ++k) {
    uint8_t b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3Fu);
  }
  // Refuses overlong forms, surrogates and values past Unicode's end: C0 80 decodes to 0, below
  // the least value 0x80 for two bytes.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return more + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Steps on by a single byte, so a valid character right after a broken one is kept.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

void AppendCsvField(std::string& row, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    row.append(field);
    return;
  }
  row += '"';
  for (char c : field) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

void AppendCsvText(std::string& row, std::string_view text) {
  // The tables are UTF-8 whatever the names on the disk hold.
  std::string valid;
  std::string_view field = text;
  if (!IsValidUtf8(text)) {
    valid = ValidUtf8(text);
    field = valid;
  }
  // The guard goes in before the quoting and so ends up inside the quotes: =A1,B1 becomes
  // "'=A1,B1".
  if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos) {
    std::string guarded;
    guarded.reserve(field.size() + 1);
    guarded += '\'';
    guarded.append(field);
    AppendCsvField(row, guarded);
    return;
  }
  AppendCsvField(row, field);
}

std::string CsvRow(std::initializer_list<std::string_view> fields) {
  std::string row;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) row += ',';
    first = false;
    AppendCsvText(row, field);
  }
  row += "\r\n";
  return row;
}

}  // namespace morvane
