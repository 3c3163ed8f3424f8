#include "output/output_files.h"

#include <fcntl.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <shared_mutex>
#else
#include <dirent.h>
#include <pthread.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "decode/text.h"
#include "output/platform.h"
#include "threads/thread_pool.h"

namespace morvane {

// The temporaries of every run in the process, for the signal cleanup.
//
// A lock-free list of nodes that are never freed; a node serves one
// temporary after another. Its state says who may touch its path: a run
// that claimed it (writing the path), nobody but a state change (active:
// the path names a temporary that exists or is about to), or the signal
// cleanup, which takes an active node for itself before it reads the path,
// so that no run rewrites the path under it.
struct TemporaryNode {
  enum : int { kFree, kClaimed, kActive, kTakenBySignal };
  std::atomic<int> state{kFree};
  char* path = nullptr;
  size_t capacity = 0;
  TemporaryNode* next = nullptr;  // fixed once the node is in the list
};

namespace {

std::atomic<TemporaryNode*> temporaries{nullptr};
// About how many nodes are free: a run with many temporaries at once (a
// picture of each airport) looks for a free one only when there may be
// one, rather than walking every active node for each new temporary.
std::atomic<int64_t> freeTemporaries{0};

std::function<bool(const std::string&, size_t)>& WriteHook() {
  static std::function<bool(const std::string&, size_t)> hook;
  return hook;
}

// A node whose path names `path`, active. Registered before the file is
// created, so that a signal at any later moment removes it.
TemporaryNode* RegisterTemporary(const std::string& path) {
  TemporaryNode* node = nullptr;
  if (freeTemporaries.load(std::memory_order_acquire) > 0) {
    for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
      int expected = TemporaryNode::kFree;
      if (n->state.compare_exchange_strong(expected, TemporaryNode::kClaimed,
                                           std::memory_order_acquire)) {
        freeTemporaries.fetch_sub(1, std::memory_order_relaxed);
        node = n;
        break;
      }
    }
  }
  if (!node) {
    node = new TemporaryNode;
    node->state.store(TemporaryNode::kClaimed, std::memory_order_relaxed);
    node->next = temporaries.load(std::memory_order_relaxed);
    while (!temporaries.compare_exchange_weak(node->next, node, std::memory_order_release,
                                              std::memory_order_relaxed)) {
    }
  }
  if (node->capacity < path.size() + 1) {
    char* bigger = new (std::nothrow) char[path.size() + 1];
    if (!bigger) {
      node->state.store(TemporaryNode::kFree, std::memory_order_release);
      freeTemporaries.fetch_add(1, std::memory_order_release);
      throw std::bad_alloc();
    }
    delete[] node->path;
    node->path = bigger;
    node->capacity = path.size() + 1;
  }
  std::memcpy(node->path, path.c_str(), path.size() + 1);
  node->state.store(TemporaryNode::kActive, std::memory_order_release);
  return node;
}

// The node's temporary is gone (renamed or removed); the node may serve
// another. When a signal took it meanwhile, the cleanup keeps it.
void ReleaseTemporary(TemporaryNode* node) {
  int expected = TemporaryNode::kActive;
  if (node->state.compare_exchange_strong(expected, TemporaryNode::kFree,
                                          std::memory_order_acq_rel)) {
    freeTemporaries.fetch_add(1, std::memory_order_release);
  }
}

// Runs that are putting their files in place, and whether the process is
// ending on a signal. A signal that comes while a run puts its files in
// place is left to that run, which looks at it between its steps: it moves
// its files back and ends the process itself.
std::atomic<int> pendingSignal{0};

// Takes the signal that came during a commit; 0 when none came.
int TakePendingSignal() { return pendingSignal.exchange(0); }

// Removes the temporaries of every run in the process.
void RemoveAllTemporaries();

#ifdef _WIN32

// Windows has no signals to block: a run that creates or puts its files in
// place holds this lock shared, and the console control handler (which
// runs in a thread of its own) takes it whole before it removes the
// temporaries, so that it never leaves half of a run's files renamed, and
// no run creates a temporary after it looked.
std::shared_mutex& FileLock() {
  static std::shared_mutex lock;
  return lock;
}

bool DeleteName(const char* path) {
  wchar_t wide[32768];
  int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 32768);
  return n > 0 && DeleteFileW(wide) != 0;
}

void RemoveAllTemporaries() {
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kActive;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kTakenBySignal,
                                         std::memory_order_acq_rel)) {
      DeleteName(n->path);
    }
  }
}

