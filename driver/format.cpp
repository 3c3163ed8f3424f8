#include "driver/format.h"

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

// Pads `body` (sign and prefix in `prefix`) to the field width.
void Emit(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body,
          bool zeroAllowed) {
  size_t len = prefix.size() + body.size();
  size_t pad = spec.width > 0 && static_cast<size_t>(spec.width) > len ? spec.width - len : 0;
  if (pad == 0) {
    out.append(prefix);
    out.append(body);
  } else if (spec.left) {
    out.append(prefix);
    out.append(body);
    out.append(pad, ' ');
  } else if (spec.zero && zeroAllowed) {
    out.append(prefix);
    out.append(pad, '0');
    out.append(body);
  } else {
    out.append(pad, ' ');
    out.append(prefix);
    out.append(body);
  }
}

void FormatInteger(std::string& out, const Spec& spec, const FmtArg& arg) {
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
    Emit(out, spec, std::string_view(prefix, prefixLen), std::string_view(padded, n), false);
    return;
  }
  Emit(out, spec, std::string_view(prefix, prefixLen), body, true);
}

void FormatFloat(std::string& out, const Spec& spec, double v) {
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
    Emit(out, spec, std::string_view(prefix, prefixLen), body, false);
    return;
  }
  auto res = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, precision);
  size_t n = res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf) : 0;
  if (spec.alt && precision == 0 && n < sizeof buf) buf[n++] = '.';
  Emit(out, spec, std::string_view(prefix, prefixLen), std::string_view(buf, n), true);
}

void FormatString(std::string& out, const Spec& spec, const FmtArg& arg) {
  std::string_view s = arg.AsString();
  if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < s.size()) {
    s = s.substr(0, spec.precision);
  }
  if (arg.kind() == FmtArg::Kind::kText) {
    if (spec.width == 0) {
      AppendDocumentText(out, s);
      return;
    }
    std::string escaped;
    AppendDocumentText(escaped, s);
    Emit(out, spec, {}, escaped, false);
    return;
  }
  Emit(out, spec, {}, s, false);
}

}  // namespace

void AppendFormat(std::string& out, std::string_view format, const FmtArg* args, size_t count) {
  size_t next = 0;
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, pct - i));
    i = pct + 1;
    if (i >= n) break;
    if (format[i] == '%') {
      out.push_back('%');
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
      out.append("<?>");
      continue;
    }
    const FmtArg& arg = args[next++];
    switch (spec.conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        if (arg.kind() == FmtArg::Kind::kDouble || arg.kind() == FmtArg::Kind::kString ||
            arg.kind() == FmtArg::Kind::kText) {
          out.append("<?>");
        } else {
          FormatInteger(out, spec, arg);
        }
        break;
      case 'f':
      case 'F':
        FormatFloat(out, spec, arg.AsDouble());
        break;
      case 'c': {
        char c = static_cast<char>(arg.AsSigned());
        Emit(out, spec, {}, std::string_view(&c, 1), false);
        break;
      }
      case 's':
        FormatString(out, spec, arg);
        break;
      default:
        out.append("<?>");
        break;
    }
  }
}

namespace {

// Unicode code points of Windows-1252 bytes 0x80 to 0x9F; the five bytes the
// code page leaves undefined map to the code point of the same number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void AppendDocumentText(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') continue;
    out.append(text.data() + start, i - start);
    start = i + 1;
    if (c == '&') {
      out.append("&amp;");
    } else if (c == '<') {
      out.append("&lt;");
    } else if (c == '>') {
      out.append("&gt;");
    } else if (c == '"') {
      out.append("&quot;");
    } else if (c < 0x20) {
      out.push_back('?');
    } else {
      uint32_t cp = c < 0xA0 ? kCp1252High[c - 0x80] : c;
      if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
      }
    }
  }
  out.append(text.data() + start, text.size() - start);
}

}  // namespace morvane
