// One scenery file of a library run: decompiled exactly as a single run
// with the same input and output names, its console kept in memory, its
// document followed for the library's tables.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "library/library_index.h"

namespace morvane {

class CRowSpool;

struct FileJob {
  std::string inputName;   // as a single run would be given it
  std::string outputName;  // the document's name
  bool force = false;
  bool svg = false;                   // pictures of the airports beside the document
  bool noFiles = false;               // decompile in memory and write no file
  bool writerThread = true;           // the document's blocks written by a thread of its own
  unsigned onlyKinds = 0;             // --only
  std::vector<std::string> airports;  // --airport
  // Follow the document for its counts and airports (the tables need
  // them; the report alone does not).
  bool census = true;
  // Where the airport rows go while the run goes on; null: held whole.
  CRowSpool* spool = nullptr;
  // Once set, the file is abandoned at the next block of its document:
  // nothing of it is put in place.
  const std::atomic<bool>* stop = nullptr;
};

// Fills the exit code, status, counts, problems and airports of `result`,
// whose `document` (the document's name as the tables give it) names the
// airports' pictures when the job draws them.
// False when the file was abandoned; `result` then means nothing.
bool RunFileJob(const FileJob& job, FileResult& result);

}  // namespace morvane
