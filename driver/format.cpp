#include "driver/format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

long long FmtArg::AsSigned() const {
  switch (kind_) {
    case Kind::kSigned:
    case Kind::kChar:
      return i_;
    case Kind::kUnsigned:
      return static_cast<long long>(u_);
    case Kind::kDouble:
      return 0;
    default:
      return 0;
  }
}

unsigned long long FmtArg::AsUnsigned() const {
  switch (kind_) {
    case Kind::kSigned:
    case Kind::kChar:
      // printf reads an int argument of %u/%x as unsigned int.
      return wide_ ? static_cast<unsigned long long>(i_)
                   : static_cast<unsigned long long>(static_cast<unsigned>(i_));
    case Kind::kUnsigned:
      return u_;
    default:
      return 0;
  }
}

double FmtArg::AsDouble() const {
  switch (kind_) {
    case Kind::kDouble:
      return d_;
    case Kind::kSigned:
    case Kind::kChar:
      return static_cast<double>(i_);
    case Kind::kUnsigned:
      return static_cast<double>(u_);
    default:
      return 0.0;
  }
}

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr uint64_t kPow10[] = {1,       10,       100,       1000,       10000,         100000,
                               1000000, 10000000, 100000000, 1000000000, 10000000000ULL};

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `v`, which has `digits` decimal digits (leading zeros included),
// from the right, two digits per step.
void WriteDigits(char* p, uint64_t v, int digits) {
  char* q = p + digits;
  while (digits >= 2) {
    q -= 2;
    std::memcpy(q, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
    digits -= 2;
  }
  if (digits == 1) q[-1] = static_cast<char>('0' + v);
}

// Digits of a `v` of at most ten digits.
int DigitCount(uint64_t v) {
  int n = 1;
  while (n < 10 && v >= kPow10[n]) ++n;
  return n;
}

// The whole and fraction digits of q / 10^P, for a q of at most 10^(P+9);
// the divisor is a constant, so the division is a multiplication.
template <int P>
char* WriteScaled(char* p, uint64_t q) {
  constexpr uint64_t kScale = kPow10[P];
  uint64_t whole = q / kScale;
  int digits = whole < 10 ? 1 : whole < 100 ? 2 : DigitCount(whole);
  WriteDigits(p, whole, digits);
  p += digits;
  if constexpr (P > 0) {
    *p++ = '.';
    WriteDigits(p, q % kScale, P);
    p += P;
  }
  return p;
}

using ScaledWriter = char* (*)(char*, uint64_t);
constexpr ScaledWriter kScaledWriters[] = {
    WriteScaled<0>, WriteScaled<1>, WriteScaled<2>, WriteScaled<3>, WriteScaled<4>,
    WriteScaled<5>, WriteScaled<6>, WriteScaled<7>, WriteScaled<8>, WriteScaled<9>};

// The value times 10^precision, rounded as printf rounds: the exact binary
// value to the nearest, ties to even. The value is m / 2^shift with a
// 53-bit m, so m * 10^precision fits in 128 bits and the rounding is done on
// integers.
uint64_t ScaledExactly(double value, int precision) {
  uint64_t bits = std::bit_cast<uint64_t>(value) & ~(uint64_t{1} << 63);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0) {
    exponent = 1;
  } else {
    mantissa |= uint64_t{1} << 52;
  }
  int shift = 1075 - exponent;  // the value is mantissa / 2^shift
  Uint128 scaled = static_cast<Uint128>(mantissa) * kPow10[precision];
  if (shift <= 0) return static_cast<uint64_t>(scaled << -shift);
  if (shift >= 128) return 0;  // far below half a unit of the last decimal
  Uint128 one = static_cast<Uint128>(1) << shift;
  uint64_t q = static_cast<uint64_t>(scaled >> shift);
  Uint128 rest = scaled & (one - 1);
  Uint128 half = one >> 1;
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace

// The product in double arithmetic is the exact one rounded, and rounding
// keeps order: below 2^52, where k + 0.5 is a double, a product with a
// fraction under one half comes from an exact value under k + 0.5 (and above
// k - 0.5), one over one half from an exact value over it. Only a product
// of exactly k + 0.5 leaves the side open, and takes the exact way.
size_t FixedDigits(double value, int precision, char* buf) {
  if (precision < 0 || precision > 9 || !(value >= 0.0 && value < 1e9)) return 0;
  double product = value * static_cast<double>(kPow10[precision]);
  uint64_t q = 0;
  bool decided = false;
  if (product < 0x1p52) {
    uint64_t whole = static_cast<uint64_t>(product);
    double fraction = product - static_cast<double>(whole);
    if (fraction != 0.5) {
      q = fraction < 0.5 ? whole : whole + 1;
      decided = true;
    }
  }
  if (!decided) q = ScaledExactly(value, precision);
  // The precisions of the document written inline; the rest by the table.
  char* end;
  switch (precision) {
    case 2:
      end = WriteScaled<2>(buf, q);
      break;
    case 5:
      end = WriteScaled<5>(buf, q);
      break;
    default:
      end = kScaledWriters[precision](buf, q);
      break;
  }
  return static_cast<size_t>(end - buf);
}

namespace {

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F; the five bytes the
// code page leaves undefined map to the code point of the same number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes `text` as document text to `out`, which has room for six bytes
// per byte of the text; returns the end.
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

struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
};

// Literal runs are copied in whole words: the run's text is followed by
// at least this many readable bytes, and the room of the output by as many
// writable ones.
constexpr size_t kOverCopy = 16;

// The most a number can take: an integer's precision zeros are capped at
// 150, a float's decimals at 60, and 1.8e308 has 309 whole digits.
constexpr size_t kNumberRoom = 400;

char* CopyWords(char* dst, const char* src, size_t n) {
  char* end = dst + n;
  do {
    std::memcpy(dst, src, kOverCopy);
    dst += kOverCopy;
    src += kOverCopy;
  } while (dst < end);
  return end;
}

// The output of one line. The room was made by FormatRoom before, so the
// pieces need no checks of their own. With `crLf`, each "\n" of a text
// argument becomes "\r\n" on the way, as the document needs; field widths
// count the characters before that.
class Writer {
 public:
  Writer(char* p, bool crLf) : p_(p), crLf_(crLf) {}

  char* pos() const { return p_; }
  void MoveTo(char* p) { p_ = p; }

  void Copy(std::string_view s) {
    if (s.empty()) return;  // an empty view may have no address
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  // A text that may hold line feeds.
  void CopyText(std::string_view s) {
    if (!crLf_) {
      Copy(s);
      return;
    }
    p_ = CopyWithCrLf(p_, s.data(), s.size());
  }
  void Fill(size_t n, char c) {
    std::memset(p_, c, n);
    p_ += n;
  }
  void DocumentText(std::string_view s) { p_ = DocumentTextInto(p_, s); }
  // Moves the last `n` characters written `by` places on, for a pad
  // in front of a text whose length was known only once written.
  void ShiftLast(size_t n, size_t by, char fill) {
    std::memmove(p_ - n + by, p_ - n, n);
    std::memset(p_ - n, fill, by);
    p_ += by;
  }
  void Literal(const char* s, size_t n) {
    if (n != 0) p_ = CopyWords(p_, s, n);
  }

 private:
  char* p_;
  bool crLf_;
};

// Pads `body` (sign and prefix in `prefix`) to the field width. Only the
// body of %s and %c can hold a line feed (`isText`).
void Emit(Writer& out, const Conversion& cv, std::string_view prefix, std::string_view body,
          bool zeroAllowed, bool isText = false) {
  size_t len = prefix.size() + body.size();
  size_t pad = cv.width > 0 && static_cast<size_t>(cv.width) > len ? cv.width - len : 0;
  if (pad != 0 && !cv.left) {
    if (cv.zero && zeroAllowed) {
      out.Copy(prefix);
      out.Fill(pad, '0');
      prefix = {};
    } else {
      out.Fill(pad, ' ');
    }
  }
  out.Copy(prefix);
  if (isText) {
    out.CopyText(body);
  } else {
    out.Copy(body);
  }
  if (pad != 0 && cv.left) out.Fill(pad, ' ');
}

void FormatInteger(Writer& out, const Conversion& cv, const FmtArg& arg) {
  char digits[72];
  char* end = digits;
  char prefix[4];
  size_t prefixLen = 0;
  bool isZero = false;
  if (cv.conv == 'd' || cv.conv == 'i') {
    long long v = arg.AsSigned();
    if (!arg.wide() && arg.kind() == FmtArg::Kind::kUnsigned) {
      v = static_cast<int>(static_cast<unsigned>(arg.AsUnsigned()));
    }
    unsigned long long mag =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
    if (v < 0) {
      prefix[prefixLen++] = '-';
    } else if (cv.plus) {
      prefix[prefixLen++] = '+';
    } else if (cv.space) {
      prefix[prefixLen++] = ' ';
    }
    isZero = v == 0;
  } else {
    unsigned long long v = arg.AsUnsigned();
    int base = cv.conv == 'u' ? 10 : 16;
    end = std::to_chars(digits, digits + sizeof digits, v, base).ptr;
    if (cv.conv == 'X') {
      for (char* p = digits; p < end; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
      }
    }
    if (cv.alt && v != 0 && base == 16) {
      prefix[prefixLen++] = '0';
      prefix[prefixLen++] = cv.conv;
    }
    isZero = v == 0;
  }
  std::string_view body(digits, static_cast<size_t>(end - digits));
  if (cv.precision >= 0) {
    // An explicit precision gives the minimum digit count and turns off '0'.
    std::string_view shown = (cv.precision == 0 && isZero) ? std::string_view() : body;
    char padded[160];
    size_t n = 0;
    if (shown.size() < static_cast<size_t>(cv.precision) && cv.precision < 150) {
      size_t fill = cv.precision - shown.size();
      std::memset(padded, '0', fill);
      n = fill;
    }
    std::memcpy(padded + n, shown.data(), shown.size());
    n += shown.size();
    Emit(out, cv, std::string_view(prefix, prefixLen), std::string_view(padded, n), false);
    return;
  }
  Emit(out, cv, std::string_view(prefix, prefixLen), body, true);
}

void FormatFloat(Writer& out, const Conversion& cv, double v) {
  int precision = cv.precision < 0 ? 6 : cv.precision;
  if (precision > 60) precision = 60;
  char buf[kNumberRoom];
  bool negative = std::signbit(v);
  double mag = std::fabs(v);
  char prefix[1];
  size_t prefixLen = 0;
  if (negative) {
    prefix[prefixLen++] = '-';
  } else if (cv.plus) {
    prefix[prefixLen++] = '+';
  } else if (cv.space) {
    prefix[prefixLen++] = ' ';
  }
  if (std::isnan(v) || std::isinf(v)) {
    std::string_view body = std::isnan(v) ? "nan" : "inf";
    Emit(out, cv, std::string_view(prefix, prefixLen), body, false);
    return;
  }
  size_t n = FixedDigits(mag, precision, buf);
  if (n == 0) {
    auto res = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, precision);
    n = res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf) : 0;
  }
  if (cv.alt && precision == 0 && n < sizeof buf) buf[n++] = '.';
  Emit(out, cv, std::string_view(prefix, prefixLen), std::string_view(buf, n), true);
}