[[noreturn]] void EndOnSignal(int signal) {
  RemoveAllTemporaries();
  ExitProcess(128 + signal);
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
  pendingSignal.compare_exchange_strong(none, signal);
  FileLock().lock();
  if (TakePendingSignal() == 0) {
    FileLock().unlock();
    return TRUE;
  }
  EndOnSignal(signal);
}

void EnterCommit() {}
void LeaveCommit() {}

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

#else

// The count of runs putting their files in place, with kEnding set once a
// signal ends the process.
constexpr unsigned kEnding = 1u << 31;
std::atomic<unsigned> commitState{0};
// The thread that copies a document to standard output, which a signal
// must interrupt when it waits on a full pipe.
std::atomic<bool> copierKnown{false};
pthread_t copier;

void RemoveAllTemporaries() {
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kActive;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kTakenBySignal,
                                         std::memory_order_acq_rel)) {
      ::unlink(n->path);
    }
  }
}

extern "C" void RemoveTemporariesAndExit(int signal) {
  unsigned state = commitState.load();
  for (;;) {
    if (state & kEnding) break;
    if (state != 0) {
      // A commit is going on: it takes the signal at its next step.
      int none = 0;
      pendingSignal.compare_exchange_strong(none, signal);
      if (copierKnown.load(std::memory_order_acquire) && !pthread_equal(copier, pthread_self())) {
        pthread_kill(copier, signal);
      }
      return;
    }
    if (commitState.compare_exchange_weak(state, kEnding)) break;
  }
  RemoveAllTemporaries();
  ::_exit(128 + signal);
}

// Counts a commit; once the process is ending on a signal, waits for its
// end instead.
void EnterCommit() {
  unsigned state = commitState.load();
  for (;;) {
    if (state & kEnding) {
      for (;;) ::pause();
    }
    if (commitState.compare_exchange_weak(state, state + 1)) return;
  }
}

void LeaveCommit() { commitState.fetch_sub(1); }

// Ends the process on `signal` once no other commit is going on (their
// files back or in place), removing every temporary.
[[noreturn]] void EndOnSignal(int signal) {
  for (;;) {
    unsigned state = 0;
    if (commitState.compare_exchange_strong(state, kEnding) || (state & kEnding)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  RemoveAllTemporaries();
  ::_exit(128 + signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

#endif

// When the process `pid` started, in the system's own units; 0 when that
// cannot be told (no such process, or the system does not say).
uint64_t ProcessStartTime(uint64_t pid) {
#ifdef _WIN32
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
#else
  // Field 22 of /proc/<pid>/stat, counted after the command's closing
  // parenthesis (the command may hold blanks and parentheses).
  char path[64];
  fmt::format_to_n(path, sizeof path - 1, FMT_COMPILE("/proc/{}/stat"), pid).out[0] = '\0';
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  std::string_view text(buf, static_cast<size_t>(n));
  size_t at = text.rfind(')');
  if (at == std::string_view::npos) return 0;
  at += 1;
  for (int field = 3; field <= 22; ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (field == 22) {
      uint64_t start = 0;
      for (size_t k = at; k < end; ++k) {
        if (text[k] < '0' || text[k] > '9') return 0;
        start = start * 10 + static_cast<uint64_t>(text[k] - '0');
      }
      return start;
    }
    at = end;
  }
  return 0;
#endif
}

uint64_t OwnProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<uint64_t>(::getpid());
#endif
}

// Whether the process that made a temporary still runs: the same id and
// the same start time. Where the start time cannot be read, a process of
// that id counts as its creator.
bool CreatorRunning(uint64_t pid, uint64_t start) {
  if (pid == OwnProcessId()) return true;
  uint64_t now = ProcessStartTime(pid);
  if (now != 0) return now == start;
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h) {
    CloseHandle(h);
    return true;
  }
  return GetLastError() == ERROR_ACCESS_DENIED;
#else
  if (pid == 0 || pid > static_cast<uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// The creator of a temporary named by TemporaryName(); false for any
// other name.
bool ParseTemporaryName(std::string_view name, uint64_t& pid, uint64_t& start) {
  constexpr std::string_view kPrefix = ".morvane-", kSuffix = ".tmp";
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  auto number = [&name](uint64_t& value) {
    size_t k = 0;
    value = 0;
    while (k < name.size() && k < 20 && name[k] >= '0' && name[k] <= '9') {
      value = value * 10 + static_cast<uint64_t>(name[k] - '0');
      ++k;
    }
    if (k == 0 || k >= name.size() || name[k] != '-') return false;
    name.remove_prefix(k + 1);
    return true;
  };
  if (!number(pid) || !number(start) || name.size() != 16) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name no other run is likely to pick: its creator's process id and
// start time, then a random part different for each call in the process.
std::string TemporaryName() {
  // Looked up again in a process forked from this one.
  static std::atomic<uint64_t> knownPid{0}, knownStart{0};
  const uint64_t pid = OwnProcessId();
  if (knownPid.load() != pid) {
    knownStart.store(ProcessStartTime(pid));
    knownPid.store(pid);
  }
  const uint64_t start = knownStart.load();
  static const uint64_t seed = [pid] {
    uint64_t s = pid << 32;
    try {
      std::random_device device;
      s ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (...) {
      s ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&s));
    }
    return s;
  }();
  static std::atomic<uint64_t> counter{0};
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return fmt::format(FMT_COMPILE(".morvane-{}-{}-{:016x}.tmp"), pid, start, x);
}

// The folder part of a name, with its final separator (on Windows also a
// drive prefix such as "C:"); empty for a bare name.
std::string FolderOf(const std::string& name) { return name.substr(0, LastComponentStart(name)); }

#ifdef _WIN32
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
#else
FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}
#endif

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

const char kNotOurs[] = "it was not written by Morvane (--force replaces it)";
const char kNotRegular[] = "not a regular file";
const char kScenery[] = "it is a scenery file";

// The first lines of an existing file: enough for its header or the three
// opening lines of a document, at most kHeadLimit bytes. 0, or the error.
constexpr size_t kHeadLimit = 1 << 20;

#ifdef _WIN32
// The first lines of the open file `h`; false when it cannot be read.
bool ReadHead(HANDLE h, std::string& head) {
  char buf[4096];
  size_t lines = 0;
  while (head.size() < kHeadLimit && lines < 3) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) return false;
    if (n == 0) break;
    for (DWORD i = 0; i < n; ++i) lines += buf[i] == '\n';
    head.append(buf, n);
  }
  return true;
}
#else
int ReadHead(const std::string& name, std::string& head) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  char buf[4096];
  size_t lines = 0;
  while (head.size() < kHeadLimit && lines < 3) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
    head.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return 0;
}
#endif

