// A streaming reader of the documents this program writes.
//
// The document is fed in pieces of any size, as the output's tap shows it
// (a tag may be split across pieces); the reader calls `onStart` for every
// start tag and `onEnd` for every end tag, with the element's depth. It
// holds no more than the markup construct it is in, so following a large
// document costs no memory of its size.
//
// It reads what this program writes, not every XML text: the prolog,
// comments, processing instructions and other `<!...>` declarations are
// passed over, text between tags is ignored, and attribute values have
// the five named entities and numeric character references decoded. CR LF
// line ends are taken like LF.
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

  CDocumentReader(StartFn onStart, EndFn onEnd);

  void Feed(std::string_view piece);
  // False when the text ended inside a tag, a comment or a declaration.
  bool Finish();

  // Only elements whose name `wanted` accepts get their attributes read;
  // the others come with none, which saves the work of reading them.
  void ReadAttributesOf(std::function<bool(std::string_view name)> wanted) {
    wanted_ = std::move(wanted);
  }

  // Elements started and not yet ended.
  int OpenElements() const { return open_; }

 private:
  enum class State { kText, kMarkup, kComment, kInstruction, kDeclaration };

  void FeedMarkup(std::string_view piece, size_t& at);
  void FeedUntil(std::string_view piece, size_t& at, std::string_view end);
  void TagComplete();
  void StartTag(std::string_view tag);
  void EndTag(std::string_view tag);

  StartFn onStart_;
  EndFn onEnd_;
  std::function<bool(std::string_view)> wanted_;
  State state_ = State::kText;
  // The markup after its '<', while it is incomplete.
  std::string markup_;
  char quote_ = 0;  // the quote of the attribute value the markup is in
  // How many characters of the closing "-->" or "?>" have been seen.
  size_t endMatched_ = 0;
  int open_ = 0;
  XmlElement element_;  // reused, so that its buffers are kept
};

// Decodes the entities of an attribute value: &amp; &lt; &gt; &quot;
// &apos; and &#N; / &#xH; (as UTF-8). Anything else is kept as it is.
std::string DecodeEntities(std::string_view value);
// The same into `out`, replacing what it held.
void DecodeEntitiesInto(std::string_view value, std::string& out);

}  // namespace morvane
