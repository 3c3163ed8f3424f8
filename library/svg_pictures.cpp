/*
 * Adapts a picture thread to the document-pictures interface: pieces of the document are fed in,
 * and each picture goes out through the write function as a file name and its SVG text.
 */
#include "library/svg_pictures.h"

#include <utility>

#include "pictures/picture_thread.h"

namespace morvane {

namespace {

class CSvgPictures final : public CDocumentPictures {
 public:
  CSvgPictures(std::string stem, WriteFn write, FailureFn onFailure)
      : thread_(
            std::move(stem),
            [write = std::move(write)](const AirportPicture& picture) {
              // The write's result is handed back to the picture thread.
              return write(picture.fileName, picture.svg);
            },
            std::move(onFailure)) {}

  void Feed(std::string_view piece) override { thread_.Feed(piece); }
  void Finish() override { thread_.Finish(); }

 private:
  CPictureThread thread_;
};

}  // namespace

MakePicturesFn SvgPictures() {
  // Captures nothing, so each call makes an independent object.
  return [](std::string stem, CDocumentPictures::WriteFn write,
            CDocumentPictures::FailureFn onFailure) {
    return std::unique_ptr<CDocumentPictures>(
        std::make_unique<CSvgPictures>(std::move(stem), std::move(write), std::move(onFailure)));
  };
}

}  // namespace morvane
