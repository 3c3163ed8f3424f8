#include "app/library_command.h"

#include <new>
#include <set>
#include <string_view>
#include <utility>

#include "library/library_run.h"
#include "library/scenery_config.h"
#include "output/platform.h"
#include "run/driver.h"

namespace morvane {

namespace {

// True when `name` is a folder (or a link to one).
bool IsFolder(const std::string& name) { return StatusOf(name).folder; }

}  // namespace

std::vector<std::string> DistinctFiles(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (const std::string& name : names) {
    PathStatus st = StatusOf(name);
    if (st.exists && !seen.insert({st.device, st.index}).second) continue;
    distinct.push_back(name);
  }
  return distinct;
}

bool RunLibraryCommand(const CommandLine& line, CConsole& console, int& exitCode) {
  LibraryOptions options;
  options.force = line.force;
  options.quiet = line.quiet;
  options.svg = line.svg;
  options.list = line.list;
  options.jobs = line.jobs;
  options.onlyKinds = line.onlyKinds;
  options.airports = line.airports;
  options.find = line.find;
  if (!options.find.empty()) options.list = true;
  const std::vector<std::string>& names = line.names;
  if (names.empty()) return false;
  if (names.size() <= 2 && IsSceneryConfigName(names[0]) && StatusOf(names[0]).regular) {
    options.config = names[0];
    if (names.size() == 2) options.outFolder = names[1];
  } else if (IsFolder(names[0]) && names.size() <= 2) {
    options.folder = names[0];
    if (names.size() == 2) options.outFolder = names[1];
  } else if (names.size() == 1 && options.list) {
    // The airport table of one file.
    options.files = names;
  } else if (names.size() >= 2) {
    for (const std::string& n : names) {
      if (!IsSceneryFile(n)) return false;
    }
    options.files = DistinctFiles(names);
    // One file named twice is a single run whose output names its input
    // (with --list, which writes nothing, the table of that file).
    if (options.files.size() < 2 && !options.list) return false;
  } else {
    return false;
  }
  options.progress = !options.quiet && IsTerminal(2);
  // Each file's run and the tables report their own failed allocations;
  // one anywhere else ends the run with the message, the files being
  // written removed on the way.
  try {
    exitCode = RunLibrary(options, console);
  } catch (const std::bad_alloc&) {
    console.ErrWithoutMemory(kNoMemoryForOutput);
    exitCode = 1;
  }
  return true;
}

}  // namespace morvane
