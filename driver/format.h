// printf-style formatting into a reused buffer.
//
// The document and the console lines use the C library's printf
// conversions (%s %d %u %c %x %X %f with flags, width and precision). This
// formatter gives the same bytes as printf, but takes its arguments type-safe
// and appends to a caller's buffer, so a line costs no heap allocation once
// the buffer has grown to its working size. Fixed-notation numbers are
// rounded on integers, the rest by std::to_chars; both round exactly as
// printf does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A format string taken apart once: its literal runs, as written and with
// CR LF line ends, and its conversions.
class FormatProgram;

// The programs of the format strings a writer uses, found again by the
// address and length of the text and checked against a copy of it, so that
// a text built at run time that changed in place is taken apart anew.
class FormatCache {
 public:
  FormatCache();
  ~FormatCache();
  FormatCache(const FormatCache&) = delete;
  FormatCache& operator=(const FormatCache&) = delete;

  // Probes on from the text's first slot, as Add placed it: a text whose
  // first slot another one took is still found here, not taken apart anew.
  const FormatProgram& Get(std::string_view format) {
    for (size_t k = SlotOf(format.data(), format.size());; k = (k + 1) & (capacity_ - 1)) {
      const Slot& slot = slots_[k];
      if (slot.data == format.data() && slot.size == format.size()) {
        if (SameBytes(slot.copy, format.data(), format.size())) return *slot.program;
        break;
      }
      if (slot.program == nullptr) break;
    }
    return Add(format);
  }

 private:
  struct Slot {
    const char* data = nullptr;
    size_t size = 0;
    const char* copy = nullptr;  // the text as it was taken apart
    FormatProgram* program = nullptr;
  };
  size_t SlotOf(const char* data, size_t size) const {
    uint64_t key = reinterpret_cast<uintptr_t>(data) ^ (static_cast<uint64_t>(size) << 48);
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  // A word at a time: most formats are a line of 10 to 40 bytes.
  static bool SameBytes(const char* a, const char* b, size_t n) {
    if (n < 8) return std::memcmp(a, b, n) == 0;
    for (size_t k = 0; k + 8 < n; k += 8) {
      if (Word(a + k) != Word(b + k)) return false;
    }
    return Word(a + n - 8) == Word(b + n - 8);
  }
  static uint64_t Word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  const FormatProgram& Add(std::string_view format);
  void Grow();

  Slot* slots_ = nullptr;
  size_t capacity_ = 0;
  size_t used_ = 0;
  int shift_ = 64;
};

// Room for the text of `program` with these arguments, and some bytes more:
// FormatWith may copy whole words past the end of what it writes.
size_t FormatRoom(const FormatProgram& program, bool crLf, const FmtArg* args, size_t count);
// Formats into `dst`, which has FormatRoom bytes, with line ends as CR LF
// when `crLf` is set; returns the end of the text.
char* FormatWith(char* dst, const FormatProgram& program, bool crLf, const FmtArg* args,
                 size_t count);

// Appends a text of the input as document text: & < > " become entities,
// bytes 0x01 to 0x1F become '?', bytes 0x80 to 0xFF become the UTF-8 of
// their Windows-1252 character.
void AppendDocumentText(std::string& out, std::string_view text);

}  // namespace morvane
