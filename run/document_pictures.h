// Pictures drawn from the document as it is written (--svg), by a layer
// above the run that knows how to draw them. The run hands over every piece
// of the document, in order, and writes each picture handed back beside the
// document as one of its outputs, charged to the run's budget.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace morvane {

class CDocumentPictures {
 public:
  // A finished picture: the name of its file and its text. Called on the
  // thread that calls Feed and Finish.
  using PictureFn = std::function<void(const std::string& fileName, std::string_view text)>;

  virtual ~CDocumentPictures() = default;
  // The next piece of the document.
  virtual void Feed(std::string_view piece) = 0;
  // After the last piece: hands back the pictures not handed back yet. A
  // failure of the drawing (out of memory) is thrown here.
  virtual void Finish() = 0;
};

// Makes the pictures of one run: `stem` is the document's file name without
// its extension, which the pictures are named after; the finished ones go
// to `onPicture`.
using MakePicturesFn = std::function<std::unique_ptr<CDocumentPictures>(
    std::string stem, CDocumentPictures::PictureFn onPicture)>;

}  // namespace morvane
