#include "app/run_morvane.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/library_command.h"
#include "app/windows_arguments.h"
#include "app/command_line.h"
#include "app/library_command.h"
#include "library/job_pool.h"
#include "library/scenery_files.h"
#include "library/svg_pictures.h"
#include "output/platform.h"
#include "run/driver.h"
#include "threads/thread_pool.h"

namespace morvane {

int RunMorvane(int argc, const char* const* argv, CConsole& console) {
  CommandLine line = ParseCommandLine(argc, argv);
  // A name mangled by the user's quoting explains any other error of the
  // line, so its line is the one shown.
  if (std::string error = NameError(line.names); !error.empty()) line.error = std::move(error);
  if (std::optional<int> answered = AnswerWithoutRun(line, console)) return *answered;

  if (int code = 0; RunLibraryCommand(line, console, code)) return code;
  if (line.list) {
    console.Err("Error: option --list takes a folder or scenery files, not an output name");
    return 1;
  }

  DecompileOptions options;
  options.inputName = line.names[0];
  options.force = line.force;
  options.quiet = line.quiet;
  if (line.svg) options.pictures = SvgPictures();
  options.onlyKinds = line.onlyKinds;
  options.airports = line.airports;
  // One file gains little from more than four threads: the rest of the
  // run (reading, the index passes, handing the pieces on, the kernel's
  // writing) is done by one thread each, and each thread holds pieces.
  options.threads = line.jobs != 0 ? line.jobs : std::min(UsableProcessors(), 4u);
  if (line.names.size() >= 2 && line.names[1] == "-") {
    options.toStdout = true;
    options.outputName = line.names[1];
    // The document owns standard output; console lines go to standard error.
    console.SetOutToErr(true);
  } else if (line.names.size() < 2) {
    options.outputName = DeriveOutputName(options.inputName);
  } else if (StatusOf(line.names[1]).folder) {
    // Into an existing folder, named as beside the input, after the
    // input's last path component (as cp and mv name what they put there).
    std::string_view input = options.inputName;
    options.outputName =
        JoinPath(line.names[1], DeriveOutputName(input.substr(LastComponentStart(input))));
  } else {
    options.outputName = line.names[1];
  }
  console.SetQuiet(options.quiet);
  console.Progress("Program Morvane  version 2006-12-30");
  options.timeStamp = CurrentTimeStamp();
  return DecompileFile(options, console);
}

}  // namespace morvane
