// What differs between the systems the tool runs on: where a path component
// ends, how names reach the file system and the console, the local clock.
//
// Names are UTF-8 everywhere inside the program. On Windows they are turned
// into UTF-16 at the system's edge, so that any name a user can type opens
// the file it names; on other systems they go to the system as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The file-name rules of a system: on Windows both '/' and '\' end a path
// component, and a drive prefix ("C:") is a folder part of its own.
enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::kPosix;
#endif

// What the program puts between the components of the names it makes (a
// file found below a folder), so that they read as the system's own.
inline constexpr char kHostSeparator = kHostPathStyle == PathStyle::kWindows ? '\\' : '/';

// Where the last path component of `name` starts: just after its last
// folder part (0 when it has none).
size_t LastComponentStart(std::string_view name, PathStyle style = kHostPathStyle);

// The local time, broken down; safe to call from several threads.
std::tm LocalTime(std::time_t t);

// True when standard input (0) or standard error (2) or output (1) is a
// terminal or a console window.
bool IsTerminal(int stream);

// Writes one console line and its line end (CR LF on Windows) to standard
// output (1) or error (2). On a Windows console window the line is shown as
// UTF-16, so that names outside the console's code page appear as typed.
void WriteConsoleLine(int stream, std::string_view line);
// The line and its line break, written with the system's write and no
// allocation: for the messages of a run that has run out of memory.
void WriteLineWithoutMemory(int stream, std::string_view line);

// Readies the standard streams at the start of the program: on Windows,
// output and error are switched to binary so that a document written to
// standard output keeps its bytes exactly.
void PrepareStandardStreams();

// What a name leads to (links followed).
struct PathStatus {
  bool exists = false;
  bool regular = false;
  bool folder = false;
  // Where the file lies: equal for every name and spelling of one file.
  uint64_t device = 0;
  uint64_t index = 0;
  int error = 0;  // an errno value when the name leads nowhere
};
PathStatus StatusOf(const std::string& name);

// Up to `size` bytes from the start of a regular file, opened without
// waiting (a FIFO or device is not read). False when it cannot be read.
bool ReadFileStart(const std::string& name, size_t size, std::string& start);

// A UTF-8 name as a path, and a path as UTF-8 (the narrow names of
// std::filesystem are in the ANSI code page on Windows).
std::filesystem::path PathOf(std::string_view name);
std::string Utf8Of(const std::filesystem::path& path);

#ifdef _WIN32
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The errno value of an error of the Windows API, or 0 for one without.
int ErrnoOf(unsigned long windowsError);
#endif

// True for names that end in ".bgl", in any mix of upper and lower case:
// the names of scenery files, also of other generations of the format.
bool HasSceneryExtension(std::string_view name);

}  // namespace morvane
