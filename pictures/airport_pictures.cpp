/*
 * Turns a document's text into airport pictures as it streams through. The reader's element events
 * go to the collector, which calls back as an airport ends; that airport gets a unique file name
 * and then either its SVG or, when `onUndrawn_` is set, only its name and data for the caller to
 * draw.
 */
#include "pictures/airport_pictures.h"

#include <fmt/format.h>

#include <utility>

#include "pictures/airport_svg.h"

namespace morvane {

std::string CPictureNames::Next(std::string_view stem, std::string_view ident) {
  std::string base = std::string(stem) + "_";
  if (ident.empty()) base += "airport";
  for (char c : ident) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_';
    base += plain ? c : '_';
  }
  std::string name = base + ".svg";
  if (used_.count(name) != 0) {
    // Numbering resumes where this base last stopped, so repeats are not counted from 2 again. The
    // loop skips names another identifier took: after "A" and "A_2", a second "A" becomes "A_3".
    unsigned& n = next_.try_emplace(base, 2).first->second;
    do {
      name = fmt::format("{}_{}.svg", base, n++);
    } while (used_.count(name) != 0);
  }
  used_.insert(name);
  return name;
}

CAirportPictures::CAirportPictures(std::string stem, PictureFn onPicture)
    : stem_(std::move(stem)),
      onPicture_(std::move(onPicture)),
      collector_([this](AirportDrawing& airport) { Airport(airport); }),
      reader_([this](const XmlElement& e) { collector_.Start(e); },
              [this](std::string_view name, int depth) { collector_.End(name, depth); }) {
  // Most of a large document is passed over at the cost of finding its
  // tags: only what the pictures are drawn from has its attributes read.
  reader_.ReadAttributesOf(&CAirportCollector::Reads);
}

void CAirportPictures::Airport(AirportDrawing& airport) {
  AirportPicture picture;
  picture.fileName = names_.Next(stem_, airport.ident);
  picture.ident = airport.ident;
  picture.name = airport.name;
  if (onUndrawn_) {
    onUndrawn_(picture, airport);
    return;
  }
  picture.svg = AirportSvg(airport);
  if (onPicture_) onPicture_(picture);
}

}  // namespace morvane
