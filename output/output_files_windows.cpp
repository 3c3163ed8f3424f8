// The output files on Windows: reading the input, looking at names,
// creating and renaming files, and the cleanup on a console event.
#include <fcntl.h>
#include <fmt/format.h>
#include <io.h>
#include <signal.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

#include "output/output_files.h"
#include "output/output_files_system.h"
#include "output/platform.h"

namespace morvane {

namespace {

using system_files::kNotRegular;
using system_files::kScenery;

// Windows has no signals to block: a run that creates or puts its files in
// place holds this lock shared, and the console control handler (which
// runs in a thread of its own) takes it whole before it removes the
// temporaries, so that it never leaves half of a run's files renamed, and
// no run creates a temporary after it looked.
std::shared_mutex& FileLock() {
  static std::shared_mutex lock;
  return lock;
}

// Ctrl-C and Ctrl-Break end the run as SIGINT does elsewhere; closing the
// console window, logging off and shutting down as SIGHUP. A run that was
// putting its files in place when the event came has taken it (and ended
// the process after moving its files back), or had them all in place, and
// goes on.
BOOL WINAPI RemoveTemporariesAndExit(DWORD event) {
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  const int signal = interrupt ? SIGINT : 1;
  int none = 0;
  system_files::pendingSignal.compare_exchange_strong(none, signal);
  FileLock().lock();
  if (system_files::TakePendingSignal() == 0) {
    FileLock().unlock();
    return TRUE;
  }
  system_files::EndOnSignal(signal);
}

// The system's text for an error of the Windows API, without its line end.
// The errors a user meets most are given the C library's words for them,
// the same as on other systems ("No such file or directory").
std::string WindowsErrorText(DWORD error) {
  int cError = ErrnoOf(error);
  char buf[256] = "";
  if (cError != 0 && strerror_s(buf, sizeof buf, cError) == 0) return buf;
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide(text ? text : L"", n);
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.')) {
    wide.pop_back();
  }
  return wide.empty() ? fmt::format("error {}", error) : Narrow(wide);
}

// The volume and the file's index on it: the same for every name and
// spelling of one file ("C:\x\a.bgl", "c:/x/A.BGL", a hard link).
FileIdentity IdentityOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return {};
  return {info.dwVolumeSerialNumber,
          static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow, true};
}

// A regular file on a disk: not a folder, device, pipe or console.
bool IsRegular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens an existing file (or folder, or device) for reading, following
// links; never waits.
HANDLE OpenExisting(const std::string& name) {
  return CreateFileW(Widen(name).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool ReadAll(HANDLE h, uint8_t* to, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    DWORD n = 0;
    DWORD ask = static_cast<DWORD>(std::min<size_t>(size - got, 1u << 30));
    if (!ReadFile(h, to + got, ask, &n, nullptr)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

// The first lines of the open file `h`; false when it cannot be read.
bool ReadHead(HANDLE h, std::string& head) {
  char buf[4096];
  size_t lines = 0;
  while (head.size() < system_files::kHeadLimit && lines < 3) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) return false;
    if (n == 0) break;
    for (DWORD i = 0; i < n; ++i) lines += buf[i] == '\n';
    head.append(buf, n);
  }
  return true;
}

}  // namespace

namespace system_files {

bool RemovePath(const char* path) {
  wchar_t wide[32768];
  int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 32768);
  return n > 0 && DeleteFileW(wide) != 0;
}

void LockFilesShared() { FileLock().lock_shared(); }
void UnlockFilesShared() { FileLock().unlock_shared(); }

int LockFolder(const std::string&, bool) { return -1; }
void UnlockFolder(int) {}

// The console handler waits for the lock that every commit holds shared.
void EnterCommit() {}
void LeaveCommit() {}

void EndOnSignal(int signal) {
  RemoveAllTemporaries();
  ExitProcess(128 + signal);
}

void NoteCopier(bool) {}

uint64_t OwnProcessId() { return GetCurrentProcessId(); }

uint64_t ProcessStartTime(uint64_t pid) {
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!h) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  DWORD code = 0;
  uint64_t start = 0;
  if (GetProcessTimes(h, &created, &exited, &kernel, &user) && GetExitCodeProcess(h, &code) &&
      code == STILL_ACTIVE) {
    start = static_cast<uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
  }
  CloseHandle(h);
  return start;
}

bool ProcessExists(uint64_t pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h) {
    CloseHandle(h);
    return true;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
}

std::vector<std::string> TemporaryCandidates(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  HANDLE h = FindFirstFileW(Widen(folder + ".morvane-*.tmp").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(Narrow(entry.cFileName));
  } while (FindNextFileW(h, &entry));
  FindClose(h);
  return names;
}

