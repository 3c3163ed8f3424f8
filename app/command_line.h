// The command line: `Morvane [options] <inputfile> [<outputfile>]`.
//
// Options may stand before, between or after the names, and short ones
// may be joined (-qf, -qj4). "--" ends them, so that a name may begin with
// '-' (as may "./-q"). A lone "-" is a name (the document on standard
// output).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/console.h"

namespace morvane {

struct CommandLine {
  bool help = false;     // -h, --help
  bool version = false;  // --version
  bool force = false;    // -f, --force
  bool quiet = false;    // -q, --quiet
  bool list = false;     // --list
  bool svg = false;      // --svg
  unsigned jobs = 0;     // -j N, --jobs N; 0: one per processor the process may use
  // --only KINDS: the kinds of top-level elements written (ElementKind
  // bits); 0: every kind. --airport IDENT (repeated, or a list): of the
  // airports only those.
  unsigned onlyKinds = 0;
  std::vector<std::string> airports;
  std::vector<std::string> find;  // --find IDENT[,IDENT...], in capitals
  std::vector<std::string> names;
  // The "Error: ..." line when the command line is not valid; empty else.
  std::string error;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// True when the name is not a folder and either has the scenery extension
// (whether or not such a file exists, and whatever it holds) or is a file
// that begins with the scenery file's header magic. Two or more names that
// are all scenery files are a run over several files; three or more names
// otherwise are too many.
bool IsSceneryFile(const std::string& name);
bool AllSceneryFiles(const std::vector<std::string>& names);

// Answers a command line that asks for no decompile (help, version) or
// cannot start one (an error, no name), and gives the exit code; nothing
// when the run goes on.
std::optional<int> AnswerWithoutRun(const CommandLine& line, CConsole& console);

// The usage line, the line that follows an error of the command line, and
// the text of --help (the usage line first).
extern const std::string_view kUsageLine;
extern const std::string_view kHelpHint;
std::string HelpText();
// "Morvane " and the version.
std::string VersionLine();

}  // namespace morvane
