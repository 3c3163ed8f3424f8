// Writes a library page of many airports, as a library run with pictures
// writes it, with one picture file that every row shows: the input of
// bench/page.sh, which times the page in the browser.
//   morvane_page <folder> [airports (default 24000)]
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kit/run_kit.h"
#include "kit/sample.h"
#include "library/library_index.h"
#include "pictures/airport_pictures.h"
#include "pictures/library_page.h"

int main(int argc, char** argv) {
  using namespace morvane;
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvane_page <folder> [airports]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const long count = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 24000;
  kit::KitRun run = kit::Decompile(kit::BuildSample());
  std::string svg;
  CAirportPictures pictures("sample", [&](const AirportPicture& p) {
    if (svg.empty()) svg = p.svg;
  });
  pictures.Feed(run.document);
  pictures.Finish();
  std::ofstream(folder + "/sample_KMVN.svg", std::ios::binary) << svg;

  std::vector<std::string> headers(kAirportColumns.begin(), kAirportColumns.end());
  std::ofstream page(folder + "/" + kLibraryPageFileName, std::ios::binary);
  page << CLibraryPage::Begin("Airports", headers);
  LibraryPageRow row;
  for (long k = 0; k < count; ++k) {
    const std::string ident = fmt::format("K{:05}", k);
    const std::string name = fmt::format("Field {}", k * 7919 % count);
    const std::string file = fmt::format("scenery/area{:03}/scenery/ap.bgl", k / 100);
    row.cells = {
        ident, "K1",           "United States", "Washington", fmt::format("City {}", k % 977),
        name,  "N47 30.00000", "W122 15.00000", "132.00M",    "2",
        file};
    row.search = ident + " | " + name + " | " + row.cells[4] + " | " + row.cells[2] + " | " + file;
    row.svgLink = "sample_KMVN.svg";
    row.documentLink = "scenery/ap.xml";
    row.documentName = row.documentLink;
    page << CLibraryPage::Row(row);
  }
  page << CLibraryPage::End();
  return page ? 0 : 1;
}