NameLook LookAtName(const std::string& name, const FileIdentity& input) {
  NameLook look;
  look.state = StateOf(name);
  HANDLE h = OpenExisting(name);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (missing && HasSceneryExtension(name)) {
        look.refusal = kScenery;
      } else if (!missing) {
        look.refusal = WindowsErrorText(error);
      }
      return look;
    }
    // A link that leads nowhere.
    look.kind = NameLook::Kind::kDanglingLink;
    if (!missing || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      look.refusal = WindowsErrorText(error);
    } else if (HasSceneryExtension(name)) {
      look.refusal = kScenery;
    }
    return look;
  }
  look.kind = NameLook::Kind::kFile;
  if (SameFile(IdentityOf(h), input)) {
    look.refusal = "it is the input file";
  } else if (!IsRegular(h)) {
    look.refusal = kNotRegular;
  } else if (!ReadHead(h, look.head)) {
    look.refusal = WindowsErrorText(GetLastError());
  } else if (IsSceneryFile(look.head) || HasSceneryExtension(name)) {
    look.refusal = kScenery;
  }
  CloseHandle(h);
  return look;
}

NameState StateOf(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  NameState state;
  if (!GetFileAttributesExW(Widen(name).c_str(), GetFileExInfoStandard, &data)) return state;
  state.exists = true;
  // A folder is told apart from a file; the other attributes may change
  // with a rename.
  state.inode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  state.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  state.modifiedSeconds =
      static_cast<int64_t>(static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                           data.ftLastWriteTime.dwLowDateTime);
  return state;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return EEXIST;
  int cError = ErrnoOf(error);
  return cError != 0 ? cError : EIO;
}

int CreateExclusive(const std::string& path, bool& taken, std::string& reason) {
  // A new file of its own: CREATE_NEW never opens what exists, a link or
  // reparse point included. Not inherited by other processes.
  HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  int fd = h == INVALID_HANDLE_VALUE
               ? -1
               : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd >= 0) return fd;
  DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_TOO_MANY_OPEN_FILES;
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    DeleteFileW(Widen(path).c_str());
  }
  taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
  reason = WindowsErrorText(error);
  return -1;
}

// Every output has a named temporary.
int CreateUnnamed(const std::string&) { return -1; }
int LinkUnnamed(int, const std::string&) { return ENOSYS; }
FileIdentity IdentityOfOpen(int) { return {}; }

int OpenRegular(const std::string& name) {
  int fd = ::_wopen(Widen(name).c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::_close(fd);
    return -1;
  }
  return fd;
}

long long ReadSome(int fd, char* to, size_t size) {
  for (;;) {
    int n = ::_read(fd, to, static_cast<unsigned>(std::min<size_t>(size, 1u << 20)));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

long long WriteSome(int fd, const char* from, size_t size) {
  return ::_write(fd, from, static_cast<unsigned>(std::min<size_t>(size, 1u << 30)));
}

int CloseFile(int fd) { return ::_close(fd); }

std::string TemporaryFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  return n > 0 && n <= MAX_PATH ? Narrow(std::wstring(buf, n)) : std::string();
}

}  // namespace system_files

std::string SystemErrorText(int error) {
  char buf[256] = "";
  return strerror_s(buf, sizeof buf, error) == 0 ? std::string(buf) : "unknown error";
}

InputFile ReadInputFile(const std::string& name) {
  InputFile input;
  HANDLE h = OpenExisting(name);
  if (h == INVALID_HANDLE_VALUE) {
    input.reason = WindowsErrorText(GetLastError());
    return input;
  }
  LARGE_INTEGER size{};
  if (!IsRegular(h)) {
    input.reason = kNotRegular;
  } else if (!GetFileSizeEx(h, &size)) {
    input.reason = WindowsErrorText(GetLastError());
  } else {
    input.identity = IdentityOf(h);
    if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > UINT32_MAX) {
      input.status = InputFile::Status::kNoMemory;
    } else {
      input.size = static_cast<size_t>(size.QuadPart);
      input.bytes.reset(new (std::nothrow) uint8_t[input.size == 0 ? 1 : input.size]);
      size_t got = 0;
      if (!input.bytes) {
        input.status = InputFile::Status::kNoMemory;
      } else {
        bool read = ReadAll(h, input.bytes.get(), input.size, got);
        input.status =
            read && got == input.size ? InputFile::Status::kRead : InputFile::Status::kReadFailed;
      }
    }
  }
  CloseHandle(h);
  return input;
}

void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(RemoveTemporariesAndExit, TRUE); });
}

}  // namespace morvane