void FormatString(Writer& out, const Conversion& cv, const FmtArg& arg) {
  std::string_view s = arg.AsString();
  if (cv.precision >= 0 && static_cast<size_t>(cv.precision) < s.size()) {
    s = s.substr(0, cv.precision);
  }
  if (arg.kind() != FmtArg::Kind::kText) {
    Emit(out, cv, {}, s, false, true);
    return;
  }
  char* start = out.pos();
  out.DocumentText(s);
  size_t len = static_cast<size_t>(out.pos() - start);
  if (cv.width <= 0 || static_cast<size_t>(cv.width) <= len) return;
  size_t pad = static_cast<size_t>(cv.width) - len;
  if (cv.left) {
    out.Fill(pad, ' ');
  } else {
    out.ShiftLast(len, pad, ' ');
  }
}

void Convert(Writer& out, const Conversion& cv, const FmtArg& arg) {
  switch (cv.conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
      if (arg.kind() == FmtArg::Kind::kDouble || arg.kind() == FmtArg::Kind::kString ||
          arg.kind() == FmtArg::Kind::kText) {
        out.Copy("<?>");
      } else {
        FormatInteger(out, cv, arg);
      }
      return;
    case 'f':
    case 'F':
      FormatFloat(out, cv, arg.AsDouble());
      return;
    case 'c': {
      char c = static_cast<char>(arg.AsSigned());
      Emit(out, cv, {}, std::string_view(&c, 1), false, true);
      return;
    }
    case 's':
      FormatString(out, cv, arg);
      return;
    default:
      out.Copy("<?>");
      return;
  }
}

