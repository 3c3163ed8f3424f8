/*
 * Turns XML text that arrives in pieces into calls for element starts and ends. Feed runs a state
 * machine over the piece; the state, the open quote, the partial name and the match count live in
 * members, so a tag cut at any character goes on with the next call. FeedName and FeedRest collect
 * a tag and hand it to TagEnded, which keeps the depth count, has ReadAttributes parse the kept
 * text and makes the callbacks. Finish comes after the last piece and tells whether the text
 * stopped between tags.
 */
#include "markup/document_reader.h"

#include <cstdint>
#include <utility>

#include "markup/utf8.h"

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The code point of a numeric reference's digits ("#65" or "#x41"), or
// nothing when they are not one.
bool NumericReference(std::string_view body, uint32_t& code) {
  if (body.size() < 2 || body[0] != '#') return false;
  bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  // Eight digits at most keep the sum below within 32 bits: "FFFFFFFF" just fits. Leading zeros
  // count towards the eight.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = value * (hex ? 16 : 10) + d;
  }
  // Zero, values past the last Unicode code point and surrogates are refused; DecodeEntitiesInto
  // then leaves the reference in the text as it stands.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  code = value;
  return true;
}

// What QuoteMarks finds in a text.
constexpr unsigned kOddQuotes = 1;   // an odd number of '"'
constexpr unsigned kApostrophe = 2;  // a '\''

// One pass, which the compiler makes many bytes at a time.
unsigned QuoteMarks(std::string_view text) {
  // The count may wrap at 256 without harm, since 256 is even and only the lowest bit is used. A
  // text a="x gives 1, a='x' gives 2 and a="it's gives 3.
  unsigned char quotes = 0, apostrophes = 0;
  for (char c : text) {
    quotes += c == '"';
    apostrophes |= c == '\'';
  }
  return (quotes & 1u) | (unsigned{apostrophes} << 1);
}

void SkipBlanks(std::string_view s, size_t& at) {
  while (at < s.size() && IsBlank(s[at])) ++at;
}

}  // namespace

std::string DecodeEntities(std::string_view value) {
  std::string out;
  DecodeEntitiesInto(value, out);
  return out;
}

void DecodeEntitiesInto(std::string_view value, std::string& out) {
  out.clear();
  size_t at = 0;
  while (at < value.size()) {
    size_t amp = value.find('&', at);
    if (amp == std::string_view::npos) {
      out.append(value.substr(at));
      break;
    }
    out.append(value.substr(at, amp - at));
    size_t semi = value.find(';', amp + 1);
    std::string_view body =
        semi == std::string_view::npos ? std::string_view() : value.substr(amp + 1, semi - amp - 1);
    uint32_t code = 0;
    if (body == "amp") {
      out += '&';
    } else if (body == "lt") {
      out += '<';
    } else if (body == "gt") {
      out += '>';
    } else if (body == "quot") {
      out += '"';
    } else if (body == "apos") {
      out += '\'';
    } else if (NumericReference(body, code)) {
      AppendUtf8(out, code);
    } else {
      // No known reference: the '&' stands for itself and the scan resumes right after it, not
      // after the ';'. In "a & b &lt; c" the body " b &lt" fails, yet the second '&' is then found
      // and decoded.
      out += '&';
      at = amp + 1;
      continue;
    }
    at = semi + 1;
  }
}

const std::string* XmlElement::Find(std::string_view attribute) const {
  // ReadAttributes keeps duplicates, and the first one wins here. The pointer leads into
  // `attributes`, so one taken in `onStart` must not be used after that call: later tags overwrite
  // the strings.
  for (const XmlAttribute& a : attributes) {
    if (a.name == attribute) return &a.value;
  }
  return nullptr;
}

CDocumentReader::CDocumentReader(StartFn onStart, EndFn onEnd)
    : onStart_(std::move(onStart)), onEnd_(std::move(onEnd)) {}