bool IsSceneryFile(std::string_view head) {
  return head.size() >= 4 && head.substr(0, 4) == std::string_view("\x01\x02\x92\x19", 4);
}

// One line of `text` from `at`, without its line end (LF or CR LF); false
// when no line end follows.
bool NextLine(std::string_view text, size_t& at, std::string_view& line) {
  size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return false;
  line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return true;
}

// The prolog, an empty line and the comment row that this program writes
// at the top of its documents, whatever input name the comment carries.
bool WrittenByThisProgram(std::string_view head) {
  size_t at = 0;
  std::string_view prolog, empty, comment;
  if (!NextLine(head, at, prolog) || !NextLine(head, at, empty) || !NextLine(head, at, comment)) {
    return false;
  }
  return prolog == "<?xml version=\"1.0\"?>" && empty.empty() && comment.starts_with("<!--") &&
         comment.ends_with("-->") &&
         comment.find(" disassembled by Morvane ") != std::string_view::npos;
}

#ifdef _WIN32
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

// Renames `from` to `to` only when `to` does not exist; 0 or the error.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return EEXIST;
  int cError = ErrnoOf(error);
  return cError != 0 ? cError : EIO;
}

bool RemoveName(const std::string& name) { return DeleteName(name.c_str()); }
#else
NameState StateOf(const std::string& name) {
  struct stat st {};
  NameState state;
  if (::lstat(name.c_str(), &st) != 0) return state;
  state.exists = true;
  state.device = static_cast<uint64_t>(st.st_dev);
  state.inode = static_cast<uint64_t>(st.st_ino);
  state.size = static_cast<uint64_t>(st.st_size);
  state.modifiedSeconds = st.st_mtim.tv_sec;
  state.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return state;
}

// Renames `from` to `to` only when `to` does not exist; 0 or the error.
// Where the system cannot do that in one step, the name is looked at just
// before.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool RemoveName(const std::string& name) { return ::unlink(name.c_str()) == 0; }
#endif

// Removes the temporaries in `folder` whose creator no longer runs, the
// first time this process writes there.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> seen;
  {
    std::lock_guard guard(lock);
    if (!seen.insert(folder).second) return;
  }
  uint64_t pid = 0, start = 0;
#ifdef _WIN32
  WIN32_FIND_DATAW entry{};
  HANDLE h = FindFirstFileW(Widen(folder + ".morvane-*.tmp").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = Narrow(entry.cFileName);
    if (ParseTemporaryName(name, pid, start) && !CreatorRunning(pid, start)) {
      RemoveName(folder + name);
    }
  } while (FindNextFileW(h, &entry));
  FindClose(h);
