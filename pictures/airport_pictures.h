// Pictures of every airport of a document, drawn while the document is
// written: fed the document's pieces (the output's tap), it hands over one
// SVG text per `Airport` element as soon as the element ends, with the
// file name it goes under beside the document.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "markup/document_reader.h"
#include "pictures/airport_drawing.h"

namespace morvane {

// The pictures' file names of one document: the stem, '_', the
// identifier with every character but letters, digits, '-' and '_' made
// '_' (an empty one is "airport"), then "_2", "_3", ... when that name was
// given before, and ".svg". Many airports of one identifier cost no more
// than different ones.
class CPictureNames {
 public:
  std::string Next(std::string_view stem, std::string_view ident);

 private:
  std::unordered_set<std::string> used_;
  // The number to try next after each name without its number.
  std::unordered_map<std::string, unsigned> next_;
};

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

  // Hands each airport over named but not drawn (its `svg` empty), with
  // what it is drawn from, in place of `onPicture`, for the caller to draw
  // it elsewhere with AirportSvg.
  using UndrawnFn = std::function<void(AirportPicture&, AirportDrawing&)>;
  void DrawElsewhere(UndrawnFn onUndrawn) { onUndrawn_ = std::move(onUndrawn); }

  // A function that feeds this object, for the output's tap.
  std::function<void(std::string_view)> Tap() {
    return [this](std::string_view piece) { Feed(piece); };
  }

 private:
  void Airport(AirportDrawing& airport);

  std::string stem_;
  PictureFn onPicture_;
  UndrawnFn onUndrawn_;
  CPictureNames names_;
  CAirportCollector collector_;
  CDocumentReader reader_;
};

}  // namespace morvane