void CDocumentReader::Feed(std::string_view piece) {
  size_t at = 0;
  const size_t size = piece.size();
  while (at < size) {
    switch (state_) {
      case State::kText: {
        size_t lt = piece.find('<', at);
        if (lt == std::string_view::npos) return;
        at = lt + 1;
        state_ = State::kOpened;
        endTag_ = false;
        noElement_ = false;
        keep_ = false;
        quote_ = 0;
        last_ = 0;
        element_.name.clear();
        break;
      }
      case State::kOpened: {
        char c = piece[at++];
        if (c == '?') {
          state_ = State::kInstruction;
          endMatched_ = 0;
        } else if (c == '!') {
          state_ = State::kBang;
        } else if (c == '>') {
          state_ = State::kText;  // "<>": no element
        } else if (c == '/') {
          endTag_ = true;
          state_ = State::kName;
        } else if (IsBlank(c)) {
          noElement_ = true;  // "< x>": no element
          last_ = c;
          state_ = State::kRest;
        } else {
          element_.name += c;
          state_ = State::kName;
        }
        break;
      }
      case State::kBang: {
        char c = piece[at++];
        state_ = c == '-' ? State::kBangDash : c == '>' ? State::kText : State::kDeclaration;
        break;
      }
      case State::kBangDash: {
        char c = piece[at++];
        state_ = c == '-' ? State::kComment : c == '>' ? State::kText : State::kDeclaration;
        endMatched_ = 0;
        break;
      }
      case State::kComment:
        FeedUntil(piece, at, "-->");
        break;
      case State::kInstruction:
        FeedUntil(piece, at, "?>");
        break;
      case State::kDeclaration:
        FeedUntil(piece, at, ">");
        break;
      case State::kName:
        FeedName(piece, at);
        break;
      case State::kRest:
        FeedRest(piece, at);
        break;
    }
  }
}

void CDocumentReader::FeedName(std::string_view piece, size_t& at) {
  const size_t from = at;
  while (at < piece.size() && piece[at] != '>' && !IsBlank(piece[at])) ++at;
  element_.name.append(piece.substr(from, at - from));
  if (at == piece.size()) return;
  if (piece[at] == '>') {
    // A tag of a name alone; "<A/>" closes itself.
    ++at;
    state_ = State::kText;
    // A name ended by '>' still holds the slash: "A/" becomes "A" and self-closing. `keep_` is
    // false on this path, so TagEnded clears the attributes and `wanted_` is not asked.
    bool selfClosing = !endTag_ && !element_.name.empty() && element_.name.back() == '/';
    if (selfClosing) element_.name.pop_back();
    TagEnded(selfClosing);
    return;
  }
  last_ = piece[at++];
  state_ = State::kRest;
  if (!endTag_) {
    // `open_` is raised only in TagEnded, so here it is the depth this element will get.
    keep_ = !wanted_ || wanted_(element_.name, open_);
    markup_.clear();
  }
}

void CDocumentReader::FeedRest(std::string_view piece, size_t& at) {
  size_t gt = TagEnd(piece, at);
  size_t to = gt == std::string_view::npos ? piece.size() : gt;
  if (keep_) markup_.append(piece.substr(at, to - at));
  // `last_` outlives the piece: when "/" ends one piece and ">" opens the next, `to` equals `at`
  // and the slash seen earlier still marks the tag as self-closing.
  if (to > at) last_ = piece[to - 1];
  if (gt == std::string_view::npos) {
    at = piece.size();
    return;
  }
  at = gt + 1;
  state_ = State::kText;
  if (noElement_) return;
  TagEnded(!endTag_ && last_ == '/');
}

