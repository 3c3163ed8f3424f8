/*
 * Turns the words of the command line into a CommandLine and answers those calls that need no run.
 * Parsing goes through the words once, looks each option up in a single table and lets one
 * function store its effect, for long and short spellings alike. The first bad option stops the
 * parsing and leaves its message in the error field; nothing is printed at that point.
 * AnswerWithoutRun is meant for the parsed result: it prints the error, help or version and gives
 * an exit code, or gives none when the run should go ahead. The scenery file tests also decide
 * whether more than two names are acceptable.
 */
#include "app/command_line.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

#include "app/morvane_version.h"
#include "container/write_filter.h"
#include "output/platform.h"

namespace morvane {

// Shared by the error answer, the answer to a line without names and the first line of the help
// text.
const std::string_view kUsageLine = "Usage: Morvane [options] <inputfile> [<outputfile>]";
const std::string_view kHelpHint = "Try 'Morvane --help' for more information.";

namespace {

enum class Flag { kHelp, kVersion, kForce, kQuiet, kList, kSvg, kJobs, kAirport, kOnly, kFind };

// A short name is a dash and one letter; FindShort relies on that length and compares the letter
// alone.
struct OptionName {
  std::string_view shortName;  // empty: none
  std::string_view longName;
  Flag flag;
};

// A new option needs a row here, a case in TakeOption and a line in HelpText, and an entry in
// TakesValue if a value follows it.
constexpr OptionName kOptions[] = {
    {"-h", "--help", Flag::kHelp},   {"", "--version", Flag::kVersion},
    {"-f", "--force", Flag::kForce}, {"-q", "--quiet", Flag::kQuiet},
    {"", "--list", Flag::kList},     {"", "--svg", Flag::kSvg},
    {"-j", "--jobs", Flag::kJobs},   {"", "--airport", Flag::kAirport},
    {"", "--only", Flag::kOnly},     {"", "--find", Flag::kFind},
};

// The options that take a value: a number of jobs, identifiers, kinds.
bool TakesValue(Flag flag) {
  // This steers the long spellings. The short option loop tests for kJobs itself, so another short
  // option with a value would need handling there too.
  return flag == Flag::kJobs || flag == Flag::kAirport || flag == Flag::kOnly ||
         flag == Flag::kFind;
}

// The airport identifiers of a --find: a comma-separated list, each in
// capitals as the documents write them. False with `line.error` set when
// it names none.
bool TakeIdents(std::string_view text, CommandLine& line) {
  bool any = false;
  while (true) {
    // Without a further comma the position is npos, and substr then takes all the remaining text
    // as the last identifier.
    size_t comma = text.find(',');
    std::string ident(text.substr(0, comma));
    for (char& c : ident) {
      // Only the ASCII letters a to z are changed, independent of the locale.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Empty pieces are skipped, so "egll,,kjfk," adds EGLL and KJFK. Identifiers are appended,
    // which lets a repeated --find add to the earlier ones.
    if (!ident.empty()) {
      line.find.push_back(std::move(ident));
      any = true;
    }
    // The loop has to end before the prefix is removed: npos + 1 wraps to 0, so nothing would be
    // removed and the last identifier would be read forever.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!any) line.error = "Error: option --find needs an airport identifier";
  return any;
}

// A number of jobs: a whole number of at least 1, digits only.
bool ParseJobs(std::string_view text, unsigned& jobs) {
  // The test for empty text comes first because front() needs at least one character.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, jobs);
  // Each part refuses something different: ec a number too large for unsigned, the end position
  // trailing characters as in "4x", and the last test 0. After a refusal `jobs` may already have
  // been overwritten, as it is with 0.
  return ec == std::errc() && at == end && jobs >= 1;
}

// Sets the flag of an option; the value of one that takes it comes in
// `jobsText`. False with `line.error` set when the value is not one.
bool TakeOption(Flag flag, std::string_view jobsText, CommandLine& line) {
  // Despite its name, `jobsText` carries the value of whichever option takes one; for the others
  // it is empty and not looked at.
  switch (flag) {
    case Flag::kHelp:
      line.help = true;
      break;
    case Flag::kVersion:
      line.version = true;
      break;
    case Flag::kForce:
      line.force = true;
      break;
    case Flag::kQuiet:
      line.quiet = true;
      break;
    case Flag::kList:
      line.list = true;
      break;
    case Flag::kSvg:
      line.svg = true;
      break;
    case Flag::kFind:
      return TakeIdents(jobsText, line);
    case Flag::kJobs:
      if (!ParseJobs(jobsText, line.jobs)) {
        line.error = fmt::format("Error: invalid number of jobs {}", jobsText);
        return false;
      }
      break;
    case Flag::kAirport: {
      // The list may already hold identifiers from an earlier --airport, so growth is measured
      // rather than emptiness. A value that adds nothing is an error.
      const size_t before = line.airports.size();
      AddAirportIdents(jobsText, line.airports);
      if (line.airports.size() == before) {
        line.error = "Error: option --airport needs an airport identifier";
        return false;
      }
      break;
    }
    case Flag::kOnly: {
      std::string bad;
      // `bad` supplies the word named in the message. The kinds listed there are plain text and
      // have to be kept in step with those that ParseElementKinds accepts.
      if (!ParseElementKinds(jobsText, line.onlyKinds, bad)) {
        line.error = fmt::format(
            "Error: unknown kind {} for --only (airports, navaids, waypoints, objects, models, "
            "boundaries, exclusions)",
            bad);
        return false;
      }
      break;
    }
  }
  return true;
}

// Gives a pointer into the constant table, valid for the whole run, or null for an unknown letter.
// The size test passes over rows without a short name before their second character is read.
const OptionName* FindShort(char letter) {
  for (const OptionName& o : kOptions) {
    if (o.shortName.size() == 2 && o.shortName[1] == letter) return &o;
  }
  return nullptr;
}

// Only the full spelling matches, so --job is not taken for --jobs. The caller cuts off '=' and
// the value first.
const OptionName* FindLong(std::string_view arg) {
  for (const OptionName& o : kOptions) {
    if (arg == o.longName) return &o;
  }
  return nullptr;
}

}  // namespace

// Starts behind the program name in argv[0]. On an error it returns at once, with the settings of
// the words before it still in place, so the caller has to look at `error` before using the rest.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool optionsEnded = false;
  // -j or --jobs as the last word, without its number.
  auto missingNumber = [&](std::string_view option) {
    line.error = fmt::format("Error: option {} needs a number of jobs", option);
  };
  auto missingValue = [&](const OptionName& option) {
    if (option.flag == Flag::kJobs) return missingNumber(option.longName);
    line.error =
        fmt::format("Error: option {} needs {}", option.longName,
                    option.flag == Flag::kOnly ? "a list of kinds" : "an airport identifier");
  };
  for (int i = 1; i < argc; ++i) {
    // The length test covers both "-" and an empty word, and it keeps front() from being called on
    // the latter.
    std::string_view arg = argv[i];
    // Names may stand anywhere among the options; "-" alone is a name.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      line.names.emplace_back(arg);
      continue;
    }
    // Only the first "--" is dropped; a second one is caught by the test above and becomes a name.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.starts_with("--")) {
      // A long option; its number may be joined with '=': --jobs=4.
      size_t equals = arg.find('=');
      const OptionName* option = FindLong(arg.substr(0, equals));
      // An option that takes no value refuses a joined one, so --quiet=1 is reported as unknown,
      // with the whole word in the message.
      if (!option || (equals != std::string_view::npos && !TakesValue(option->flag))) {
        line.error = fmt::format("Error: unknown option {}", arg);
        return line;
      }
      std::string_view jobsText;
      if (TakesValue(option->flag)) {
        if (equals != std::string_view::npos) {
          // For --jobs= this is empty text, which TakeOption then refuses.
          jobsText = arg.substr(equals + 1);
        } else if (i + 1 < argc) {
          // The next word is used up as the value even if it begins with a dash, and advancing `i`
          // keeps it from being read again as an option or name.
          jobsText = argv[++i];
        } else {
          missingValue(*option);
          return line;
        }
      }
      if (!TakeOption(option->flag, jobsText, line)) return line;
      continue;
    }
    // Short options, alone or joined: -q, -qf, -qj4, -qj 4.
    for (size_t k = 1; k < arg.size(); ++k) {
      const OptionName* option = FindShort(arg[k]);
      if (!option) {
        // The whole word when it does not begin with an option (a name
        // that was meant: -m.bgl), else the letter that is not one.
        line.error =
            fmt::format("Error: unknown option {}", k == 1 ? arg : fmt::format("-{}", arg[k]));
        return line;
      }
      std::string_view jobsText;
      // Everything behind the j belongs to the number: in -qj4 the j is at 2 and the text is "4",
      // while -jq tries "q" as a number and fails.
      if (option->flag == Flag::kJobs) {
        if (k + 1 < arg.size()) {
          jobsText = arg.substr(k + 1);
        } else if (i + 1 < argc) {
          jobsText = argv[++i];
        } else {
          missingNumber(option->shortName);
          return line;
        }
        // Ends the loop over the letters, since the rest of the word was the number or there was
        // no rest.
        k = arg.size();
      }
      if (!TakeOption(option->flag, jobsText, line)) return line;
    }
  }
  // Help and version are answered whatever else the line holds.
  if (!line.help && !line.version && line.names.size() > 2 && !AllSceneryFiles(line.names)) {
    line.error = "Error: too many names";
  }
  return line;
}