#else
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    if (ParseTemporaryName(entry->d_name, pid, start) && !CreatorRunning(pid, start)) {
      stale.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : stale) RemoveName(folder + name);
#endif
}

// Opens an existing regular file for reading without waiting; -1 when it
// cannot be, or is not a regular file.
int OpenRegular(const std::string& name) {
#ifdef _WIN32
  int fd = ::_wopen(Widen(name).c_str(), _O_RDONLY | _O_BINARY);
#else
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to `size` bytes; how many there were, or -1.
long long ReadSome(int fd, char* to, size_t size) {
  for (;;) {
#ifdef _WIN32
    int n = ::_read(fd, to, static_cast<unsigned>(std::min<size_t>(size, 1u << 20)));
#else
    ssize_t n = ::read(fd, to, size);
#endif
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Whether the regular file `name` holds exactly `bytes`.
bool HoldsExactly(const std::string& name, std::string_view bytes) {
  int fd = OpenRegular(name);
  if (fd < 0) return false;
  char buf[65536];
  size_t at = 0;
  bool same = true;
  for (;;) {
    long long n = ReadSome(fd, buf, sizeof buf);
    if (n < 0) same = false;
    if (n <= 0) break;
    const size_t got = static_cast<size_t>(n);
    if (got > bytes.size() - at || std::memcmp(buf, bytes.data() + at, got) != 0) {
      same = false;
      break;
    }
    at += got;
  }
  ::close(fd);
  return same && at == bytes.size();
}

// The sourceFile values of a document, as they are written there.
std::vector<std::string> SourceFilesOf(const std::string& name) {
  constexpr std::string_view kAttribute = "sourceFile=\"";
  constexpr size_t kLongestValue = 4096;
  std::vector<std::string> values;
  int fd = OpenRegular(name);
  if (fd < 0) return values;
  std::string text;
  char buf[65536];
  for (;;) {
    long long n = ReadSome(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    size_t keep = text.size() > kAttribute.size() ? text.size() - kAttribute.size() : 0;
    for (size_t at = text.find(kAttribute); at != std::string::npos;
         at = text.find(kAttribute, at + 1)) {
      size_t from = at + kAttribute.size();
      size_t end = text.find('"', from);
      if (end == std::string::npos) {
        // The value goes on in the next read, unless it is too long to be one.
        keep = text.size() - at > kLongestValue ? text.size() : at;
        break;
      }
      values.push_back(text.substr(from, end - from));
      keep = end + 1;
    }
    text.erase(0, std::min(keep, text.size()));
  }
  ::close(fd);
  return values;
}

std::function<void(const std::string&)>& CommitHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// Picks the text out of either form of strerror_r.
[[maybe_unused]] const char* ErrorText(int result, const char* buf) {
  return result == 0 ? buf : "unknown error";
}
[[maybe_unused]] const char* ErrorText(const char* text, const char*) { return text; }

}  // namespace

std::string SystemErrorText(int error) {
  char buf[256] = "";
#ifdef _WIN32
  return strerror_s(buf, sizeof buf, error) == 0 ? std::string(buf) : "unknown error";
#else
  return ErrorText(strerror_r(error, buf, sizeof buf), buf);
#endif
}

#ifdef _WIN32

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

#else

namespace {

// Reads `size` bytes from `offset` on into `to`; returns how many there
// were before the end of the file or an error.
size_t ReadAt(int fd, uint8_t* to, size_t size, off_t offset) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd, to + got, size - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Reads the first `size` bytes of the file into `to`; returns how many
// there were. Most of the time of reading a large file into fresh memory
// goes to the kernel's providing of its pages one by one; a large file is
// read in a few pieces of at least 8 MB side by side, each by a thread of
// its own, so that their pages are provided at once. Without threads
// this one reads them all.
size_t ReadWhole(int fd, uint8_t* to, size_t size) {
  constexpr size_t kLeastPiece = size_t{8} << 20;
  constexpr size_t kMostPieces = 4;
  const size_t pieces = std::min(size / kLeastPiece, kMostPieces);
  if (pieces < 2) return ReadAt(fd, to, size, 0);
  const size_t piece = (size + pieces - 1) / pieces;
  auto readPiece = [fd, to, size, piece](size_t k) {
    const size_t from = k * piece;
    return ReadAt(fd, to + from, std::min(piece, size - from), static_cast<off_t>(from));
  };
  std::vector<size_t> got(pieces, 0);
  CThreadPool readers(static_cast<unsigned>(pieces - 1));
  for (size_t k = 1; k < pieces; ++k)
    readers.Post([&got, &readPiece, k] { got[k] = readPiece(k); });
  got[0] = readPiece(0);
  readers.Wait();
  // The bytes there were: up to the first piece that came short.
  size_t total = 0;
  for (size_t k = 0; k < pieces; ++k) {
    total += got[k];
    if (got[k] != std::min(piece, size - k * piece)) break;
  }
  return total;
}

}  // namespace

InputFile ReadInputFile(const std::string& name) {
  InputFile input;
  // Without waiting: a FIFO or a device is refused, never read from.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    input.reason = SystemErrorText(errno);
    return input;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    input.reason = SystemErrorText(errno);
    ::close(fd);
    return input;
  }
  if (!S_ISREG(st.st_mode)) {
    input.reason = kNotRegular;
    ::close(fd);
    return input;
  }
  input.identity = IdentityOf(st);
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
    input.status = InputFile::Status::kNoMemory;
    ::close(fd);
    return input;
  }
  // Read straight into memory that is not first cleared: the file fills
  // all of it, or the run ends here.
  input.size = static_cast<size_t>(st.st_size);
  input.bytes.reset(new (std::nothrow) uint8_t[input.size == 0 ? 1 : input.size]);
  if (!input.bytes) {
    input.status = InputFile::Status::kNoMemory;
    ::close(fd);
    return input;
  }
  const size_t got = ReadWhole(fd, input.bytes.get(), input.size);
  ::close(fd);
  input.status = got == input.size ? InputFile::Status::kRead : InputFile::Status::kReadFailed;
  return input;
}

#endif

COutputFile::~COutputFile() {
  if (!committed_) Remove();
}

bool COutputFile::Write(const void* data, size_t size) {
  if (failed_ || fd_ < 0) {
    failed_ = true;
    return false;
  }
  if (const auto& hook = WriteHook(); hook && !hook(name_, size)) {
    failed_ = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool COutputFile::Close() {
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
    fd_ = -1;
  }
  return !failed_;
}

void COutputFile::Remove() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (node_) {
    // Removed before the node is released: a signal in between removes
    // a name that is already gone, never leaves it.
#ifdef _WIN32
    DeleteName(temporary_.c_str());
#else
    ::unlink(temporary_.c_str());
#endif
    ReleaseTemporary(node_);
    node_ = nullptr;
  }
}

COutputFiles::COutputFiles(bool force, FileIdentity input) : force_(force), input_(input) {}

COutputFiles::~COutputFiles() { Discard(); }

#ifdef _WIN32

std::string COutputFiles::Refusal(const std::string& name, OutputKind kind,
                                  std::string_view ownStart, NameState& state, bool& ours) const {
  ours = false;
  if (name.empty()) return SystemErrorText(ENOENT);
  state = StateOf(name);
  HANDLE h = OpenExisting(name);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (missing && HasSceneryExtension(name)) return kScenery;
      return missing ? std::string() : WindowsErrorText(error);
    }
    // A link that leads nowhere: only the link is replaced, as a name.
    if (!missing || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return WindowsErrorText(error);
    if (HasSceneryExtension(name)) return kScenery;
    // A table takes its place as if nothing were there.
    if (kind == OutputKind::kTable) return {};
  } else {
    std::string head;
    std::string refusal;
    if (SameFile(IdentityOf(h), input_)) {
      refusal = "it is the input file";
    } else if (!IsRegular(h)) {
      refusal = kNotRegular;
    } else if (!ReadHead(h, head)) {
      refusal = WindowsErrorText(GetLastError());
    } else if (IsSceneryFile(head) || HasSceneryExtension(name)) {
      refusal = kScenery;
    }
    CloseHandle(h);
    if (!refusal.empty()) return refusal;
    ours = kind == OutputKind::kDocument ? WrittenByThisProgram(head)
           : kind == OutputKind::kTable  ? head.starts_with(ownStart)
                                         : false;
  }
  return ReplaceRefusal(kind, ours);
}