// In a="x>y"> the first '>' comes after one quote, so `quote_` is set and the search goes on past
// it; the next '"' closes the value, and the second '>' follows no further quote and is returned.
size_t CDocumentReader::TagEnd(std::string_view piece, size_t at) {
  constexpr size_t npos = std::string_view::npos;
  while (at < piece.size()) {
    if (quote_) {
      size_t close = piece.find(quote_, at);
      if (close == npos) return npos;
      at = close + 1;
      quote_ = 0;
      continue;
    }
    // Outside a value: up to the next '>', values quoted with '"' leave
    // the tag outside a value when their quotes are even.
    const size_t gt = piece.find('>', at);
    const size_t end = gt == npos ? piece.size() : gt;
    const unsigned marks = QuoteMarks(piece.substr(at, end - at));
    // The parity of '"' proves nothing once an apostrophe is there: a='"'> has a single '"' and
    // yet ends at that '>'.
    if (!(marks & kApostrophe)) {
      const bool odd = marks & kOddQuotes;
      if (odd) quote_ = '"';
      if (gt == npos || !odd) return gt;
      at = gt + 1;  // the '>' is inside a value
      continue;
    }
    // A value quoted with '\'' (or holding one): a character at a time,
    // to the tag's end.
    for (; at < piece.size(); ++at) {
      char c = piece[at];
      if (quote_) {
        if (c == quote_) quote_ = 0;
      } else if (c == '"' || c == '\'') {
        quote_ = c;
      } else if (c == '>') {
        return at;
      }
    }
  }
  return npos;
}

void CDocumentReader::FeedUntil(std::string_view piece, size_t& at, std::string_view end) {
  // Every character of `end` but the last is the same, so a run of them
  // longer than needed still leaves the longest match.
  const size_t last = end.size() - 1;
  // `endMatched_` stops at `last`, so "--->" counts 1, 2, 2 and then closes at '>'. For the
  // one-character ">" `last` is 0 and the first '>' ends it.
  while (at < piece.size()) {
    char c = piece[at++];
    if (endMatched_ == last && c == end[last]) {
      state_ = State::kText;
      endMatched_ = 0;
      return;
    }
    if (last > 0 && c == end[0]) {
      if (endMatched_ < last) ++endMatched_;
    } else {
      endMatched_ = 0;
    }
  }
}

void CDocumentReader::TagEnded(bool selfClosing) {
  if (endTag_) {
    // Lowered before the call, so that the end reports the depth its start had. Names are not
    // compared, and a surplus end tag reports depth 0.
    if (open_ > 0) --open_;
    if (onEnd_) onEnd_(element_.name, open_);
    return;
  }
  if (keep_) {
    std::string_view text = markup_;
    // The slash is the last character of `markup_`: `keep_` is set only for tags that go through
    // FeedRest, which stores the slash before it calls here.
    if (selfClosing) text.remove_suffix(1);
    ReadAttributes(text);
  } else {
    element_.attributes.clear();
  }
  element_.depth = open_;
  element_.selfClosing = selfClosing;
  if (!selfClosing) ++open_;
  if (onStart_) onStart_(element_);
  if (selfClosing && onEnd_) onEnd_(element_.name, element_.depth);
}

void CDocumentReader::ReadAttributes(std::string_view tag) {
  // The strings of the element before are reused: a run of elements whose
  // attributes are read allocates little.
  size_t count = 0;
  size_t at = 0;
  for (;;) {
    SkipBlanks(tag, at);
    size_t nameStart = at;
    while (at < tag.size() && !IsBlank(tag[at]) && tag[at] != '=') ++at;
    if (at == nameStart) break;
    std::string_view name = tag.substr(nameStart, at - nameStart);
    SkipBlanks(tag, at);
    if (at >= tag.size() || tag[at] != '=') break;
    ++at;
    SkipBlanks(tag, at);
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) break;
    char quote = tag[at++];
    size_t close = tag.find(quote, at);
    if (close == std::string_view::npos) break;
    if (count == element_.attributes.size()) element_.attributes.emplace_back();
    XmlAttribute& attribute = element_.attributes[count++];
    attribute.name.assign(name);
    DecodeEntitiesInto(tag.substr(at, close - at), attribute.value);
    at = close + 1;
  }
  // Cuts off slots left from an earlier element: after one with three attributes, a tag with one
  // fills slot 0 and shrinks the list to 1. Text that breaks the name="value" form ends the loop,
  // and the attributes read before it stay.
  element_.attributes.resize(count);
}

bool CDocumentReader::Finish() {
  // Taken before the reset below. `open_` is left alone, so elements that were never closed do not
  // make this false; OpenElements tells of them.
  bool complete = state_ == State::kText;
  state_ = State::kText;
  markup_.clear();
  quote_ = 0;
  endMatched_ = 0;
  return complete;
}

}  // namespace morvane
