#include "library/airports_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "driver/platform.h"
#include "library/scenery_files.h"
#include "library/table_file.h"
#include "pictures/library_page.h"

namespace morvane {

namespace {

// The whole of a file; false when it cannot be read.
bool ReadWholeFile(const std::string& name, std::string& text) {
  std::ifstream file(PathOf(name), std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// A relative name as a link's path: its components joined by '/' whatever
// the system's names use.
std::string LinkPath(std::string name) {
  std::replace(name.begin(), name.end(), kHostSeparator, '/');
  return name;
}

}  // namespace

std::string WriteAirportsPage(const std::string& path, std::string_view title,
                              const std::string& top, const std::vector<FileResult>& results,
                              CRowSpool& rows, COutputFiles& set, COutputBudget& budget,
                              const std::atomic<bool>& stop) {
  CTableFile page;
  if (std::string error = page.Open(path, kLibraryPageStart, set); !error.empty()) return error;
  page.ChargeTo(&budget);
  std::vector<std::string> headers(kAirportColumns.begin(), kAirportColumns.end());
  bool written = page.Write(CLibraryPage::Begin(title, headers));
  bool stopped = false;
  LibraryPageRow row;
  for (const FileResult& r : results) {
    if (!written || stopped) break;
    std::string error;
    auto show = [&](const AirportRow& a) {
      if (stop.load(std::memory_order_relaxed)) {
        stopped = true;
        return false;
      }
      row.cells = AirportCells(a, r.file);
      row.documentLink = LinkPath(r.document);
      row.documentName = r.document;
      row.svg.clear();
      row.svgLink.clear();
      // A file without a document has no pictures either.
      if (!r.document.empty() && !a.picture.empty() &&
          ReadWholeFile(JoinPath(top, a.picture), row.svg)) {
        row.svgLink = LinkPath(a.picture);
      } else {
        row.svg.clear();
      }
      written = page.Write(CLibraryPage::Row(row));
      return written;
    };
    if (!rows.ForEach(r, show, error) && !error.empty()) {
      page.Abandon();
      return fmt::format("Error: unable to write output file {}: {}", path, error);
    }
  }
  if (stopped) {
    page.Abandon();
    return {};
  }
  if (written) page.Write(CLibraryPage::End());
  return page.Close();
}

}  // namespace morvane