#else

std::string COutputFiles::Refusal(const std::string& name, OutputKind kind,
                                  std::string_view ownStart, NameState& state, bool& ours) const {
  ours = false;
  if (name.empty()) return SystemErrorText(ENOENT);
  struct stat link {};
  if (::lstat(name.c_str(), &link) != 0) {
    state = {};
    if (errno == ENOENT) return HasSceneryExtension(name) ? kScenery : std::string();
    return SystemErrorText(errno);
  }
  state = StateOf(name);
  struct stat target {};
  if (::stat(name.c_str(), &target) != 0) {
    // A link that leads nowhere: only the link is replaced, as a name.
    if (errno != ENOENT || !S_ISLNK(link.st_mode)) return SystemErrorText(errno);
    if (HasSceneryExtension(name)) return kScenery;
    // A table takes its place as if nothing were there.
    if (kind == OutputKind::kTable) return {};
  } else {
    if (SameFile(IdentityOf(target), input_)) return "it is the input file";
    if (!S_ISREG(target.st_mode)) return kNotRegular;
    if (HasSceneryExtension(name)) return kScenery;
    std::string head;
    int error = ReadHead(name, head);
    if (error == -1) return kNotRegular;
    if (error != 0) return SystemErrorText(error);
    if (IsSceneryFile(head)) return kScenery;
    ours = kind == OutputKind::kDocument ? WrittenByThisProgram(head)
           : kind == OutputKind::kTable  ? head.starts_with(ownStart)
                                         : false;
  }
  return ReplaceRefusal(kind, ours);
}

