/*
 * Converts two kinds of text to document text. Stored single-byte texts go through
 * DocumentTextInto, one byte at a time, into memory the caller has sized beforehand from a worst
 * case or from the width table. Command-line names are instead checked as UTF-8, one character at
 * a time, and collected in a growing string, with escaping that depends on where the name will
 * stand.
 */
#include "decode/text.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace morvane {

namespace {

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F; the five bytes the
// code page leaves undefined map to the code point of the same number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes that DocumentTextInto writes for each byte of a text.
constexpr std::array<uint8_t, 256> kDocumentTextWidths = [] {
  // These widths must match the branches of DocumentTextInto: for a text longer than kShortText
  // their sum is all the room MostBytes() asks for, so a width too small would let the writer run
  // past the end.
  std::array<uint8_t, 256> widths{};
  for (size_t c = 0; c < 256; ++c) {
    if (c == '&') {
      widths[c] = 5;
    } else if (c == '<' || c == '>') {
      widths[c] = 4;
    } else if (c == '"') {
      widths[c] = 6;
    } else if (c < 0x80) {
      widths[c] = 1;
    } else if (c < 0xA0) {
      widths[c] = kCp1252High[c - 0x80] < 0x800 ? 2 : 3;
    } else {
      widths[c] = 2;
    }
  }
  return widths;
}();

// Length of the UTF-8 sequence at `at`, or 0 when the bytes there are not
// one.
size_t Utf8Length(std::string_view s, size_t at) {
  unsigned char c = static_cast<unsigned char>(s[at]);
  // 0x80 to 0xC1 cannot start a character: they are continuation bytes or would begin an overlong
  // form of ASCII.
  size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, surrogates, code points above U+10FFFF, nor the
  // non-characters U+FFFE and U+FFFF.
  unsigned char c1 = n > 1 ? static_cast<unsigned char>(s[at + 1]) : 0;
  // The second byte settles these cases: ED A0 would begin U+D800, the first surrogate.
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
      (c == 0xF4 && c1 >= 0x90)) {
    return 0;
  }
  // A first byte of EF means n is 3, so the third byte is known to lie within the text.
  if (c == 0xEF && c1 == 0xBF && static_cast<unsigned char>(s[at + 2]) >= 0xBE) return 0;
  return n;
}

}  // namespace

size_t DocumentTextLength(std::string_view text) {
  size_t length = 0;
  for (char c : text) length += kDocumentTextWidths[static_cast<unsigned char>(c)];
  return length;
}

char* DocumentTextInto(char* out, std::string_view text) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
      *out++ = ch;
      continue;
    }
    std::string_view entity;
    if (c == '&') {
      entity = "&amp;";
    } else if (c == '<') {
      entity = "&lt;";
    } else if (c == '>') {
      entity = "&gt;";
    } else if (c == '"') {
      entity = "&quot;";
    } else if (c < 0x20) {
      *out++ = '?';
      continue;
    } else {
      // 0x80 becomes U+20AC, written as E2 82 AC; 0xE9 is its own code point, written as C3 A9.
      uint32_t cp = c < 0xA0 ? kCp1252High[c - 0x80] : c;
      if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
      }
      continue;
    }
    std::memcpy(out, entity.data(), entity.size());
    out += entity.size();
  }
  return out;
}

void AppendDocumentText(std::string& out, std::string_view text) {
  size_t used = out.size();
  // Grows to the upper bound, then cuts back to what was written. `text` must not view `out`
  // itself, whose characters the resize may move.
  out.resize(used + Text{text}.MostBytes());
  char* end = DocumentTextInto(out.data() + used, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

std::string CommandLineText(std::string_view name, TextPlace place) {
  std::string text;
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    size_t n = Utf8Length(name, i);
    // Only one byte is passed over, so a good character after a broken start is kept: C3 41 gives
    // "?A".
    if (c < 0x20 || n == 0) {
      text += '?';
      ++i;
      continue;
    }
    std::string_view piece = name.substr(i, n);
    if (place == TextPlace::kComment) {
      // The test looks at the output written so far, so a run of dashes is split throughout: "---"
      // becomes "- - -".
      if (c == '-' && !text.empty() && text.back() == '-') text += ' ';
    } else if (c == '&') {
      piece = "&amp;";
    } else if (c == '<') {
      piece = "&lt;";
    } else if (c == '>') {
      piece = "&gt;";
    } else if (c == '"') {
      piece = "&quot;";
    }
    text.append(piece);
    i += n;
  }
  return text;
}

std::string FileNameAttribute(std::string_view name) {
  return CommandLineText(name, TextPlace::kAttribute);
}

}  // namespace morvane
