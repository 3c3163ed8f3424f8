/*
 * Answers questions about names, files and the standard streams the same way on Windows and POSIX.
 * The two branches of the _WIN32 test define the same functions for looking at a file, reading its
 * start and writing a line, while the code before and after them is shared. On Windows a file name
 * travels as UTF-8 and passes through Widen just before the system call, and a failure to open
 * comes back through ErrnoOf, so callers compare errno values on either system.
 */
#include "output/platform.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace morvane {

// Returns an offset, which equals name.size() when the name ends in a separator. With the POSIX
// style a backslash is an ordinary character: "x\a.bgl" gives 0 there and 2 otherwise.
size_t LastComponentStart(std::string_view name, PathStyle style) {
  if (style == PathStyle::kPosix) {
    size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) return slash + 1;
  // Without any separator a drive prefix still isn't part of the file's name: "C:a.bgl" gives 2,
  // but "1:a.bgl" gives 0.
  bool drive = name.size() >= 2 && name[1] == ':' &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive ? 2 : 0;
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  // The Microsoft function takes the result first, the reverse of localtime_r below.
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

std::filesystem::path PathOf(std::string_view name) {
  // The char8_t string makes the path read the bytes as UTF-8; from a plain string Windows would
  // use the active code page.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32

// Returns 0 for an error without a counterpart here, so callers must supply their own fallback
// before using it as an errno value.
int ErrnoOf(unsigned long windowsError) {
  switch (windowsError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return 0;
  }
}

namespace {
// Opens what the name leads to for reading (a folder too), never waiting.
HANDLE OpenForLooking(const std::string& name) {
  // Backup semantics are what let CreateFileW open a folder. Sharing everything lets others write,
  // rename or delete the file while it is looked at.
  return CreateFileW(Widen(name).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}
}  // namespace

PathStatus StatusOf(const std::string& name) {
  PathStatus status;
  HANDLE h = OpenForLooking(name);
  if (h == INVALID_HANDLE_VALUE) {
    int error = ErrnoOf(GetLastError());
    // Keeps the error nonzero after every failed open, even one ErrnoOf does not map.
    status.error = error != 0 ? error : EIO;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info)) {
    status.exists = true;
    status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder && GetFileType(h) == FILE_TYPE_DISK;
    status.device = info.dwVolumeSerialNumber;
    // The cast comes before the shift because a DWORD has only 32 bits: high 1 and low 2 give
    // 0x100000002.
    status.index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  } else {
    status.exists = true;  // a device: neither a file nor a folder
  }
  CloseHandle(h);
  return status;
}

// A file shorter than `size` is a success with fewer bytes. Anything but a regular file on a disk
// gives false and an empty `start`; a failed read gives false but keeps the bytes that came before
// it.
bool ReadFileStart(const std::string& name, size_t size, std::string& start) {
  start.clear();
  HANDLE h = OpenForLooking(name);
  if (h == INVALID_HANDLE_VALUE) {
    int error = ErrnoOf(GetLastError());
    errno = error != 0 ? error : EIO;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  start.resize(ok ? size : 0);
  size_t got = 0;
  while (ok && got < size) {
    DWORD n = 0;
    if (!ReadFile(h, start.data() + got, static_cast<DWORD>(size - got), &n, nullptr)) ok = false;
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  start.resize(got);
  return ok;
}

// The first call only measures, the second converts. Lengths are passed explicitly, so no
// terminator is counted, and an empty text returns early because the system call rejects a length
// of zero.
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
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

void WriteConsoleLine(int stream, std::string_view line) {
  std::FILE* f = stream == 1 ? stdout : stderr;
  if (IsTerminal(stream)) {
    // WriteConsoleW bypasses the C library's buffer, so text still waiting there must go out first
    // to keep the lines in order.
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

// Skips Widen, which would allocate, and sends the bytes straight to the descriptor, after a flush
// that keeps earlier output ahead of them.
void WriteLineWithoutMemory(int stream, std::string_view line) {
  std::fflush(stream == 1 ? stdout : stderr);
  int fd = stream == 1 ? 1 : 2;
  (void)_write(fd, line.data(), static_cast<unsigned>(line.size()));
  (void)_write(fd, "\r\n", 2);
}

// Must run before lines are written: in text mode the C library would turn the "\r\n" written
// above into "\r\r\n".
void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

// stat follows links, so a link that leads nowhere reports ENOENT, as an absent name does.
PathStatus StatusOf(const std::string& name) {
  PathStatus status;
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) {
    status.error = errno;
    return status;
  }
  status.exists = true;
  status.regular = S_ISREG(st.st_mode);
  status.folder = S_ISDIR(st.st_mode);
  status.device = static_cast<uint64_t>(st.st_dev);
  status.index = static_cast<uint64_t>(st.st_ino);
  return status;
}

bool ReadFileStart(const std::string& name, size_t size, std::string& start) {
  start.clear();
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before fstat could turn
  // it down.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  start.resize(ok ? size : 0);
  size_t got = 0;
  while (ok && got < size) {
    ssize_t n = read(fd, start.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  start.resize(got);
  return ok;
}

bool IsTerminal(int stream) { return isatty(stream) != 0; }

void WriteConsoleLine(int stream, std::string_view line) {
  std::FILE* f = stream == 1 ? stdout : stderr;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

void WriteLineWithoutMemory(int stream, std::string_view line) {
  std::fflush(stream == 1 ? stdout : stderr);
  int fd = stream == 1 ? 1 : 2;
  // Written whole, however the system splits it.
  auto put = [fd](const char* data, size_t size) {
    // A write may take only part: if 4 of 10 bytes go out, the next turn starts at the fifth with
    // 6 left.
    while (size > 0) {
      ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  };
  put(line.data(), line.size());
  put("\n", 1);
}

void PrepareStandardStreams() {}

#endif

// Folds only ASCII letters, so the locale has no say: "A.BGL" and a bare ".bgl" match, "abgl" does
// not.
bool HasSceneryExtension(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 'b' && lower(ext[2]) == 'g' && lower(ext[3]) == 'l';
}

}  // namespace morvane