#endif

std::string COutputFiles::ReplaceRefusal(OutputKind kind, bool ours) const {
  if (kind == OutputKind::kDocument || kind == OutputKind::kTable) {
    if (!ours && !force_) return kNotOurs;
    return {};
  }
  if (!replacesDocument_ && !force_) return kNotOurs;
  return {};
}

COutputFile* COutputFiles::NewTemporary(const std::string& name, OutputKind kind,
                                        const NameState& before, std::string& reason,
                                        const std::string* inFolder) {
  std::unique_ptr<COutputFile> file(new COutputFile);
  file->name_ = name;
  file->kind_ = kind;
  file->before_ = before;
  const std::string folder = inFolder ? *inFolder : FolderOf(name);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0;; ++attempt) {
    file->temporary_ = folder + TemporaryName();
    file->node_ = RegisterTemporary(file->temporary_);
#ifdef _WIN32
    // A new file of its own: CREATE_NEW never opens what exists, a link or
    // reparse point included. Not inherited by other processes.
    HANDLE h = CreateFileW(Widen(file->temporary_).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    int fd = h == INVALID_HANDLE_VALUE
                 ? -1
                 : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd >= 0) {
      file->fd_ = fd;
      break;
    }
    DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_TOO_MANY_OPEN_FILES;
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      DeleteFileW(Widen(file->temporary_).c_str());
    }
    ReleaseTemporary(file->node_);
    file->node_ = nullptr;
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 16) {
      reason = WindowsErrorText(error);
      return nullptr;
    }
#else
    // A new file of its own: never through a link, never one that exists.
    int fd = ::open(file->temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
    if (fd >= 0) {
      file->fd_ = fd;
      break;
    }
    int error = errno;
    ReleaseTemporary(file->node_);
    file->node_ = nullptr;
    if (error != EEXIST || attempt >= 16) {
      reason = SystemErrorText(error);
      return nullptr;
    }
#endif
  }
  return Join(std::move(file));
}

COutputFile* COutputFiles::Join(std::unique_ptr<COutputFile> file) {
  std::lock_guard<std::mutex> lock(joining_);
  files_.push_back(std::move(file));
  return files_.back().get();
}

COutputFile* COutputFiles::Create(const std::string& name, OutputKind kind, std::string& reason,
                                  std::string_view ownStart) {
#ifdef _WIN32
  std::shared_lock lock(FileLock());
#endif
  NameState before;
  bool ours = false;
  reason = Refusal(name, kind, ownStart, before, ours);
  if (!reason.empty()) return nullptr;
  if (kind == OutputKind::kDocument) {
    replacesDocument_ = ours;
    if (ours) earlierSources_ = SourceFilesOf(name);
  }
  return NewTemporary(name, kind, before, reason);
}

bool COutputFiles::WriteCompanion(const std::string& name, std::string_view bytes,
                                  std::string& error) {
  COutputFile* file = nullptr;
  std::string reason;
  {
#ifdef _WIN32
    std::shared_lock lock(FileLock());
#endif
    NameState before;
    bool ours = false;
    reason = Refusal(name, OutputKind::kCompanion, {}, before, ours);
    if (reason == kNotOurs && HoldsExactly(name, bytes)) {
      // Already there as this run would write it: left as it is.
      std::unique_ptr<COutputFile> kept(new COutputFile);
      kept->name_ = name;
      kept->kind_ = OutputKind::kCompanion;
      kept->before_ = before;
      kept->keep_ = true;
      Join(std::move(kept));
      return true;
    }
    if (reason.empty()) file = NewTemporary(name, OutputKind::kCompanion, before, reason);
  }
  if (!file) {
    error = fmt::format(FMT_COMPILE("Error: unable to open output file {}: {}"), name, reason);
    return false;
  }
  bool written = file->Write(bytes.data(), bytes.size());
  if (!file->Close() || !written) {
    error = fmt::format(FMT_COMPILE("Error: unable to write output file {}"), name);
    return false;
  }
  return true;
}

