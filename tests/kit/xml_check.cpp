/*
 * Checks the form of an XML document by recursive descent, after a first pass over its characters.
 * The checker holds a view of the text, a position and the first problem. The parsing methods move
 * the position past what they accept and return true, or record a problem and return false, which
 * their callers hand straight up to Run(). A message takes its line from that position, so the
 * position must be set before Fail() is called. A checker serves for one Run(), as nothing resets
 * this state.
 */
#include "kit/xml_check.h"

#include <cstdint>
#include <set>
#include <vector>

namespace morvane::kit {

namespace {

class CChecker {
 public:
  explicit CChecker(std::string_view text) : s_(text) {}

  std::string Run() {
    if (!CharactersAreValid()) return problem_;
    // "<?xml" needs a blank after it to be the declaration; "<?xml-stylesheet" is left to Misc()
    // as an ordinary instruction.
    if (Starts("<?xml") && s_.size() > 5 && IsSpace(s_[5])) {
      if (!ProcessingInstruction(true)) return problem_;
    }
    if (!Misc()) return problem_;
    if (!Starts("<")) return Fail("no root element");
    if (!Element()) return problem_;
    if (!Misc()) return problem_;
    if (at_ != s_.size()) return Fail("text after the root element");
    return {};
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool IsNameStart(unsigned char c) {
    // Bytes from 0x80 up belong to characters of several bytes, which the first pass has already
    // checked, so names can be taken byte by byte.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
  }
  static bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }

  std::string Fail(std::string_view what) {
    if (problem_.empty()) {
      int line = 1;
      for (size_t i = 0; i < at_ && i < s_.size(); ++i) line += s_[i] == '\n';
      problem_ = "line " + std::to_string(line) + ": " + std::string(what);
    }
    return problem_;
  }
  bool Bad(std::string_view what) {
    Fail(what);
    return false;
  }

  bool Starts(std::string_view t) const { return s_.substr(at_, t.size()) == t; }
  void SkipSpace() {
    while (at_ < s_.size() && IsSpace(s_[at_])) ++at_;
  }