// What follows a literal run: nothing (the end of the format), one of the
// plain conversions the writers use most, which have a short way, or any
// other.
enum class Shape : uint8_t { kEnd, kString, kFixed, kDecimal, kUnsignedDecimal, kOther };

Shape ShapeOf(const Conversion& cv) {
  bool plain = !cv.left && !cv.plus && !cv.space && !cv.alt && !cv.zero && cv.width == 0;
  if (!plain) return Shape::kOther;
  if (cv.conv == 's' && cv.precision < 0) return Shape::kString;
  if (cv.conv == 'f' && cv.precision >= 0 && cv.precision <= 9) return Shape::kFixed;
  if (cv.conv == 'd' && cv.precision < 0) return Shape::kDecimal;
  if (cv.conv == 'u' && cv.precision < 0) return Shape::kUnsignedDecimal;
  return Shape::kOther;
}

// A literal run of a format and the conversion that follows it, if any.
struct Step {
  // Where the run lies in the program's texts: [0] as written, [1] with
  // CR LF line ends.
  uint32_t begin[2] = {0, 0};
  uint32_t length[2] = {0, 0};
  Shape shape = Shape::kEnd;
  Conversion cv;
};

// The short ways of the plain conversions; false when the argument is of
// a kind or value that needs the general one.
bool ConvertPlain(Writer& out, const Step& step, const FmtArg& arg) {
  switch (step.shape) {
    case Shape::kString:
      if (arg.kind() == FmtArg::Kind::kString) {
        out.CopyText(arg.AsString());
      } else if (arg.kind() == FmtArg::Kind::kText) {
        out.DocumentText(arg.AsString());
      } else {
        return false;
      }
      return true;
    case Shape::kFixed: {
      if (arg.kind() != FmtArg::Kind::kDouble) return false;
      double v = arg.AsDouble();
      double mag = std::fabs(v);
      if (!(mag < 1e9)) return false;
      char* p = out.pos();
      if (std::signbit(v)) *p++ = '-';
      out.MoveTo(p + FixedDigits(mag, step.cv.precision, p));
      return true;
    }
    case Shape::kDecimal: {
      // An unsigned argument is read as printf reads it: an int unless wide.
      long long v;
      if (arg.kind() == FmtArg::Kind::kSigned) {
        v = arg.AsSigned();
      } else if (arg.kind() == FmtArg::Kind::kUnsigned) {
        unsigned long long u = arg.AsUnsigned();
        v = arg.wide() ? static_cast<long long>(u) : static_cast<int>(static_cast<unsigned>(u));
      } else {
        return false;
      }
      out.MoveTo(std::to_chars(out.pos(), out.pos() + 24, v).ptr);
      return true;
    }
    case Shape::kUnsignedDecimal:
      if (arg.kind() != FmtArg::Kind::kSigned && arg.kind() != FmtArg::Kind::kUnsigned) {
        return false;
      }
      out.MoveTo(std::to_chars(out.pos(), out.pos() + 24, arg.AsUnsigned()).ptr);
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// A format string taken apart: its literal runs and conversions, as a
// list of steps.
struct ParsedFormat {
  explicit ParsedFormat(std::string_view format);

  // The literal runs one after the other, as written ([0]) and with CR LF
  // line ends ([1]), each followed by kOverCopy zero bytes.
  std::string text[2];
  std::vector<Step> steps;
  // Room for the literal runs, the field widths, and "<?>" for each
  // conversion, by line-end form.
  size_t fixedRoom[2] = {0, 0};
};

}  // namespace

// A parsed format in one block of memory: this header, the format's text,
// the steps and the literal runs, so that a line reads a few neighbouring
// cache lines instead of five allocations of their own.
class FormatProgram {
 public:
  static FormatProgram* New(std::string_view format);
  static void Delete(FormatProgram* program) {
    program->~FormatProgram();
    ::operator delete(program);
  }

  const char* source;  // the format as it was taken apart
  const Step* steps;   // the last one is of Shape::kEnd
  const char* text[2];
  size_t fixedRoom[2];
};

FormatProgram* FormatProgram::New(std::string_view format) {
  ParsedFormat parsed(format);
  auto roundUp = [](size_t n) { return (n + 7) & ~size_t{7}; };
  size_t sourceAt = roundUp(sizeof(FormatProgram));
  size_t stepsAt = roundUp(sourceAt + format.size());
  size_t textAt = stepsAt + parsed.steps.size() * sizeof(Step);
  size_t total = textAt + parsed.text[0].size() + parsed.text[1].size();
  char* block = static_cast<char*>(::operator new(total));
  auto* program = new (block) FormatProgram;
  if (!format.empty()) std::memcpy(block + sourceAt, format.data(), format.size());
  std::memcpy(block + stepsAt, parsed.steps.data(), parsed.steps.size() * sizeof(Step));
  char* crLfText = block + textAt;
  std::memcpy(crLfText, parsed.text[1].data(), parsed.text[1].size());
  char* plainText = crLfText + parsed.text[1].size();
  std::memcpy(plainText, parsed.text[0].data(), parsed.text[0].size());
  program->source = block + sourceAt;
  program->steps = reinterpret_cast<const Step*>(block + stepsAt);
  program->text[0] = plainText;
  program->text[1] = crLfText;
  program->fixedRoom[0] = parsed.fixedRoom[0];
  program->fixedRoom[1] = parsed.fixedRoom[1];
  return program;
}

namespace {

// A field width or precision of the format, kept from growing past what
// any line could use.
int ReadNumber(std::string_view format, size_t& i) {
  int n = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    if (n < 100000000) n = n * 10 + (format[i] - '0');
    ++i;
  }
  return n;
}

// The walk of printf: "%%" is a percent sign; flags, width, precision and
// length letters, then the conversion letter. A format that ends inside a
// conversion ends there.
ParsedFormat::ParsedFormat(std::string_view format) {
  std::string literal;
  auto close = [&](const Conversion* cv) {
    Step step;
    for (int crLf = 0; crLf < 2; ++crLf) {
      step.begin[crLf] = static_cast<uint32_t>(text[crLf].size());
      for (char c : literal) {
        if (crLf && c == '\n') text[crLf] += '\r';
        text[crLf] += c;
      }
      step.length[crLf] = static_cast<uint32_t>(text[crLf].size() - step.begin[crLf]);
      fixedRoom[crLf] += step.length[crLf];
    }
    if (cv) {
      step.shape = ShapeOf(*cv);
      step.cv = *cv;
      for (size_t& room : fixedRoom) room += static_cast<size_t>(cv->width) + 3;
    }
    steps.push_back(step);
    literal.clear();
  };
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    if (format[i] != '%') {
      literal += format[i++];
      continue;
    }
    if (++i >= n) break;
    if (format[i] == '%') {
      literal += '%';
      ++i;
      continue;
    }
    Conversion cv;
    for (; i < n; ++i) {
      char c = format[i];
      if (c == '-') {
        cv.left = true;
      } else if (c == '+') {
        cv.plus = true;
      } else if (c == ' ') {
        cv.space = true;
      } else if (c == '#') {
        cv.alt = true;
      } else if (c == '0') {
        cv.zero = true;
      } else {
        break;
      }
    }
    cv.width = ReadNumber(format, i);
    if (i < n && format[i] == '.') {
      ++i;
      cv.precision = ReadNumber(format, i);
    }
    while (i < n && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z')) ++i;
    if (i >= n) break;
    cv.conv = format[i++];
    close(&cv);
  }
  close(nullptr);
  for (std::string& t : text) t.append(kOverCopy, '\0');
}

}  // namespace

