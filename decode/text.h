// Texts taken from the input file, and names typed on the command line, as
// document text.
//
// Stored texts are single-byte Windows-1252. In the document `&`, `<`, `>`
// and `"` become entities, the control bytes 0x01 to 0x1F (which XML 1.0
// cannot carry) become '?', and the bytes 0x80 to 0xFF become the UTF-8 of
// their Windows-1252 character. `Text` is a value for a row of the document:
// `Row(FMT_COMPILE("name=\"{}\""), Text{name})`.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace morvane {

// The length of `text` as document text.
size_t DocumentTextLength(std::string_view text);

struct Text {
  std::string_view s;

  // Texts up to this length get the room of their worst case (a byte
  // takes at most six, "&quot;") without being looked at; longer ones the
  // room they take, so that a huge text of the input costs what it writes,
  // not six times its length.
  static constexpr size_t kShortText = 4096;
  size_t MostBytes() const { return s.size() <= kShortText ? 6 * s.size() : DocumentTextLength(s); }
  // Writes the text to `out`, which has room for MostBytes(); returns the
  // end.
  char* Into(char* out) const;
};

// Writes `text` as document text to `out`, which has room for
// Text{text}.MostBytes() bytes; returns the end.
char* DocumentTextInto(char* out, std::string_view text);
inline char* Text::Into(char* out) const { return DocumentTextInto(out, s); }

// Appends `text` as document text.
void AppendDocumentText(std::string& out, std::string_view text);

enum class TextPlace { kComment, kAttribute };

// A name typed on the command line as document text. Bytes that are not
// UTF-8 characters, and control bytes, become '?'. In a comment, which may
// not hold "--", a blank goes between two dashes; in an attribute value the
// markup characters become entities. Any other name is kept as typed.
std::string CommandLineText(std::string_view name, TextPlace place);

// A file name typed on the command line (or made from one) as the value of
// an attribute: markup characters become entities, and bytes that are not
// UTF-8 characters become '?'. Names are kept as typed otherwise.
std::string FileNameAttribute(std::string_view name);

}  // namespace morvane

template <>
struct fmt::formatter<morvane::Text> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }

  // Straight into the caller's memory when the row is written there, else
  // a piece at a time through a small buffer.
  template <class Context>
  auto format(const morvane::Text& text, Context& ctx) const {
    auto out = ctx.out();
    if constexpr (std::is_same_v<decltype(out), char*>) {
      return morvane::DocumentTextInto(out, text.s);
    } else {
      constexpr size_t kPiece = 64;
      char buf[6 * kPiece];
      for (size_t at = 0; at < text.s.size(); at += kPiece) {
        char* end = morvane::DocumentTextInto(buf, text.s.substr(at, kPiece));
        out = std::copy(buf, end, out);
      }
      return out;
    }
  }
};