COutputFile* COutputFiles::StandardOutput(std::string& reason) {
#ifdef _WIN32
  std::shared_lock lock(FileLock());
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  std::string folder = n > 0 && n <= MAX_PATH ? Narrow(std::wstring(buf, n)) : std::string();
#else
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
#endif
  COutputFile* file = NewTemporary(std::string(1, '-'), OutputKind::kDocument, {}, reason, &folder);
  if (file) file->toStdout_ = true;
  return file;
}

std::vector<std::string> COutputFiles::StaleCompanions() const {
  std::vector<std::string> stale;
  if (!replacesDocument_ || companionStem_.empty()) return stale;
  const size_t stemStart = LastComponentStart(companionStem_);
  const std::string ownStem = FileNameAttribute(companionStem_.substr(stemStart));
  for (const std::string& value : earlierSources_) {
    std::string_view last = std::string_view(value).substr(LastComponentStart(value));
    // <stem>_<two or more digits>.mdl
    if (!last.starts_with(ownStem) || !last.ends_with(".mdl")) continue;
    std::string_view number = last.substr(ownStem.size(), last.size() - ownStem.size() - 4);
    if (number.size() < 3 || number[0] != '_' ||
        !std::all_of(number.begin() + 1, number.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    std::string name = companionStem_ + std::string(number) + ".mdl";
    bool written = std::any_of(files_.begin(), files_.end(),
                               [&name](const auto& f) { return f->name_ == name; });
    if (!written && std::find(stale.begin(), stale.end(), name) == stale.end()) {
      stale.push_back(std::move(name));
    }
  }
  return stale;
}

namespace {

// One name of a set being put in place.
struct PlaceStep {
  COutputFile* file = nullptr;  // null for an earlier file that is removed
  std::string name;
  std::string temporary;  // where the new file was written
  std::string aside;      // where the file that had the name waits meanwhile
  bool placed = false;
};

// Moves every step back, the latest first: the new files to their
// temporaries, the earlier files to their names.
void MoveBack(std::vector<PlaceStep>& steps) {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (it->placed) {
      if (RenameNoReplace(it->name, it->temporary) != 0) RemoveName(it->name);
      it->placed = false;
    }
    if (!it->aside.empty()) {
      RenameNoReplace(it->aside, it->name);
      it->aside.clear();
    }
  }
}

// Copies the document held in `temporary` to standard output. False when
// that failed or a signal came (`signal` then holds it).
bool CopyToStandardOutput(const std::string& temporary, int& signal) {
  int in = OpenRegular(temporary);
  if (in < 0) return false;
#ifndef _WIN32
  copier = pthread_self();
  copierKnown.store(true, std::memory_order_release);
#endif
  bool ok = true;
  static thread_local char buf[65536];
  for (;;) {
    long long n = ReadSome(in, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    const char* p = buf;
    size_t left = static_cast<size_t>(n);
    while (ok && left > 0) {
#ifdef _WIN32
      int written = ::_write(STDOUT_FILENO, p, static_cast<unsigned>(left));
#else
      ssize_t written = ::write(STDOUT_FILENO, p, left);
#endif
      if (written < 0 && errno == EINTR && (signal = TakePendingSignal()) == 0) continue;
      if (written <= 0) {
        ok = false;
        break;
      }
      p += written;
      left -= static_cast<size_t>(written);
    }
    if (!ok || (signal = TakePendingSignal()) != 0) {
      ok = false;
      break;
    }
  }
#ifndef _WIN32
  copierKnown.store(false, std::memory_order_release);
#endif
  ::close(in);
  return ok;
}

}  // namespace

bool COutputFiles::Commit(std::string& error) {
  // A signal that comes from here on is taken by this run between its
  // steps: every file goes back and the process ends on it.
#ifdef _WIN32
  std::shared_lock lock(FileLock());
#endif
  EnterCommit();
  std::vector<PlaceStep> steps;
  COutputFile* toStdout = nullptr;
  int signal = 0;
  auto refuse = [&](COutputFile& f) {
    NameState now;
    bool ours = false;
    std::string reason = Refusal(f.name_, f.kind_, {}, now, ours);
    if (reason.empty()) {
      // What is there now may be replaced, but it is not what was there
      // when the run began: it is another run's, and left to it.
      reason = SystemErrorText(EEXIST);
    }
    error = fmt::format(FMT_COMPILE("Error: unable to open output file {}: {}"), f.name_, reason);
  };
  auto place = [&](COutputFile& f) {
    if (const auto& hook = CommitHook()) hook(f.name_);
    if (f.fd_ >= 0 || f.failed_) {
      error = fmt::format(FMT_COMPILE("Error: unable to write output file {}"), f.name_);
      return false;
    }
    if (f.keep_) {
      if (StateOf(f.name_) == f.before_) return true;
      refuse(f);
      return false;
    }
    PlaceStep& step = steps.emplace_back();
    step.file = &f;
    step.name = f.name_;
    step.temporary = f.temporary_;
    if (f.before_.exists) {
      // The file that had the name waits aside, if it is still the one the
      // run looked at.
      if (StateOf(f.name_) != f.before_) {
        refuse(f);
        return false;
      }
      const std::string aside = FolderOf(f.name_) + TemporaryName();
      if (RenameNoReplace(f.name_, aside) != 0) {
        error = fmt::format(FMT_COMPILE("Error: unable to write output file {}"), f.name_);
        return false;
      }
      step.aside = aside;
      // A rename keeps what the file is: anything else was put at the name
      // between the look and the move.
      if (StateOf(aside) != f.before_) {
        MoveBack(steps);
        refuse(f);
        return false;
      }
    }
    if (int e = RenameNoReplace(f.temporary_, f.name_); e != 0) {
      if (e == EEXIST) {
        refuse(f);
      } else {
        error = fmt::format(FMT_COMPILE("Error: unable to write output file {}"), f.name_);
      }
      return false;
    }
    step.placed = true;
    return true;
  };
  bool ok = true;
  for (auto& f : files_) {
    if (ok && f->kind_ == OutputKind::kCompanion) ok = place(*f);
  }
  // Files an earlier document of this program named that this run does not
  // write again go with it; one that is no longer such a file stays.
  if (ok) {
    for (const std::string& name : StaleCompanions()) {
      NameState state;
      bool ours = false;
      if (!Refusal(name, OutputKind::kCompanion, {}, state, ours).empty() || !state.exists) {
        continue;
      }
      const std::string aside = FolderOf(name) + TemporaryName();
      if (RenameNoReplace(name, aside) == 0) {
        PlaceStep& step = steps.emplace_back();
        step.name = name;
        step.aside = aside;
      }
    }
  }
  // The document (or a table of its own) last.
  for (auto& f : files_) {
    if (!ok || f->kind_ == OutputKind::kCompanion) continue;
    if (f->toStdout_) {
      toStdout = f.get();
    } else {
      ok = place(*f);
    }
  }
  if (ok && toStdout) {
    if (toStdout->fd_ >= 0 || toStdout->failed_ ||
        !CopyToStandardOutput(toStdout->temporary_, signal)) {
      ok = false;
      if (signal == 0) error = "Error: unable to write output file -";
    }
  }
  if (ok) signal = TakePendingSignal();
  if (!ok || signal != 0) {
    MoveBack(steps);
    Discard();
    LeaveCommit();
    if (signal != 0) EndOnSignal(signal);
    return false;
  }
  // Everything is in place: the earlier files go, and a signal that comes
  // now lets the run end as it would have.
  for (PlaceStep& step : steps) {
    if (!step.aside.empty()) RemoveName(step.aside);
    if (step.file) {
      step.file->committed_ = true;
      ReleaseTemporary(step.file->node_);
      step.file->node_ = nullptr;
    }
  }
  for (auto& f : files_) {
    if (f->keep_) f->committed_ = true;
  }
  if (toStdout) toStdout->Remove();
  TakePendingSignal();
  LeaveCommit();
  return true;
}

void COutputFiles::Discard() {
  for (auto& f : files_) {
    if (!f->committed_) f->Remove();
  }
}

void InstallSignalCleanup() {
#ifdef _WIN32
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(RemoveTemporariesAndExit, TRUE); });
#else
  // Looked at each time, not once per process: a process forked from this
  // one may have set the signals back to their defaults.
  for (int s : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN ||
        old.sa_handler == RemoveTemporariesAndExit) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndExit;
    sigfillset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

void SetOutputWriteHook(std::function<bool(const std::string& name, size_t size)> hook) {
  WriteHook() = std::move(hook);
}

void SetCommitHook(std::function<void(const std::string& name)> hook) {
  CommitHook() = std::move(hook);
}

}  // namespace morvane
