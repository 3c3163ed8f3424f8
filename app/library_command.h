// Which command lines are library runs.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"
#include "output/console.h"

namespace morvane {

// The names without those that lead to a file named before them (the
// same name, or another path or link to the same file).
std::vector<std::string> DistinctFiles(const std::vector<std::string>& names);

// When the command line asks for a library run (a folder, with or without
// an output folder; two or more names that are all scenery files; or
// --list with one file), runs it, sets `exitCode` and returns true.
bool RunLibraryCommand(const CommandLine& line, CConsole& console, int& exitCode);

}  // namespace morvane
