// Follows a document while it is written and keeps what the library's
// tables need of it: how many elements of each counted kind it holds, and
// the attributes and runway count of every airport. Only the markup being
// read is held, never the document.
//
// It reads the documents this program writes, in pieces of any size (a tag
// may be split across pieces), and sees their elements as the document
// reader does: comments, processing instructions and declarations are
// passed over, a tag ends at its first '>' (attribute values never hold
// one: the writer makes it "&gt;"), and text between tags is not looked
// at. Most tags are only named and skipped; the airports' start tags alone
// have their attributes read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/library_index.h"
#include "pictures/airport_pictures.h"

namespace morvane {

class CRowSpool;

// "N47 30.00000" / "W122 15.00000" as decimal degrees with six decimals,
// south and west negative; nullopt when the text is not of that form.
std::optional<std::string> CoordinateDegrees(std::string_view text);

class CDocumentCensus {
 public:
  // Counts and airport rows go into `result`.
  explicit CDocumentCensus(FileResult& result);

  // Gives each airport the name of its picture as a run with pictures
  // writes it beside the document: `stem` is the document's name without
  // its extension.
  void NamePictures(std::string stem);

  // Moves the airport rows to `spool` whenever those held pass its share,
  // so that a file of many airports does not hold them all.
  void KeepRowsIn(CRowSpool* spool) { spool_ = spool; }

  void Feed(std::string_view piece);
  // False when the text ended inside a tag, a comment or a declaration.
  bool Finish();

 private:
  enum class State {
    kText,         // between tags
    kOpened,       // right after '<'
    kBang,         // after "<!"
    kBangDash,     // after "<!-"
    kComment,      // after "<!--", up to "-->"
    kInstruction,  // after "<?", up to "?>"
    kDeclaration,  // other "<!...", up to '>'
    kStartName,    // the name of a start tag
    kEndName,      // the name of an end tag
    kTagRest,      // the rest of a tag, up to its '>'
  };
  // The longest name kept; no name that is looked for is longer.
  static constexpr size_t kNameLimit = 24;

  void TakeNameChar(char c);
  // Where a tag's name ends: at a blank, or at the tag's end.
  void NameEnded(bool atBlank);
  // At the '>' of a tag; `last` is the character before it in the tag.
  void TagEnded(char last);
  void StartTag(std::string_view name, bool selfClosing);
  void EndTag(std::string_view name);
  // Where an element ends: at its end tag, or at its start when it closes
  // itself.
  void Ended(std::string_view name, int depth);
  // Reads the airport's start tag, kept in `markup_`.
  void ReadAirport(bool selfClosing);
  // Reads the kinds the airport's DeleteAirport tag, kept in `markup_`,
  // deletes whole.
  void ReadDeletion();

  FileResult& result_;
  State state_ = State::kText;
  // The tag's name so far, up to kNameLimit characters.
  char name_[kNameLimit];
  size_t nameSize_ = 0;
  bool nameTooLong_ = false;
  bool nameDone_ = false;  // a blank ended it before the tag's end
  bool endTag_ = false;
  bool ignoredTag_ = false;  // "<>" or a tag that begins with a blank
  // The whole text of an airport's start tag after its '<', while it is
  // read.
  bool keepMarkup_ = false;
  std::string markup_;
  // The last two characters of the markup seen so far ('\0' for none),
  // for the "-->", "?>" and "/>" that end it.
  char last_ = 0, beforeLast_ = 0;
  int open_ = 0;  // elements started and not yet ended
  // The airport being read, while its element is open.
  std::optional<AirportRow> airport_;
  int airportDepth_ = 0;
  bool inDeletion_ = false;  // inside a DeleteAirport child of the airport
  bool airportSelfClosing_ = false;
  bool namePictures_ = false;
  std::string stem_;
  CPictureNames pictureNames_;
  CRowSpool* spool_ = nullptr;
  uint64_t heldBytes_ = 0;  // of the rows held in the result
};

}  // namespace morvane
