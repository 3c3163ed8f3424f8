/*
 * Gives Windows and POSIX one set of functions for path names, local time, opening files and
 * console lines. Names and lines are held as UTF-8, and on Windows they become UTF-16 just before
 * a system call. PrepareStandardStreams has to run before the first line is written there:
 * WriteConsoleLine ends lines with its own CR LF, and a stream in text mode would add a second CR.
 */
#include "driver/platform.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace morvane {

// Gives 0 when there is no separator and the name's size when it ends in one. Outside the POSIX
// style "C:\x\a.bgl" gives 5, and "C:a.bgl", which has a drive but no slash, gives 2.
size_t LastComponentStart(std::string_view name, PathStyle style) {
  if (style == PathStyle::kPosix) {
    size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash + 1;
  bool drive = name.size() >= 2 && name[1] == ':' &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive ? 2 : 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

#ifdef _WIN32

// The first call only counts, the second converts. The length is passed explicitly, so the count
// includes no terminator; empty text returns early because the API treats a zero length as an
// error.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const std::string& name, const char* mode) {
  return _wfopen(Widen(name).c_str(), Widen(mode).c_str());
}

namespace {
HANDLE StandardHandle(int stream) {
  return GetStdHandle(stream == 0   ? STD_INPUT_HANDLE
                      : stream == 1 ? STD_OUTPUT_HANDLE
                                    : STD_ERROR_HANDLE);
}
}  // namespace

// A console window, not merely a character device: the NUL device is one
// too, and a run with its input from NUL must not wait for a key.
bool IsTerminal(int stream) {
  DWORD mode = 0;
  HANDLE h = StandardHandle(stream);
  // GetConsoleMode fails for files, pipes and NUL, which tells a console apart.
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

void WriteConsoleLine(int stream, std::string_view line) {
  std::FILE* f = stream == 1 ? stdout : stderr;
  if (IsTerminal(stream)) {
    // WriteConsoleW bypasses the stdio buffer, so text still waiting there would otherwise appear
    // after this line.
    std::fflush(f);
    std::wstring wide = Widen(line);
    wide += L"\r\n";
    DWORD written = 0;
    WriteConsoleW(StandardHandle(stream), wide.data(), static_cast<DWORD>(wide.size()), &written,
                  nullptr);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  std::fflush(f);
}

void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

std::FILE* OpenFile(const std::string& name, const char* mode) {
  return std::fopen(name.c_str(), mode);
}

bool IsTerminal(int stream) { return isatty(stream) != 0; }

void WriteConsoleLine(int stream, std::string_view line) {
  std::FILE* f = stream == 1 ? stdout : stderr;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

void PrepareStandardStreams() {}

#endif

}  // namespace morvane
