// Follows a document while it is written and keeps what the library's
// tables need of it: how many elements of each counted kind it holds, and
// the attributes and runway count of every airport. Only the markup being
// read is held, never the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "library/library_index.h"
#include "pictures/document_reader.h"

namespace morvane {

// "N47 30.00000" / "W122 15.00000" as decimal degrees with six decimals,
// south and west negative; nullopt when the text is not of that form.
std::optional<std::string> CoordinateDegrees(std::string_view text);

class CDocumentCensus {
 public:
  // Counts and airport rows go into `result`.
  explicit CDocumentCensus(FileResult& result);

  void Feed(std::string_view piece) { reader_.Feed(piece); }
  bool Finish() { return reader_.Finish(); }

 private:
  void OnStart(const XmlElement& element);
  void OnEnd(std::string_view name, int depth);

  FileResult& result_;
  CDocumentReader reader_;
  // The airport being read, while its element is open.
  std::optional<AirportRow> airport_;
  int airportDepth_ = 0;
};

}  // namespace morvane
