#include "app/run_morvane.h"
#include "app/windows_arguments.h"
#include "output/console.h"
#include "output/platform.h"

#ifdef _WIN32
#include <string>
#include <vector>

// Windows hands the command line over as UTF-16; the program works on UTF-8
// names, so every argument is converted once here. Wildcards are the
// program's to expand, as with every console program there.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(morvane::Narrow(argv[i]));
  args = morvane::ExpandWildcards(args);
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  pointers.push_back(nullptr);
  morvane::PrepareStandardStreams();
  morvane::CConsole console;
  return morvane::RunMorvane(static_cast<int>(args.size()), pointers.data(), console);
}
#else
int main(int argc, char** argv) {
  morvane::PrepareStandardStreams();
  morvane::CConsole console;
  return morvane::RunMorvane(argc, argv, console);
}
#endif
