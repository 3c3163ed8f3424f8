#include "library/svg_pictures.h"

#include <utility>

#include "pictures/picture_thread.h"

namespace morvane {

namespace {

class CSvgPictures final : public CDocumentPictures {
 public:
  CSvgPictures(std::string stem, PictureFn onPicture)
      : thread_(std::move(stem), [onPicture = std::move(onPicture)](const AirportPicture& picture) {
          onPicture(picture.fileName, picture.svg);
        }) {}

  void Feed(std::string_view piece) override { thread_.Feed(piece); }
  void Finish() override { thread_.Finish(); }

 private:
  CPictureThread thread_;
};

}  // namespace

MakePicturesFn SvgPictures() {
  return [](std::string stem, CDocumentPictures::PictureFn onPicture) {
    return std::unique_ptr<CDocumentPictures>(
        std::make_unique<CSvgPictures>(std::move(stem), std::move(onPicture)));
  };
}

}  // namespace morvane
