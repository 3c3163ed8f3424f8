// The page of a library run's airports: one self-contained HTML file that
// a browser opens from disk, without a network, with the airport table, a
// small picture of each airport (its SVG file, loaded when it scrolls into
// view), and links to the airport's SVG file and its document. A search
// box filters the rows, a click on a column's head sorts by it, and a line
// counts the rows shown; a few lines of plain script do it, and it stays
// quick with tens of thousands of airports.
//
// The page is written in pieces, so that a run of many airports holds
// one row at a time: `Begin`, one `Row` per airport, `End`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr const char* kLibraryPageFileName = "morvane-airports.html";
// The page's first two lines, the second a comment that marks it as this
// program's: a page that begins with them may be written over by the next
// run; any other file of the page's name is someone else's.
inline constexpr std::string_view kLibraryPageStart =
    "<!DOCTYPE html>\n<!-- Airports of a library, written by Morvane -->\n";

struct LibraryPageRow {
  std::vector<std::string> cells;  // the airport's row as the table shows it
  std::string search;              // the text the search box looks in
  std::string svgLink;             // the picture's file, relative to the page; empty: none
  std::string documentLink;        // the document, relative to the page
  std::string documentName;        // the text of the document's link
};

class CLibraryPage {
 public:
  // `headers`: the names of the table's columns, as many as each row's
  // cells.
  static std::string Begin(std::string_view title, const std::vector<std::string>& headers);
  static std::string Row(const LibraryPageRow& row);
  static std::string End();
};

// The whole page at once.
std::string LibraryPage(std::string_view title, const std::vector<std::string>& headers,
                        const std::vector<LibraryPageRow>& rows);

// A relative file name as the value of a link: every byte but letters,
// digits, "-._~/" percent-encoded (so a name with '#', '?', '%', blanks
// or non-ASCII characters still names its file).
std::string LinkTarget(std::string_view path);

}  // namespace morvane