FormatCache::FormatCache() { Grow(); }

FormatCache::~FormatCache() {
  for (size_t k = 0; k < capacity_; ++k) FormatProgram::Delete(slots_[k].program);
  delete[] slots_;
}

// The slot of the text, found by probing on from its first one; a text
// that changed in place gets a new program.
const FormatProgram& FormatCache::Add(std::string_view format) {
  size_t k = SlotOf(format.data(), format.size());
  for (;; k = (k + 1) & (capacity_ - 1)) {
    Slot& slot = slots_[k];
    if (slot.program == nullptr) break;
    if (slot.data != format.data() || slot.size != format.size()) continue;
    if (!SameBytes(slot.copy, format.data(), format.size())) {
      FormatProgram::Delete(slot.program);
      slot.program = FormatProgram::New(format);
      slot.copy = slot.program->source;
    }
    return *slot.program;
  }
  if (2 * (used_ + 1) > capacity_) {
    Grow();
    return Add(format);
  }
  Slot& slot = slots_[k];
  slot.program = FormatProgram::New(format);
  slot.data = format.data();
  slot.size = format.size();
  slot.copy = slot.program->source;
  ++used_;
  return *slot.program;
}

// Doubles the table, or, for a writer that formats with ever new texts,
// starts it afresh once it is large.
void FormatCache::Grow() {
  constexpr size_t kFirstCapacity = 1024;
  constexpr size_t kMostCapacity = 1 << 16;
  Slot* old = slots_;
  size_t oldCapacity = capacity_;
  bool afresh = capacity_ == 0 || capacity_ >= kMostCapacity;
  capacity_ = afresh ? kFirstCapacity : 2 * capacity_;
  shift_ = 64 - std::countr_zero(capacity_);
  slots_ = new Slot[capacity_];
  used_ = 0;
  for (size_t k = 0; k < oldCapacity; ++k) {
    Slot& from = old[k];
    if (from.program == nullptr) continue;
    if (afresh) {
      FormatProgram::Delete(from.program);
      continue;
    }
    size_t to = SlotOf(from.data, from.size);
    while (slots_[to].program != nullptr) to = (to + 1) & (capacity_ - 1);
    slots_[to] = from;
    ++used_;
  }
  delete[] old;
}