bool IsSceneryFile(const std::string& name) {
  // A folder is none, whatever its name.
  if (StatusOf(name).folder) return false;
  // A matching extension settles it without opening the file, so the content is read only for
  // other names.
  if (HasSceneryExtension(name)) return true;
  // Read without waiting, so that a FIFO or a device never blocks the look.
  std::string magic;
  // A file too short to fill four bytes cannot compare equal.
  return ReadFileStart(name, 4, magic) && magic == std::string_view("\x01\x02\x92\x19", 4);
}

bool AllSceneryFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsSceneryFile(name)) return false;
  }
  // An empty list would pass the loop untouched, so it is refused here.
  return !names.empty();
}

// The order is the precedence: an error wins over --help, and --help over --version. Asked-for
// text goes to standard output with exit code 0, complaints go to Err with 1, and nullopt tells
// the caller to go on with the run.
std::optional<int> AnswerWithoutRun(const CommandLine& line, CConsole& console) {
  if (!line.error.empty()) {
    console.Err(kUsageLine);
    console.Err(line.error);
    console.Err(kHelpHint);
    return 1;
  }
  if (line.help) {
    console.Out(HelpText());
    return 0;
  }
  if (line.version) {
    console.Out(VersionLine());
    return 0;
  }
  if (line.names.empty()) {
    console.Err(kUsageLine);
    return 1;
  }
  return std::nullopt;
}

