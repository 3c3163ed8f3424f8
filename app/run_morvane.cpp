#include "app/run_morvane.h"

#include <string>
#include <string_view>

#include "driver/driver.h"
#include "library/library_command.h"

namespace morvane {

int RunMorvane(int argc, const char* const* argv, CConsole& console) {
  if (int code = 0; RunLibraryCommand(argc, argv, console, code)) return code;
  // Options stand before the names; "--" ends them: -f/--force and --svg.
  DecompileOptions options;
  int first = 1;
  for (; first < argc; ++first) {
    std::string_view arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (arg == "--svg") {
      options.svg = true;
    } else if (arg == "-f" || arg == "--force") {
      options.force = true;
    } else {
      break;
    }
  }
  if (argc - first < 1) {
    console.Err("Usage: Morvane <inputfile> [<outputfile>]");
    return 1;
  }
  options.inputName = argv[first];
  if (argc - first >= 2 && std::string_view(argv[first + 1]) == "-") {
    options.toStdout = true;
    options.outputName = argv[first + 1];  // "-"
    // The document owns standard output; console lines go to standard error.
    console.SetOutToErr(true);
  } else {
    options.outputName =
        argc - first >= 2 ? std::string(argv[first + 1]) : DeriveOutputName(options.inputName);
  }
  console.Out("Program Morvane  version 2006-12-30");
  options.timeStamp = CurrentTimeStamp();
  return DecompileFile(options, console);
}

}  // namespace morvane
