// Follows a document while it is written and keeps what the library's
// tables need of it: how many elements of each counted kind it holds, and
// the attributes and runway count of every airport. Only the markup being
// read is held, never the document.
//
// It reads the documents this program writes, in pieces of any size, with
// the document reader: most tags are only named and passed over; the
// airports' start tags and their DeleteAirport tags alone have their
// attributes read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/library_index.h"
#include "markup/document_reader.h"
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
  CDocumentCensus(const CDocumentCensus&) = delete;
  CDocumentCensus& operator=(const CDocumentCensus&) = delete;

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
  // Whether the attributes of a start tag are read.
  bool Wanted(std::string_view name, int depth) const;
  void Start(const XmlElement& element);
  // Where an element ends: at its end tag, or at its start when it closes
  // itself.
  void Ended(std::string_view name, int depth);
  void ReadAirport(const XmlElement& element);
  // Notes the kinds the airport's DeleteAirport element deletes whole.
  void ReadDeletion(const XmlElement& element);

  FileResult& result_;
  CDocumentReader reader_;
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
