// Pictures of every airport of a document, drawn while the document is
// written: fed the document's pieces (the output's tap), it hands over one
// SVG text per `Airport` element as soon as the element ends, with the
// file name it goes under beside the document.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "pictures/airport_drawing.h"
#include "pictures/document_reader.h"

namespace morvane {

struct AirportPicture {
  std::string fileName;  // "<stem>_<ident>.svg"
  std::string ident, name;
  std::string svg;
};

class CAirportPictures {
 public:
  using PictureFn = std::function<void(const AirportPicture&)>;
  // `stem`: the document's file name without its extension.
  CAirportPictures(std::string stem, PictureFn onPicture);
  CAirportPictures(const CAirportPictures&) = delete;
  CAirportPictures& operator=(const CAirportPictures&) = delete;

  void Feed(std::string_view piece) { reader_.Feed(piece); }
  // False when the document ended inside a tag.
  bool Finish() { return reader_.Finish(); }

  // A function that feeds this object, for the output's tap.
  std::function<void(std::string_view)> Tap() {
    return [this](std::string_view piece) { Feed(piece); };
  }

 private:
  void Airport(AirportDrawing& airport);

  std::string stem_;
  PictureFn onPicture_;
  std::set<std::string> usedNames_;
  CAirportCollector collector_;
  CDocumentReader reader_;
};

// The picture's file name: the stem, '_', the identifier with every
// character but letters, digits, '-' and '_' made '_' (an empty one is
// "airport"), then "_2", "_3", ... when that name is already in `used`,
// and ".svg". The name is added to `used`.
std::string PictureFileName(std::string_view stem, std::string_view ident,
                            std::set<std::string>& used);

}  // namespace morvane
