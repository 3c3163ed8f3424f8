/*
 * Decides whether a command line asks for a library run and, if so, starts it. Options are read up
 * to the first name; the names must then be a folder with an optional output folder, or at least
 * two distinct scenery files. A false return comes before any run and leaves exitCode untouched.
 */
#include "library/library_command.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "driver/platform.h"
#include "library/library_run.h"

namespace morvane {

namespace {

// True when `name` is an existing file that begins with the scenery file's
// magic.
bool StartsAsSceneryFile(const std::string& name) {
  std::string magic;
  return ReadFileStart(name, 4, magic) && magic == std::string_view("\x01\x02\x92\x19", 4);
}

// True when `name` is a folder (or a link to one).
bool IsFolder(const std::string& name) { return StatusOf(name).folder; }

}  // namespace

std::vector<std::string> DistinctFiles(const std::vector<std::string>& names) {
  std::vector<std::string> distinct;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (const std::string& name : names) {
    PathStatus st = StatusOf(name);
    // Device and index identify a file, so two paths to one file count once and the first spelling
    // stays. Names that do not exist have no such identity and are all kept.
    if (st.exists && !seen.insert({st.device, st.index}).second) continue;
    distinct.push_back(name);
  }
  return distinct;
}

bool RunLibraryCommand(int argc, const char* const* argv, CConsole& console, int& exitCode) {
  LibraryOptions options;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // The first name ends the options: in "lib -q", -q is a second name.
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      names.emplace_back(a);
      optionsEnded = true;
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-f" || a == "--force") {
      options.force = true;
    } else if (a == "-q" || a == "--quiet") {
      options.quiet = true;
    } else if (a == "--svg") {
      options.svg = true;
    } else if (a == "--list") {
      options.list = true;
    } else if ((a == "-j" || a == "--jobs") && i + 1 < argc) {
      // Text that is not a number gives 0, which RunLibrary replaces with the number of usable
      // processors.
      options.jobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      // Also reached by -j as the last argument, with no value after it.
      return false;
    }
  }
  if (names.empty()) return false;
  if (IsFolder(names[0]) && names.size() <= 2) {
    options.folder = names[0];
    if (names.size() == 2) options.outFolder = names[1];
  } else if (names.size() >= 2) {
    for (const std::string& n : names) {
      if (!StartsAsSceneryFile(n)) return false;
    }
    options.files = DistinctFiles(names);
    // One file named twice is a single run whose output names its input.
    if (options.files.size() < 2) return false;
  } else {
    return false;
  }
  options.progress = !options.quiet && IsTerminal(2);
  exitCode = RunLibrary(options, console);
  return true;
}

}  // namespace morvane