std::string HelpText() {
  // The literals join into one format string whose only placeholder is the usage line, so a brace
  // added to the text would have to be doubled.
  return fmt::format(
      "{}\n"
      "       Morvane [options] <folder> [<outfolder>]\n"
      "       Morvane [options] <file> <file> [<file>...]\n"
      "       Morvane [options] <path>/scenery.cfg [<outfolder>]\n"
      "Turns a compiled scenery file (a BGL file of the FS 9 kind) back into the XML\n"
      "source of the scenery compiler, and copies its embedded models out to model\n"
      "files beside the document. Without <outputfile> the document is named after\n"
      "the input, with the extension .xml; - as <outputfile> writes it to standard\n"
      "output; into an existing folder as <outputfile> it goes under the name it\n"
      "would have beside the input.\n"
      "Library mode: every .bgl file below <folder>, each document at its relative\n"
      "path below <outfolder> (or beside its input), with a report and the tables\n"
      "morvane-index.csv, morvane-airports.csv (which definition of an airport is in\n"
      "effect) and morvane-conflicts.csv; or each of several scenery files (names\n"
      "ending in .bgl, or files with the scenery header) beside itself; or the\n"
      "scenery folders of the active areas of a scenery.cfg, each document at its\n"
      "file's path below the folder of scenery.cfg.\n"
      "\n"
      "Options (anywhere on the line; -- ends them, so that a name such as -q\n"
      "follows it, or is given as ./-q; short ones join, as in -qf or -qj4):\n"
      "  -f, --force      also replace a document and model files Morvane did not write\n"
      "  -q, --quiet      do not print the progress lines, only warnings and errors\n"
      "  -j N, --jobs N   library mode: decompile N files at once (default: one per\n"
      "                   processor thread); one file: format it on N threads\n"
      "                   (default: one per processor thread, at most 4); also -jN\n"
      "                   and --jobs=N\n"
      "  --list           write no file; the airport table of the folder or of the\n"
      "                   files, also of one file, goes to standard output\n"
      "  --find IDENT     library mode: print every definition of the airport IDENT\n"
      "                   (the one in effect first, by the layers of scenery.cfg) and\n"
      "                   write nothing; any number of times, or IDENT,IDENT,...\n"
      "  --svg            also draw each airport as an SVG picture beside the document\n"
      "  --airport IDENT  of the airports write only that one, with everything it\n"
      "                   takes from the other sections, and no other element; given\n"
      "                   again or as a list (EGLL,EGKK) for several; the identifier\n"
      "                   in any case. Morvane --airport KJFK a.bgl kjfk.xml extracts\n"
      "                   one airport. In library mode only the files that hold one\n"
      "                   get a document\n"
      "  --only KINDS     write only these kinds of elements, a list of airports,\n"
      "                   navaids, waypoints, objects, models, boundaries and\n"
      "                   exclusions (models: also the model files)\n"
      "  --version        print the version and exit\n"
      "  -h, --help       print this text and exit\n"
      "\n"
      "Exit codes:\n"
      "  0  the document was written and the run printed no warning or error\n"
      "  1  no document was written: an error of the command line, the input or the output\n"
      "  2  the document was written, but part of the input was not decoded or not matched",
      kUsageLine);
}

std::string VersionLine() { return fmt::format("Morvane {}", kMorvaneVersion); }

}  // namespace morvane
