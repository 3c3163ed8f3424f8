// printf-style formatting into a reused buffer.
//
// The document and the console lines use the C library's printf
// conversions (%s %d %u %c %x %X %f with flags, width and precision). This
// formatter gives the same bytes as printf, but takes its arguments type-safe
// and appends to a caller's buffer, so a line costs no heap allocation once
// the buffer has grown to its working size. Floating-point conversions use
// std::to_chars, which rounds exactly as printf does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// A text taken from the input file. Written through %s it is escaped for
// XML and turned from Windows-1252 into UTF-8 (see AppendDocumentText).
struct Text {
  std::string_view s;
};

class FmtArg {
 public:
  enum class Kind : uint8_t { kSigned, kUnsigned, kDouble, kString, kText, kChar };

  FmtArg(int v) : kind_(Kind::kSigned), wide_(false), i_(v) {}
  FmtArg(long v) : kind_(Kind::kSigned), wide_(true), i_(v) {}
  FmtArg(long long v) : kind_(Kind::kSigned), wide_(true), i_(v) {}
  FmtArg(unsigned v) : kind_(Kind::kUnsigned), wide_(false), u_(v) {}
  FmtArg(unsigned long v) : kind_(Kind::kUnsigned), wide_(true), u_(v) {}
  FmtArg(unsigned long long v) : kind_(Kind::kUnsigned), wide_(true), u_(v) {}
  FmtArg(short v) : FmtArg(static_cast<int>(v)) {}
  FmtArg(unsigned short v) : FmtArg(static_cast<unsigned>(v)) {}
  FmtArg(signed char v) : FmtArg(static_cast<int>(v)) {}
  FmtArg(unsigned char v) : FmtArg(static_cast<unsigned>(v)) {}
  FmtArg(char c) : kind_(Kind::kChar), wide_(false), i_(static_cast<unsigned char>(c)) {}
  FmtArg(double v) : kind_(Kind::kDouble), wide_(false), d_(v) {}
  FmtArg(float v) : FmtArg(static_cast<double>(v)) {}
  FmtArg(const char* s) : kind_(Kind::kString), wide_(false), s_(s ? s : "(null)") {}
  FmtArg(std::string_view s) : kind_(Kind::kString), wide_(false), s_(s) {}
  FmtArg(const std::string& s) : kind_(Kind::kString), wide_(false), s_(s) {}
  FmtArg(Text t) : kind_(Kind::kText), wide_(false), s_(t.s) {}
  template <class T, class = decltype(std::string_view(std::declval<const T&>()))>
  FmtArg(const T& t) : FmtArg(std::string_view(t)) {}
  FmtArg(bool) = delete;

  Kind kind() const { return kind_; }
  bool wide() const { return wide_; }
  long long AsSigned() const;
  unsigned long long AsUnsigned() const;
  double AsDouble() const;
  std::string_view AsString() const { return s_; }

 private:
  Kind kind_;
  bool wide_;
  union {
    long long i_;
    unsigned long long u_;
    double d_;
  };
  std::string_view s_;
};

// Appends the formatted text to `out`.
void AppendFormat(std::string& out, std::string_view format, const FmtArg* args, size_t count);

template <class... A>
void AppendF(std::string& out, std::string_view format, const A&... a) {
  if constexpr (sizeof...(A) == 0) {
    AppendFormat(out, format, nullptr, 0);
  } else {
    const FmtArg args[] = {FmtArg(a)...};
    AppendFormat(out, format, args, sizeof...(A));
  }
}

// Convenience for tests and rare paths: the formatted text as a new string.
template <class... A>
std::string StrF(std::string_view format, const A&... a) {
  std::string s;
  AppendF(s, format, a...);
  return s;
}

// The text of "%.<precision>f" for a finite, non-negative `value` below 1e9
// and a precision of at most 9, written to `buf` (room for 20 characters).
// Returns its length, or 0 when the value or precision is outside that
// range and the caller must use the general formatter.
size_t FixedDigits(double value, int precision, char* buf);

// For the document writer, which formats straight into its output block.
// Copies `n` bytes to `dst` (room for 2 * n) with each "\n" as "\r\n";
// returns the end of the copy.
char* CopyWithCrLf(char* dst, const char* src, size_t n);
// A room in which the line usually fits.
size_t FormatRoomGuess(std::string_view format, const FmtArg* args, size_t count);
// Formats into `dst`, which has `room` bytes, with line ends as CR LF when
// `crLf` is set. Returns the length, or SIZE_MAX when the room was too
// small (the bytes in `dst` are then of no use).
size_t FormatBlock(char* dst, size_t room, bool crLf, std::string_view format, const FmtArg* args,
                   size_t count);

// Appends a text of the input as document text: & < > " become entities,
// bytes 0x01 to 0x1F become '?', bytes 0x80 to 0xFF become the UTF-8 of
// their Windows-1252 character.
void AppendDocumentText(std::string& out, std::string_view text);

}  // namespace morvane
