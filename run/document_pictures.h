// Pictures drawn from the document as it is written (--svg), by a layer
// above the run that knows how to draw them. The run hands over every piece
// of the document, in order, and gives a function that writes a finished
// picture beside the document as one of its outputs, charged to the run's
// budget.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

class CDocumentPictures {
 public:
  // Writes a finished picture, the name of its file and its text: called
  // on the threads that draw, several at once. Nothing when it is written;
  // otherwise the line to report (empty: none), and no later picture is
  // written.
  using WriteFn =
      std::function<std::optional<std::string>(const std::string& fileName, std::string_view text)>;
  // The first failed write, on the thread that calls Feed and Finish, in
  // its place in the document's order.
  using FailureFn = std::function<void(const std::string& line)>;

  virtual ~CDocumentPictures() = default;
  // The next piece of the document.
  virtual void Feed(std::string_view piece) = 0;
  // After the last piece: hands back the pictures not handed back yet. A
  // failure of the drawing (out of memory) is thrown here.
  virtual void Finish() = 0;
};

// Makes the pictures of one run: `stem` is the document's file name without
// its extension, which the pictures are named after; the finished ones are
// written with `write`.
using MakePicturesFn = std::function<std::unique_ptr<CDocumentPictures>(
    std::string stem, CDocumentPictures::WriteFn write, CDocumentPictures::FailureFn onFailure)>;

}  // namespace morvane
