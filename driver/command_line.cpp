/*
 * Turns the arguments into a CommandLine and settles the calls that need no run. ParseCommandLine
 * reads options up to the first name and stops at the first bad one, leaving its message in
 * `error`; it prints nothing itself. AnswerWithoutRun then takes that result and either prints an
 * answer and gives the exit code, or returns nullopt, which tells the caller to go on. Scenery
 * files are known by their first four bytes, not by their extension.
 */
#include "driver/command_line.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

#include "driver/morvane_version.h"
#include "driver/platform.h"

namespace morvane {

const std::string_view kUsageLine = "Usage: Morvane <inputfile> [<outputfile>]";

namespace {

// A new flag needs an entry in kOptions and a case in the switch of ParseCommandLine.
enum class Flag { kHelp, kVersion, kForce, kQuiet, kList, kSvg, kJobs };

struct OptionName {
  std::string_view shortName;  // empty: none
  std::string_view longName;
  Flag flag;
};

// The jobs entry must stay at index 6, because ParseCommandLine picks it by number for -j4 and
// --jobs=4.
constexpr OptionName kOptions[] = {
    {"-h", "--help", Flag::kHelp},   {"", "--version", Flag::kVersion},
    {"-f", "--force", Flag::kForce}, {"-q", "--quiet", Flag::kQuiet},
    {"", "--list", Flag::kList},     {"", "--svg", Flag::kSvg},
    {"-j", "--jobs", Flag::kJobs},
};

const OptionName* FindOption(std::string_view arg) {
  for (const OptionName& o : kOptions) {
    // An empty shortName matches no argument here: the caller passes only those of two or more
    // characters.
    if (arg == o.shortName || arg == o.longName) return &o;
  }
  return nullptr;
}

// A number of jobs: a whole number of at least 1, digits only.
bool ParseJobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  // Stops at the first character that is no digit and reports a number too large through `ec`. So
  // "4x" leaves `at` short of `end`, and "0" fails only the last test, with `jobs` already set to
  // 0.
  auto [at, ec] = std::from_chars(text.data(), end, jobs);
  return ec == std::errc() && at == end && jobs >= 1;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // The first name ends the options, so in "a.bgl -q" the -q is a second name. A lone "-" is
    // shorter than two characters and counts as a name too, which lets it stand for standard
    // output.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      line.names.emplace_back(arg);
      optionsEnded = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The number of jobs may also be joined to its option: -j4, --jobs=4.
    std::string_view jobsText;
    bool joinedJobs = false;
    if (arg.starts_with("--jobs=")) {
      jobsText = arg.substr(7);
      joinedJobs = true;
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      // A bare -j is not caught here; it goes through the table and takes the next argument.
      jobsText = arg.substr(2);
      joinedJobs = true;
    }
    const OptionName* option = joinedJobs ? &kOptions[6] : FindOption(arg);
    if (!option) {
      line.error = fmt::format("Error: unknown option {}", arg);
      return line;
    }
    switch (option->flag) {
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
      case Flag::kJobs:
        if (!joinedJobs) {
          if (i + 1 >= argc) {
            line.error = fmt::format("Error: option {} needs a number of jobs", arg);
            return line;
          }
          // The next argument is consumed whatever it looks like: "-j -q" reports -q as an invalid
          // number.
          jobsText = argv[++i];
        }
        if (!ParseJobs(jobsText, line.jobs)) {
          line.error = fmt::format("Error: invalid number of jobs {}", jobsText);
          return line;
        }
        break;
    }
  }
  // Help and version are answered whatever else the line holds.
  if (!line.help && !line.version && line.names.size() > 2 && !AllSceneryFiles(line.names)) {
    // Two names are an input and an output. From three on, each must be a scenery file, so the
    // files are looked at only then.
    line.error = "Error: too many names";
  }
  return line;
}

bool IsSceneryFile(const std::string& name) {
  // Read without waiting, so that a FIFO or a device never blocks the look.
  std::string magic;
  // These are the words 0x0201 and 0x1992 that HeaderIsValid tests, low byte first. A file that
  // cannot be read counts as no scenery file.
  return ReadFileStart(name, 4, magic) && magic == std::string_view("\x01\x02\x92\x19", 4);
}

bool AllSceneryFiles(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsSceneryFile(name)) return false;
  }
  // No names at all is not a list of scenery files.
  return !names.empty();
}

std::optional<int> AnswerWithoutRun(const CommandLine& line, CConsole& console) {
  // An error goes before help and version: "--help --bogus" prints the error and returns 1.
  if (!line.error.empty()) {
    console.Err(kUsageLine);
    console.Err(line.error);
    return 1;
  }
  if (line.help) {
    // Out counts this text as a problem, but the 0 is returned without asking ProblemCount.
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

// The text is a fmt format, so a literal brace in it would have to be doubled. It ends without a
// line break because the console adds one.
std::string HelpText() {
  return fmt::format(
      "{}\n"
      "       Morvane [options] <folder> [<outfolder>]\n"
      "       Morvane [options] <file> <file> [<file>...]\n"
      "Turns a compiled scenery file (a BGL file of the FS 9 kind) back into the XML\n"
      "source of the scenery compiler, and copies its embedded models out to model\n"
      "files beside the document. Without <outputfile> the document is named after\n"
      "the input, with the extension .xml; - as <outputfile> writes it to standard\n"
      "output.\n"
      "Library mode: every .bgl file below <folder>, each document at its relative\n"
      "path below <outfolder> (or beside its input), with a report and the tables\n"
      "morvane-index.csv and morvane-airports.csv; or each of several scenery files\n"
      "beside itself.\n"
      "\n"
      "Options (before the names; -- ends them):\n"
      "  -f, --force      also replace a document and model files Morvane did not write\n"
      "  -q, --quiet      do not print the progress lines, only warnings and errors\n"
      "  -j N, --jobs N   library mode: decompile N files at once (default: one per\n"
      "                   processor thread); one file: format it on N threads\n"
      "                   (default: one per processor thread, at most 4)\n"
      "  --list           library mode: write no file; the airport table goes to\n"
      "                   standard output\n"
      "  --svg            also draw each airport as an SVG picture beside the document\n"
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
