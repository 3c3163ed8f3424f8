// A streaming reader of the documents this program writes.
//
// The document is fed in pieces of any size, as the output's tap shows it
// (a tag, a name or an attribute value may be split across pieces); the
// reader calls `onStart` for every start tag and `onEnd` for every
// element's end, with the element's depth. It holds no more than the name
// of the tag it is in, and the tag's text only when its attributes are
// read, so following a large document costs no memory of its size.
//
// It reads what this program writes, not every XML text: the prolog,
// comments, processing instructions and other `<!...>` declarations are
// passed over, text between tags is ignored, a tag ends at its first '>'
// outside a quoted attribute value, and attribute values have the five
// named entities and numeric character references decoded. CR LF line
// ends are taken like LF.
//
// Most of a document is tags whose attributes nobody reads: those are
// only named and passed over, a stretch at a time (the writer quotes its
// values with '"' and writes '>' in them as "&gt;", so the first '>'
// after an even number of '"' ends the tag).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct XmlAttribute {
  std::string name;
  std::string value;  // with entities decoded
};

struct XmlElement {
  std::string name;
  // Empty unless the reader was asked to read this element's attributes.
  std::vector<XmlAttribute> attributes;
  int depth = 0;  // 0 for FSData, 1 for the top-level elements
  bool selfClosing = false;

  // The value of the first attribute of that name; nullptr when absent.
  const std::string* Find(std::string_view attribute) const;
};

class CDocumentReader {
 public:
  using StartFn = std::function<void(const XmlElement&)>;
  // Called for every element when it ends: after the end tag, and right
  // after `onStart` for a self-closing element. `depth` is the element's
  // own depth, as its start had it.
  using EndFn = std::function<void(std::string_view name, int depth)>;
  // Whether the attributes of a start tag of that name, at that depth,
  // are read; asked when the tag's name is complete.
  using WantedFn = std::function<bool(std::string_view name, int depth)>;

  CDocumentReader(StartFn onStart, EndFn onEnd);

  void Feed(std::string_view piece);
  // False when the text ended inside a tag, a comment or a declaration.
  bool Finish();

  // Only elements that `wanted` accepts get their attributes read; the
  // others come with none, which saves the work of reading them. Without
  // it every element's attributes are read.
  void ReadAttributesOf(WantedFn wanted) { wanted_ = std::move(wanted); }

  // Elements started and not yet ended.
  int OpenElements() const { return open_; }

 private:
  enum class State {
    kText,         // between tags
    kOpened,       // right after '<'
    kBang,         // after "<!"
    kBangDash,     // after "<!-"
    kComment,      // after "<!--", up to "-->"
    kInstruction,  // after "<?", up to "?>"
    kDeclaration,  // other "<!...", up to '>'
    kName,         // the name of a start or end tag
    kRest,         // the rest of a tag after its name, up to its '>'
  };

  void FeedName(std::string_view piece, size_t& at);
  void FeedRest(std::string_view piece, size_t& at);
  void FeedUntil(std::string_view piece, size_t& at, std::string_view end);
  // Where the tag that piece[at...] continues ends: the position of its
  // '>', or npos when it goes on past the piece. Follows the quote it is
  // in across pieces.
  size_t TagEnd(std::string_view piece, size_t at);
  void TagEnded(bool selfClosing);
  void ReadAttributes(std::string_view text);

  StartFn onStart_;
  EndFn onEnd_;
  WantedFn wanted_;
  State state_ = State::kText;
  bool endTag_ = false;
  bool noElement_ = false;  // "< x>": markup that is no element
  bool keep_ = false;       // the tag's text is kept for its attributes
  // The text of the tag after its name, while its attributes are read.
  std::string markup_;
  char quote_ = 0;  // the quote of the attribute value the tag is in
  char last_ = 0;   // the tag's last character seen so far
  // How many characters of the closing "-->" or "?>" have been seen.
  size_t endMatched_ = 0;
  int open_ = 0;
  // Reused from tag to tag, so that its buffers are kept; its name is
  // the tag's name while it is read.
  XmlElement element_;
};

// Decodes the entities of an attribute value: &amp; &lt; &gt; &quot;
// &apos; and &#N; / &#xH; (as UTF-8). Anything else is kept as it is.
std::string DecodeEntities(std::string_view value);
// The same into `out`, replacing what it held.
void DecodeEntitiesInto(std::string_view value, std::string& out);

}  // namespace morvane