  // Every character is valid UTF-8 and one that XML allows.
  bool CharactersAreValid() {
    for (size_t i = 0; i < s_.size();) {
      unsigned char c = static_cast<unsigned char>(s_[i]);
      uint32_t cp = c;
      // The lead byte gives the length: below 0x80 one byte, 0xC2 to 0xDF two, 0xE0 to 0xEF three,
      // 0xF0 to 0xF4 four. Zero marks a byte that cannot begin a character.
      size_t n = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
      if (n == 0 || i + n > s_.size()) {
        at_ = i;
        return Bad("not UTF-8");
      }
      if (n > 1) {
        // The mask keeps the value bits of the lead byte (0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes),
        // and each later byte adds six: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        cp = c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
          unsigned char d = static_cast<unsigned char>(s_[i + k]);
          if ((d & 0xC0) != 0x80) {
            at_ = i;
            return Bad("not UTF-8");
          }
          cp = cp << 6 | (d & 0x3F);
        }
        // The least code point for each length, so that an overlong form is refused: E0 80 80
        // decodes to 0, below 0x800. Surrogates pass here and are refused by IsXmlChar().
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF) {
          at_ = i;
          return Bad("not UTF-8");
        }
      }
      if (!IsXmlChar(cp)) {
        at_ = i;
        return Bad("a character XML does not allow");
      }
      i += n;
    }
    return true;
  }
  static bool IsXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
  }

  bool Name(std::string* name) {
    size_t start = at_;
    if (at_ >= s_.size() || !IsNameStart(static_cast<unsigned char>(s_[at_]))) {
      return Bad("a name expected");
    }
    while (at_ < s_.size() && IsNameChar(static_cast<unsigned char>(s_[at_]))) ++at_;
    if (name) *name = std::string(s_.substr(start, at_ - start));
    return true;
  }

  // Comments, processing instructions and blanks outside the root.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<?")) {
        if (!ProcessingInstruction(false)) return false;
      } else if (Starts("<!")) {
        return Bad("a declaration this check does not take");
      } else {
        return true;
      }
    }
  }

  bool Comment() {
    at_ += 4;
    // The search is for "--" and not for "-->", so that an earlier "--" within the comment is
    // found and refused.
    size_t end = s_.find("--", at_);
    if (end == std::string_view::npos) return Bad("comment not closed");
    if (end + 2 >= s_.size() || s_[end + 2] != '>') {
      at_ = end;
      return Bad("'--' inside a comment");
    }
    at_ = end + 3;
    return true;
  }

  bool ProcessingInstruction(bool declaration) {
    at_ += 2;
    std::string target;
    if (!Name(&target)) return false;
    // Setting bit 0x20 folds ASCII letters to lower case, so "XML" and "Xml" are refused as
    // targets too.
    if (!declaration && (target.size() == 3 && (target[0] | 0x20) == 'x' &&
                         (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')) {
      return Bad("the XML declaration is allowed only at the start");
    }
    size_t end = s_.find("?>", at_);
    if (end == std::string_view::npos) return Bad("processing instruction not closed");
    // A target may run straight into "?>"; otherwise a blank has to part it from the data.
    if (end != at_ && !IsSpace(s_[at_])) return Bad("processing instruction target not ended");
    at_ = end + 2;
    return true;
  }

  bool Reference() {
    ++at_;  // '&'
    size_t end = s_.find(';', at_);
    if (end == std::string_view::npos) return Bad("'&' without ';'");
    std::string_view ref = s_.substr(at_, end - at_);
    if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") {
      at_ = end + 1;
      return true;
    }
    if (ref.size() >= 2 && ref[0] == '#') {
      bool hex = ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      // Eight digits at most keep the value within 32 bits, 0xFFFFFFFF being the largest, so the
      // sum below cannot wrap round to an allowed character.
      if (digits.empty() || digits.size() > 8) return Bad("bad character reference");
      uint32_t cp = 0;
      for (char d : digits) {
        int v = d >= '0' && d <= '9'          ? d - '0'
                : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                              : -1;
        if (v < 0) return Bad("bad character reference");
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      }
      if (!IsXmlChar(cp)) return Bad("character reference to a character XML does not allow");
      at_ = end + 1;
      return true;
    }
    return Bad("reference to an undeclared entity");
  }

  // Calls itself for child elements, so the call stack is as deep as the nesting, and the `name`
  // of each call is what its end tag has to match.
  bool Element() {
    ++at_;  // '<'
    std::string name;
    if (!Name(&name)) return false;
    std::set<std::string> seen;
    for (;;) {
      // The position before the blanks tells whether there were any: a="1"b="2" fails at b, while
      // "/>" and ">" need no blank before them.
      size_t before = at_;
      SkipSpace();
      if (Starts("/>")) {
        at_ += 2;
        return true;
      }
      if (Starts(">")) {
        ++at_;
        break;
      }
      if (at_ == before) return Bad("blank expected between attributes");
      std::string attribute;
      if (!Name(&attribute)) return false;
      if (!seen.insert(attribute).second) return Bad("attribute given twice");
      SkipSpace();
      if (!Starts("=")) return Bad("'=' expected");
      ++at_;
      SkipSpace();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) {
        return Bad("quoted value expected");
      }
      char quote = s_[at_++];
      while (at_ < s_.size() && s_[at_] != quote) {
        if (s_[at_] == '<') return Bad("'<' in an attribute value");
        if (s_[at_] == '&') {
          if (!Reference()) return false;
        } else {
          ++at_;
        }
      }
      if (at_ >= s_.size()) return Bad("attribute value not closed");
      ++at_;
    }
    // Content up to the end tag.
    for (;;) {
      if (at_ >= s_.size()) return Bad("element " + name + " not closed");
      if (Starts("</")) {
        at_ += 2;
        std::string end;
        if (!Name(&end)) return false;
        if (end != name) return Bad("end tag " + end + " does not match " + name);
        SkipSpace();
        if (!Starts(">")) return Bad("'>' expected");
        ++at_;
        return true;
      }
      // The longer openings are tested before the bare "<", which would take them for child
      // elements. Other "<!" forms do reach Element() and fail there, as '!' cannot begin a name.
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<![CDATA[")) {
        size_t end = s_.find("]]>", at_);
        if (end == std::string_view::npos) return Bad("CDATA section not closed");
        at_ = end + 3;
      } else if (Starts("<?")) {
        if (!ProcessingInstruction(false)) return false;
      } else if (Starts("<")) {
        if (!Element()) return false;
      } else if (s_[at_] == '&') {
        if (!Reference()) return false;
      } else if (Starts("]]>")) {
        return Bad("']]>' in text");
      } else {
        ++at_;
      }
    }
  }

  // A view that owns nothing: the text has to outlive the checker.
  std::string_view s_;
  size_t at_ = 0;
  std::string problem_;
};

}  // namespace

std::string XmlCheck(std::string_view document) { return CChecker(document).Run(); }

}  // namespace morvane::kit
