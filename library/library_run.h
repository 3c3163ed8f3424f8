// Library mode: many scenery files in one run, several at once, with a
// report at the end and, for a folder, an index of the files and a table
// of their airports (with pictures, also a page that shows them).
#pragma once

#include <string>
#include <vector>

#include "library/library_index.h"
#include "output/console.h"

namespace morvane {

struct LibraryOptions {
  // The folder form: every scenery file below `folder`, each document at
  // its relative path below `outFolder` (beside its input when empty).
  std::string folder;
  std::string outFolder;
  // The other form: these files, as typed, each decompiled beside itself.
  std::vector<std::string> files;
  // The simulator's list of areas (scenery.cfg): the files of its active
  // areas, each document at the file's path below the list's folder under
  // `outFolder` (beside its input when empty).
  std::string config;

  unsigned jobs = 0;  // files decompiled at once; 0: the machine's threads
  bool force = false;
  bool svg = false;
  bool quiet = false;
  bool list = false;                  // write no file; the airport table goes to standard output
  bool progress = false;              // rewrite a progress line on standard error
  unsigned onlyKinds = 0;             // --only
  std::vector<std::string> airports;  // --airport, as typed
  // Write no file (with `list` set); print the definitions of these
  // airports in place of the table and the report.
  std::vector<std::string> find;
};

inline constexpr const char* kIndexFileName = "morvane-index.csv";
inline constexpr const char* kAirportsFileName = "morvane-airports.csv";
inline constexpr const char* kLogFileName = "morvane-log.txt";

// The report's lines: the counts, then one line per file that was not
// clean, in path order. `done[i]` tells whether file i was finished.
std::vector<std::string> ReportLines(const std::vector<FileResult>& results,
                                     const std::vector<bool>& done, bool interrupted);

// With --airport, the report's lines that tell which files held each of
// the airports asked for (in path order), or that none did.
std::vector<std::string> AirportReportLines(const std::vector<std::string>& idents,
                                            const std::vector<FileResult>& results,
                                            const std::vector<bool>& done);

// Runs the library and returns the exit code: 0 when every file was clean,
// 2 when any was not, 1 when none could be decompiled, 128 + the signal's
// number when the run was interrupted.
int RunLibrary(const LibraryOptions& options, CConsole& console);

}  // namespace morvane
