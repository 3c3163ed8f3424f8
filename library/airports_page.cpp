/*
 * Streams the airport table to a page file, pairing each row read back from the spool with its
 * effect, its document and its picture. A nested callback builds and writes one row at a time, and
 * its two flags, `written` and `stopped`, end both the reading of a file and the loop over the
 * files. What the flags hold at the end decides whether the page is abandoned, closed as it is, or
 * finished with its end part and closed.
 */
#include "library/airports_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/scenery_files.h"
#include "library/table_file.h"
#include "output/platform.h"
#include "pictures/library_page.h"

namespace morvane {

namespace {

// Whether the picture's file is there: the run may have failed to write it.
bool PictureThere(const std::string& name) {
  // With an error code the test answers false on a failure instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(PathOf(name), error);
}

// What the page's search looks in: identifier, name, city, country and
// file.
std::string SearchText(const std::vector<std::string>& cells) {
  std::string text;
  for (std::string_view column : {"ident", "name", "city", "country", "file"}) {
    auto at = std::find(kAirportColumns.begin(), kAirportColumns.end(), column);
    if (at == kAirportColumns.end()) continue;
    // The column's position serves as the cell's index, so the airport table's cells must stay at
    // the front of the row.
    size_t index = static_cast<size_t>(at - kAirportColumns.begin());
    if (index < cells.size()) text += cells[index] + " | ";
  }
  return text;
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
                              CRowSpool& rows, const std::vector<std::string_view>& effects,
                              bool areas, COutputFiles& set, COutputBudget& budget,
                              const std::atomic<bool>& stop) {
  CTableFile page;
  if (std::string error = page.Open(path, kLibraryPageStart, set); !error.empty()) return error;
  page.ChargeTo(&budget);
  std::vector<std::string> headers(kAirportColumns.begin(), kAirportColumns.end());
  headers.push_back("in_effect");
  if (areas) headers.insert(headers.end(), {"area", "area_title", "layer"});
  // Runs on across the files and is not reset for each one, as `effects` is one flat list over all
  // results.
  size_t flat = 0;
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
      row.cells.emplace_back(flat < effects.size() ? effects[flat] : std::string_view());
      ++flat;
      if (areas) {
        row.cells.push_back(r.area);
        row.cells.push_back(r.areaTitle);
        row.cells.push_back(r.layer ? fmt::format("{}", *r.layer) : std::string());
      }
      row.documentLink = LinkPath(r.document);
      row.documentName = r.document;
      row.search = SearchText(row.cells);
      // The row object is reused, so without this an airport with no picture would keep the link
      // of the one before.
      row.svgLink.clear();
      // A file without a document has no pictures either.
      if (!r.document.empty() && !a.picture.empty() && PictureThere(JoinPath(top, a.picture))) {
        row.svgLink = LinkPath(a.picture);
      }
      written = page.Write(CLibraryPage::Row(row));
      return written;
    };
    // False with an empty error is no failure here: the callback also returns false on a stop or a
    // refused write, and the flags tell those apart.
    if (!rows.ForEach(r, show, error) && !error.empty()) {
      page.Abandon();
      return fmt::format("Error: unable to write output file {}: {}", path, error);
    }
  }
  // A stop returns an empty text like success does, so the caller has to check `stop` itself.
  if (stopped) {
    page.Abandon();
    return {};
  }
  if (written) page.Write(CLibraryPage::End());
  return page.Close();
}

}  // namespace morvane