namespace {

// The bytes that DocumentTextInto writes for each byte of a text.
constexpr std::array<uint8_t, 256> kDocumentTextWidths = [] {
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

// Texts up to this length get the room of their worst case without being
// looked at; longer ones the room they take, so that a huge text of the
// input costs what it writes, not six times its length.
constexpr size_t kShortText = 4096;

size_t ArgumentRoom(const FmtArg& arg, bool crLf) {
  std::string_view s = arg.AsString();
  if (s.size() <= kShortText) return 6 * s.size();
  size_t room = 0;
  if (arg.kind() == FmtArg::Kind::kText) {
    for (char c : s) room += kDocumentTextWidths[static_cast<unsigned char>(c)];
    return room;
  }
  room = s.size();
  if (crLf) room += static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
  return room;
}

}  // namespace

// Six bytes for each byte of a short text ("&quot;") or plain string (CR
// LF needs two), the exact length for a long one, and room for the longest
// number for each argument.
size_t FormatRoom(const FormatProgram& program, bool crLf, const FmtArg* args, size_t count) {
  size_t room = program.fixedRoom[crLf] + kOverCopy + count * kNumberRoom;
  for (size_t k = 0; k < count; ++k) room += ArgumentRoom(args[k], crLf);
  return room;
}

char* FormatWith(char* dst, const FormatProgram& program, bool crLf, const FmtArg* args,
                 size_t count) {
  Writer out(dst, crLf);
  const char* text = program.text[crLf];
  size_t next = 0;
  for (const Step* p = program.steps;; ++p) {
    const Step& step = *p;
    out.Literal(text + step.begin[crLf], step.length[crLf]);
    if (step.shape == Shape::kEnd) break;
    if (next >= count) {
      // A conversion without an argument is a programming error; keep the
      // line readable instead of reading past the argument list.
      out.Copy("<?>");
      continue;
    }
    const FmtArg& arg = args[next++];
    if (!ConvertPlain(out, step, arg)) Convert(out, step.cv, arg);
  }
  return out.pos();
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr uint64_t kLineFeeds = kOnes * '\n';

// The bytes of `word` that are line feeds, as their high bits (the lowest
// one exact, which is the one used).
uint64_t LineFeedsOf(uint64_t word) {
  uint64_t x = word ^ kLineFeeds;
  return (x - kOnes) & ~x & kHighs;
}

// The same for four bytes.
uint32_t LineFeedsOf(uint32_t word) {
  uint32_t x = word ^ static_cast<uint32_t>(kLineFeeds);
  return (x - static_cast<uint32_t>(kOnes)) & ~x & static_cast<uint32_t>(kHighs);
}

}  // namespace

char* CopyWithCrLf(char* dst, const char* src, size_t n) {
  const char* end = src + n;
#if defined(__SSE2__)
  // Sixteen bytes at a time, stored whole and then taken back to a line
  // feed; the room of 2 * n always holds the store.
  const __m128i lineFeeds = _mm_set1_epi8('\n');
  while (end - src >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), chunk);
    unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lineFeeds)));
    if (found == 0) {
      dst += 16;
      src += 16;
      continue;
    }
    size_t before = static_cast<size_t>(std::countr_zero(found));
    dst += before;
    *dst++ = '\r';
    *dst++ = '\n';
    src += before + 1;
  }
