// The page of a library run's airports (with pictures): the airport table,
// each row with the airport's picture and links to its picture's file and
// its document, written to its file one row at a time.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_index.h"
#include "library/row_spool.h"
#include "output/output_budget.h"
#include "output/output_files.h"

namespace morvane {

// Writes the page of the airports of `results` (in their order, their rows
// read back from `rows`) to `path` as a table of `set`, its bytes charged
// to `budget`, put in place with the set's other tables: over an existing
// file only when it is such a page or with the set's force. Each row links
// to its picture's file below `top` (the folder of the page and of the
// tables' names), which the page loads when the row comes into view; an
// airport whose picture is not there gets a row without one.
// Beside the airport table's cells each row shows which definition is in
// effect (`effects`, one per airport in the same order, as EffectName
// names it) and, with `areas`, the file's area, its title and its layer.
// Returns the error line to report, or an empty text when the page is
// complete, the budget was spent (it then stops early) or `stop` was set
// while it was written (the set must then not be committed).
std::string WriteAirportsPage(const std::string& path, std::string_view title,
                              const std::string& top, const std::vector<FileResult>& results,
                              CRowSpool& rows, const std::vector<std::string_view>& effects,
                              bool areas, COutputFiles& set, COutputBudget& budget,
                              const std::atomic<bool>& stop);

}  // namespace morvane
