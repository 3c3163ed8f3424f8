#include "kit/xml_check.h"

#include <set>
#include <vector>

namespace morvane::kit {

namespace {

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Checker {
 public:
  explicit Checker(std::string_view doc) : d_(doc) {}

  std::string Run() {
    if (std::string e = CheckCharacters(); !e.empty()) return e;
    bool rootSeen = false;
    while (p_ < d_.size()) {
      if (d_[p_] != '<') {
        if (stack_.empty() && !IsSpace(d_[p_])) return Fault("text outside the root element");
        if (d_[p_] == '&') {
          if (std::string e = Reference(); !e.empty()) return e;
          continue;
        }
        if (d_[p_] == '>') return Fault("bare '>' in text");
        ++p_;
        continue;
      }
      if (Starts("<?")) {
        if (!Skip("?>")) return Fault("unterminated processing instruction");
      } else if (Starts("<!--")) {
        if (!Skip("-->")) return Fault("unterminated comment");
      } else if (Starts("</")) {
        p_ += 2;
        std::string name = Name();
        if (name.empty()) return Fault("end tag without a name");
        while (p_ < d_.size() && IsSpace(d_[p_])) ++p_;
        if (p_ >= d_.size() || d_[p_] != '>') return Fault("end tag not closed");
        ++p_;
        if (stack_.empty() || stack_.back() != name)
          return Fault("end tag </" + name + "> unmatched");
        stack_.pop_back();
      } else {
        if (stack_.empty() && rootSeen) return Fault("a second root element");
        rootSeen = true;
        if (std::string e = StartTag(); !e.empty()) return e;
      }
    }
    if (!stack_.empty()) return "element <" + stack_.back() + "> is never closed";
    if (!rootSeen) return "no root element";
    return "";
  }

 private:
  std::string CheckCharacters() {
    for (size_t i = 0; i < d_.size();) {
      unsigned char c = static_cast<unsigned char>(d_[i]);
      if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return At(i, "control character");
      size_t n = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
      if (n == 0 || i + n > d_.size()) return At(i, "invalid UTF-8");
      for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(d_[i + k]) >> 6) != 0x2) return At(i, "invalid UTF-8");
      }
      i += n;
    }
    return "";
  }

  std::string StartTag() {
    ++p_;
    std::string name = Name();
    if (name.empty()) return Fault("start tag without a name");
    std::set<std::string> attributes;
    for (;;) {
      bool spaced = false;
      while (p_ < d_.size() && IsSpace(d_[p_])) ++p_, spaced = true;
      if (p_ >= d_.size()) return Fault("start tag <" + name + "> not closed");
      if (Starts("/>")) {
        p_ += 2;
        return "";
      }
      if (d_[p_] == '>') {
        ++p_;
        stack_.push_back(name);
        return "";
      }
      if (!spaced) return Fault("attributes of <" + name + "> not separated");
      std::string attribute = Name();
      if (attribute.empty()) return Fault("bad attribute in <" + name + ">");
      if (!attributes.insert(attribute).second) return Fault("attribute " + attribute + " twice");
      while (p_ < d_.size() && IsSpace(d_[p_])) ++p_;
      if (p_ >= d_.size() || d_[p_] != '=') return Fault("attribute " + attribute + " without =");
      ++p_;
      while (p_ < d_.size() && IsSpace(d_[p_])) ++p_;
      if (p_ >= d_.size() || (d_[p_] != '"' && d_[p_] != '\'')) {
        return Fault("attribute " + attribute + " not quoted");
      }
      char quote = d_[p_++];
      while (p_ < d_.size() && d_[p_] != quote) {
        if (d_[p_] == '<') return Fault("'<' in attribute " + attribute);
        if (d_[p_] == '&') {
          if (std::string e = Reference(); !e.empty()) return e;
          continue;
        }
        ++p_;
      }
      if (p_ >= d_.size()) return Fault("attribute " + attribute + " not closed");
      ++p_;
    }
  }

  std::string Reference() {
    size_t end = d_.find(';', p_);
    if (end == std::string_view::npos) return Fault("bare '&'");
    std::string_view ref = d_.substr(p_ + 1, end - p_ - 1);
    static const std::set<std::string_view> kEntities = {"amp", "lt", "gt", "quot", "apos"};
    bool ok = kEntities.count(ref) != 0;
    if (!ok && ref.size() > 1 && ref[0] == '#') {
      ok = true;
      bool hex = ref[1] == 'x';
      for (size_t i = hex ? 2 : 1; i < ref.size(); ++i) {
        char c = ref[i];
        bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        ok = ok && digit;
      }
      ok = ok && ref.size() > (hex ? 2u : 1u);
    }
    if (!ok) return Fault("bare '&'");
    p_ = end + 1;
    return "";
  }

  std::string Name() {
    size_t start = p_;
    if (p_ < d_.size() && IsNameStart(d_[p_])) {
      while (p_ < d_.size() && IsNameChar(d_[p_])) ++p_;
    }
    return std::string(d_.substr(start, p_ - start));
  }

  bool Starts(std::string_view s) const { return d_.substr(p_, s.size()) == s; }
  bool Skip(std::string_view end) {
    size_t at = d_.find(end, p_);
    if (at == std::string_view::npos) return false;
    p_ = at + end.size();
    return true;
  }

  std::string At(size_t at, const std::string& what) const {
    size_t line = 1;
    for (size_t i = 0; i < at && i < d_.size(); ++i) line += d_[i] == '\n';
    return what + " on line " + std::to_string(line);
  }
  std::string Fault(const std::string& what) const { return At(p_, what); }

  std::string_view d_;
  size_t p_ = 0;
  std::vector<std::string> stack_;
};

}  // namespace

std::string XmlProblem(std::string_view document) { return Checker(document).Run(); }

}  // namespace morvane::kit