#endif
  while (end - src > 16) {
    uint64_t word;
    std::memcpy(&word, src, 8);
    uint64_t found = LineFeedsOf(word);
    if (found == 0) {
      std::memcpy(dst, &word, 8);
      dst += 8;
      src += 8;
      continue;
    }
    // Copy up to the first line feed, then the pair.
    size_t before = static_cast<size_t>(std::countr_zero(found)) / 8;
    std::memcpy(dst, src, 8);
    dst += before;
    *dst++ = '\r';
    *dst++ = '\n';
    src += before + 1;
  }
  // Most texts of a line, and the rest of a longer one, are 4 to 16 bytes,
  // often with a line feed at the end: stored whole as two words that
  // overlap, then, at the first line feed, the pair is written and the
  // part after it taken anew.
  for (;;) {
    size_t rest = static_cast<size_t>(end - src);
    if (rest < 4) break;
    size_t lineFeed;
    if (rest >= 8) {
      uint64_t head, tail;
      std::memcpy(&head, src, 8);
      std::memcpy(&tail, src + rest - 8, 8);
      std::memcpy(dst, &head, 8);
      std::memcpy(dst + rest - 8, &tail, 8);
      uint64_t inHead = LineFeedsOf(head);
      uint64_t inTail = LineFeedsOf(tail);
      if (inHead != 0) {
        lineFeed = static_cast<size_t>(std::countr_zero(inHead)) / 8;
      } else if (inTail != 0) {
        lineFeed = rest - 8 + static_cast<size_t>(std::countr_zero(inTail)) / 8;
      } else {
        return dst + rest;
      }
    } else {
      uint32_t head, tail;
      std::memcpy(&head, src, 4);
      std::memcpy(&tail, src + rest - 4, 4);
      std::memcpy(dst, &head, 4);
      std::memcpy(dst + rest - 4, &tail, 4);
      uint32_t inHead = LineFeedsOf(head);
      uint32_t inTail = LineFeedsOf(tail);
      if (inHead != 0) {
        lineFeed = static_cast<size_t>(std::countr_zero(inHead)) / 8;
      } else if (inTail != 0) {
        lineFeed = rest - 4 + static_cast<size_t>(std::countr_zero(inTail)) / 8;
      } else {
        return dst + rest;
      }
    }
    dst += lineFeed;
    *dst++ = '\r';
    *dst++ = '\n';
    src += lineFeed + 1;
  }
  for (; src < end; ++src) {
    if (*src == '\n') *dst++ = '\r';
    *dst++ = *src;
  }
  return dst;
}

void AppendFormat(std::string& out, std::string_view format, const FmtArg* args, size_t count) {
  // Names of codes and console lines come this way, some once per record.
  thread_local FormatCache formats;
  const FormatProgram& program = formats.Get(format);
  size_t used = out.size();
  out.resize(used + FormatRoom(program, false, args, count));
  char* end = FormatWith(out.data() + used, program, false, args, count);
  out.resize(static_cast<size_t>(end - out.data()));
}

void AppendDocumentText(std::string& out, std::string_view text) {
  size_t used = out.size();
  out.resize(used + 6 * text.size());
  char* end = DocumentTextInto(out.data() + used, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace morvane
