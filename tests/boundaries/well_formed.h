// A small well-formedness check of the documents the tool writes: one root
// element, balanced tags, quoted attributes, and no '<' or bare '&' in text
// or attribute values. Enough for element-and-attribute documents; it does
// not read DTDs or CDATA.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::testing {

// ASCII only. Any other byte ends the name, so "<ab$>" is read as "ab" and then fails at the '$'.
inline bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

// An '&' must open one of the five predefined entities.
inline bool EntitiesAreValid(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // Matters for attribute values; text runs handed in by WellFormedError already stop before the
    // next '<'.
    if (s[i] == '<') return false;
    if (s[i] != '&') continue;
    bool known = false;
    for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      // `substr` clamps at the end, so a cut-off "&am" matches nothing. Numeric references such as
      // "&#38;" are refused too.
      if (s.substr(i, e.size()) == e) known = true;
    }
    if (!known) return false;
  }
  return true;
}

// Empty when the document is well-formed, else what is wrong and where.
inline std::string WellFormedError(std::string_view doc) {
  // Names of the elements still open, innermost last; an end tag must match the last one.
  std::vector<std::string> open;
  bool rootSeen = false;
  size_t i = 0;
  // Captures `i` by reference, so the position is where the current text run or tag starts, not
  // where scanning stopped inside it.
  auto fail = [&](std::string_view what) { return std::string(what) + " at " + std::to_string(i); };
  while (i < doc.size()) {
    size_t lt = doc.find('<', i);
    std::string_view text = doc.substr(i, lt == std::string_view::npos ? doc.size() - i : lt - i);
    if (!EntitiesAreValid(text)) return fail("bad character data");
    if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      return fail("text outside the root element");
    }
    if (lt == std::string_view::npos) break;
    i = lt;
    if (doc.substr(i, 4) == "<!--") {
      // The search starts behind the opener, so the dashes of "<!-->" can't close it as well.
      size_t end = doc.find("-->", i + 4);
      if (end == std::string_view::npos) return fail("unclosed comment");
      i = end + 3;
      continue;
    }
    if (doc.substr(i, 2) == "<?") {
      size_t end = doc.find("?>", i + 2);
      if (end == std::string_view::npos) return fail("unclosed declaration");
      i = end + 2;
      continue;
    }
    bool closing = doc.substr(i, 2) == "</";
    size_t p = i + (closing ? 2 : 1);
    size_t nameStart = p;
    while (p < doc.size() && IsNameChar(doc[p])) ++p;
    std::string name(doc.substr(nameStart, p - nameStart));
    // "<!DOCTYPE" and "<![CDATA[" end up here, since '!' is no name character.
    if (name.empty()) return fail("tag without a name");
    auto skipSpace = [&] {
      while (p < doc.size() &&
             (doc[p] == ' ' || doc[p] == '\t' || doc[p] == '\r' || doc[p] == '\n'))
        ++p;
    };
    if (closing) {
      skipSpace();
      if (p >= doc.size() || doc[p] != '>') return fail("bad end tag");
      // The emptiness test must come first: `back()` on an empty vector is undefined.
      if (open.empty() || open.back() != name) return fail("unbalanced end tag </" + name + ">");
      open.pop_back();
      i = p + 1;
      continue;
    }
    std::vector<std::string> attributes;
    while (true) {
      // If `skipSpace` doesn't move `p`, two attributes touch, as in a="1"b="2". The check comes
      // after the one for the tag's end, which needs no blank.
      size_t before = p;
      skipSpace();
      if (p >= doc.size()) return fail("unclosed tag <" + name + ">");
      if (doc[p] == '>' || doc.substr(p, 2) == "/>") break;
      if (p == before) return fail("attribute without a blank before it");
      size_t a = p;
      while (p < doc.size() && IsNameChar(doc[p])) ++p;
      std::string attribute(doc.substr(a, p - a));
      if (attribute.empty()) return fail("bad attribute");
      for (const std::string& seen : attributes) {
        if (seen == attribute) return fail("repeated attribute " + attribute);
      }
      attributes.push_back(attribute);
      skipSpace();
      if (p >= doc.size() || doc[p] != '=') return fail("attribute without a value");
      ++p;
      skipSpace();
      if (p >= doc.size() || (doc[p] != '"' && doc[p] != '\'')) return fail("unquoted value");
      char quote = doc[p];
      // Only the same quote closes the value, so the other kind may appear inside it.
      size_t end = doc.find(quote, p + 1);
      if (end == std::string_view::npos) return fail("unclosed value");
      if (!EntitiesAreValid(doc.substr(p + 1, end - p - 1))) return fail("bad attribute value");
      p = end + 1;
    }
    // The loop above is left only at '>' or "/>", so one character tells them apart.
    bool empty = doc[p] == '/';
    // With nothing open, this tag is a root, and a self-closing one counts as well.
    if (open.empty()) {
      if (rootSeen) return fail("second root element");
      rootSeen = true;
    }
    if (!empty) open.push_back(name);
    i = p + (empty ? 2 : 1);
  }
  // Text may run out with elements open; the innermost is named. An empty document gets past this
  // and fails on the missing root.
  if (!open.empty()) return "unclosed element <" + open.back() + ">";
  if (!rootSeen) return "no root element";
  return {};
}

}  // namespace morvane::testing
