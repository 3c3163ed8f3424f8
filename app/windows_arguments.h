// The command line as console programs on Windows take it: the program
// expands wildcards itself (cmd passes `*.bgl` on as typed), and a name
// that holds a '"' is a quoting slip of the user's.
#pragma once

#include <string>
#include <vector>

#include "output/platform.h"

namespace morvane {

// The "Error: ..." line for names that cannot be what the user meant, or
// empty. With Windows names, a '"' in a name is what the C runtime makes of
// a folder typed with a trailing backslash in quotes: `"C:\in\" "C:\out"`
// reaches the program as the one name `C:\in" C:\out`. Elsewhere a '"' is
// a legal character of a name.
std::string NameError(const std::vector<std::string>& names, PathStyle style = kHostPathStyle);

#ifdef _WIN32
// The arguments with every one whose last path component holds '*' or '?'
// replaced by the names of its folder that match it, ignoring case: spelt
// as the folder holds them, sorted by name, after the folder part as typed.
// An argument that matches nothing stays as it is, so that the run names
// it as missing. The first argument (the program) is left alone. The C
// runtime has taken the quotes away before this, so a quoted wildcard is
// expanded too.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& args);
#endif

}  // namespace morvane
