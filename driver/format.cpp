#include "driver/format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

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

}  // namespace

// Rounded as printf rounds: the exact binary value to the nearest, ties to
// even. The value is m / 2^shift with a 53-bit m, so m * 10^precision fits
// in 128 bits and the rounding is done on integers.
size_t FixedDigits(double value, int precision, char* buf) {
  if (precision < 0 || precision > 9 || !(value >= 0.0 && value < 1e9)) return 0;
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
  uint64_t q;
  if (shift <= 0) {
    q = static_cast<uint64_t>(scaled << -shift);
  } else if (shift >= 128) {
    q = 0;  // far below half a unit of the last decimal
  } else {
    Uint128 one = static_cast<Uint128>(1) << shift;
    q = static_cast<uint64_t>(scaled >> shift);
    Uint128 rest = scaled & (one - 1);
    Uint128 half = one >> 1;
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  uint64_t whole = q / kPow10[precision];
  uint64_t fraction = q % kPow10[precision];
  char* end = std::to_chars(buf, buf + 20, whole).ptr;
  if (precision > 0) {
    *end++ = '.';
    for (int k = precision - 1; k >= 0; --k) {
      end[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end += precision;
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

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
};

// The formatted text goes to a block of known room. Every piece checks its
// room first; a line that does not fit is formatted again into a larger
// block. With `crLf`, each "\n" becomes "\r\n" on the way, as the document
// needs; field widths count the characters before that.
class Writer {
 public:
  Writer(char* p, char* end, bool crLf) : p_(p), end_(end), crLf_(crLf) {}

  bool Room(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
  char* pos() const { return p_; }

  bool Copy(std::string_view s) {
    if (s.empty()) return true;
    if (!crLf_) {
      if (!Room(s.size())) return false;
      std::memcpy(p_, s.data(), s.size());
      p_ += s.size();
      return true;
    }
    if (!Room(2 * s.size())) return false;
    p_ = CopyWithCrLf(p_, s.data(), s.size());
    return true;
  }
  bool Fill(size_t n, char c) {
    if (!Room(n)) return false;
    std::memset(p_, c, n);
    p_ += n;
    return true;
  }
  bool DocumentText(std::string_view s) {
    // At most six bytes per input byte ("&quot;"); never a line feed.
    if (!Room(6 * s.size())) return false;
    p_ = DocumentTextInto(p_, s);
    return true;
  }
  // Moves the last `n` characters written `by` places on, for a pad
  // in front of a text whose length was known only once written.
  bool ShiftLast(size_t n, size_t by, char fill) {
    if (!Room(by)) return false;
    std::memmove(p_ - n + by, p_ - n, n);
    std::memset(p_ - n, fill, by);
    p_ += by;
    return true;
  }

 private:
  char* p_;
  char* end_;
  bool crLf_;
};

// Pads `body` (sign and prefix in `prefix`) to the field width.
bool Emit(Writer& out, const Spec& spec, std::string_view prefix, std::string_view body,
          bool zeroAllowed) {
  size_t len = prefix.size() + body.size();
  size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > len ? spec.width - len : 0;
  if (pad == 0) return out.Copy(prefix) && out.Copy(body);
  if (spec.left) return out.Copy(prefix) && out.Copy(body) && out.Fill(pad, ' ');
  if (spec.zero && zeroAllowed) return out.Copy(prefix) && out.Fill(pad, '0') && out.Copy(body);
  return out.Fill(pad, ' ') && out.Copy(prefix) && out.Copy(body);
}

bool FormatInteger(Writer& out, const Spec& spec, const FmtArg& arg) {
  char digits[72];
  char* end = digits;
  char prefix[4];
  size_t prefixLen = 0;
  bool isZero = false;
  if (spec.conv == 'd' || spec.conv == 'i') {
    long long v = arg.AsSigned();
    if (!arg.wide() && arg.kind() == FmtArg::Kind::kUnsigned) {
      v = static_cast<int>(static_cast<unsigned>(arg.AsUnsigned()));
    }
    unsigned long long mag =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
    if (v < 0) {
      prefix[prefixLen++] = '-';
    } else if (spec.plus) {
      prefix[prefixLen++] = '+';
    } else if (spec.space) {
      prefix[prefixLen++] = ' ';
    }
    isZero = v == 0;
  } else {
    unsigned long long v = arg.AsUnsigned();
    int base = spec.conv == 'u' ? 10 : 16;
    end = std::to_chars(digits, digits + sizeof digits, v, base).ptr;
    if (spec.conv == 'X') {
      for (char* p = digits; p < end; ++p) {
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
      }
    }
    if (spec.alt && v != 0 && base == 16) {
      prefix[prefixLen++] = '0';
      prefix[prefixLen++] = spec.conv;
    }
    isZero = v == 0;
  }
  std::string_view body(digits, static_cast<size_t>(end - digits));
  if (spec.precision >= 0) {
    // An explicit precision gives the minimum digit count and turns off '0'.
    std::string_view shown = (spec.precision == 0 && isZero) ? std::string_view() : body;
    char padded[160];
    size_t n = 0;
    if (shown.size() < static_cast<size_t>(spec.precision) && spec.precision < 150) {
      size_t fill = spec.precision - shown.size();
      std::memset(padded, '0', fill);
      n = fill;
    }
    std::memcpy(padded + n, shown.data(), shown.size());
    n += shown.size();
    return Emit(out, spec, std::string_view(prefix, prefixLen), std::string_view(padded, n), false);
  }
  return Emit(out, spec, std::string_view(prefix, prefixLen), body, true);
}

bool FormatFloat(Writer& out, const Spec& spec, double v) {
  int precision = spec.precision < 0 ? 6 : spec.precision;
  if (precision > 60) precision = 60;
  char buf[400];
  bool negative = std::signbit(v);
  double mag = std::fabs(v);
  char prefix[1];
  size_t prefixLen = 0;
  if (negative) {
    prefix[prefixLen++] = '-';
  } else if (spec.plus) {
    prefix[prefixLen++] = '+';
  } else if (spec.space) {
    prefix[prefixLen++] = ' ';
  }
  if (std::isnan(v) || std::isinf(v)) {
    std::string_view body = std::isnan(v) ? "nan" : "inf";
    return Emit(out, spec, std::string_view(prefix, prefixLen), body, false);
  }
  size_t n = FixedDigits(mag, precision, buf);
  if (n == 0) {
    auto res = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, precision);
    n = res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf) : 0;
  }
  if (spec.alt && precision == 0 && n < sizeof buf) buf[n++] = '.';
  return Emit(out, spec, std::string_view(prefix, prefixLen), std::string_view(buf, n), true);
}

bool FormatString(Writer& out, const Spec& spec, const FmtArg& arg) {
  std::string_view s = arg.AsString();
  if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < s.size()) {
    s = s.substr(0, spec.precision);
  }
  if (arg.kind() != FmtArg::Kind::kText) return Emit(out, spec, {}, s, false);
  char* start = out.pos();
  if (!out.DocumentText(s)) return false;
  size_t len = static_cast<size_t>(out.pos() - start);
  if (spec.width <= 0 || static_cast<size_t>(spec.width) <= len) return true;
  size_t pad = static_cast<size_t>(spec.width) - len;
  if (spec.left) return out.Fill(pad, ' ');
  return out.ShiftLast(len, pad, ' ');
}

// Formats into `out`; false when the room ran out.
bool FormatInto(Writer& out, std::string_view format, const FmtArg* args, size_t count) {
  size_t next = 0;
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    const char* pct = static_cast<const char*>(std::memchr(format.data() + i, '%', n - i));
    if (!pct) return out.Copy(format.substr(i));
    size_t at = static_cast<size_t>(pct - format.data());
    if (!out.Copy(format.substr(i, at - i))) return false;
    i = at + 1;
    if (i >= n) break;
    if (format[i] == '%') {
      if (!out.Copy("%")) return false;
      ++i;
      continue;
    }
    Spec spec;
    for (; i < n; ++i) {
      char c = format[i];
      if (c == '-') {
        spec.left = true;
      } else if (c == '+') {
        spec.plus = true;
      } else if (c == ' ') {
        spec.space = true;
      } else if (c == '#') {
        spec.alt = true;
      } else if (c == '0') {
        spec.zero = true;
      } else {
        break;
      }
    }
    while (i < n && format[i] >= '0' && format[i] <= '9') {
      spec.width = spec.width * 10 + (format[i] - '0');
      ++i;
    }
    if (i < n && format[i] == '.') {
      ++i;
      spec.precision = 0;
      while (i < n && format[i] >= '0' && format[i] <= '9') {
        spec.precision = spec.precision * 10 + (format[i] - '0');
        ++i;
      }
    }
    while (i < n && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z')) ++i;
    if (i >= n) break;
    spec.conv = format[i++];
    if (next >= count) {
      // A conversion without an argument is a programming error; keep the
      // line readable instead of reading past the argument list.
      if (!out.Copy("<?>")) return false;
      continue;
    }
    const FmtArg& arg = args[next++];
    bool ok = true;
    switch (spec.conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        if (arg.kind() == FmtArg::Kind::kDouble || arg.kind() == FmtArg::Kind::kString ||
            arg.kind() == FmtArg::Kind::kText) {
          ok = out.Copy("<?>");
        } else {
          ok = FormatInteger(out, spec, arg);
        }
        break;
      case 'f':
      case 'F':
        ok = FormatFloat(out, spec, arg.AsDouble());
        break;
      case 'c': {
        char c = static_cast<char>(arg.AsSigned());
        ok = Emit(out, spec, {}, std::string_view(&c, 1), false);
        break;
      }
      case 's':
        ok = FormatString(out, spec, arg);
        break;
      default:
        ok = out.Copy("<?>");
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Room that is enough for the line unless a field width or precision is
// large: the format twice over (line ends), and per argument its longest
// text.
size_t FirstGuess(std::string_view format, const FmtArg* args, size_t count) {
  size_t room = 2 * format.size() + 64;
  for (size_t k = 0; k < count; ++k) {
    switch (args[k].kind()) {
      case FmtArg::Kind::kString:
        room += 2 * args[k].AsString().size();
        break;
      case FmtArg::Kind::kText:
        room += 6 * args[k].AsString().size();
        break;
      case FmtArg::Kind::kDouble: {
        double a = std::fabs(args[k].AsDouble());
        room += a < 1e9 ? 32 : 400;
        break;
      }
      default:
        room += 32;
        break;
    }
  }
  return room;
}

}  // namespace

char* CopyWithCrLf(char* dst, const char* src, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  constexpr uint64_t kLineFeeds = kOnes * '\n';
  const char* end = src + n;
  while (end - src >= 8) {
    uint64_t word;
    std::memcpy(&word, src, 8);
    uint64_t x = word ^ kLineFeeds;
    uint64_t found = (x - kOnes) & ~x & kHighs;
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
  for (; src < end; ++src) {
    if (*src == '\n') *dst++ = '\r';
    *dst++ = *src;
  }
  return dst;
}

size_t FormatBlock(char* dst, size_t room, bool crLf, std::string_view format, const FmtArg* args,
                   size_t count) {
  Writer out(dst, dst + room, crLf);
  if (!FormatInto(out, format, args, count)) return SIZE_MAX;
  return static_cast<size_t>(out.pos() - dst);
}

size_t FormatRoomGuess(std::string_view format, const FmtArg* args, size_t count) {
  return FirstGuess(format, args, count);
}

void AppendFormat(std::string& out, std::string_view format, const FmtArg* args, size_t count) {
  size_t used = out.size();
  for (size_t room = FirstGuess(format, args, count);; room *= 4) {
    out.resize(used + room);
    size_t n = FormatBlock(out.data() + used, room, false, format, args, count);
    if (n != SIZE_MAX) {
      out.resize(used + n);
      return;
    }
  }
}

void AppendDocumentText(std::string& out, std::string_view text) {
  size_t used = out.size();
  out.resize(used + 6 * text.size());
  char* end = DocumentTextInto(out.data() + used, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace morvane
