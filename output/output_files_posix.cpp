// The output files on POSIX systems: reading the input, looking at names,
// creating, naming and renaming files, and the signal cleanup.
#include <dirent.h>
#include <fcntl.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "output/output_files.h"
#include "output/output_files_system.h"
#include "output/platform.h"
#include "threads/thread_pool.h"

namespace morvane {

namespace {

// The count of runs putting their files in place, with kEnding set once a
// signal ends the process.
constexpr unsigned kEnding = 1u << 31;
std::atomic<unsigned> commitState{0};
// The thread that copies a document to standard output, which a signal
// must interrupt when it waits on a full pipe.
std::atomic<bool> copierKnown{false};
pthread_t copier;

extern "C" void RemoveTemporariesAndExit(int signal) {
  unsigned state = commitState.load();
  for (;;) {
    if (state & kEnding) break;
    if (state != 0) {
      // A commit is going on: it takes the signal at its next step.
      int none = 0;
      system_files::pendingSignal.compare_exchange_strong(none, signal);
      if (copierKnown.load(std::memory_order_acquire) && !pthread_equal(copier, pthread_self())) {
        pthread_kill(copier, signal);
      }
      return;
    }
    if (commitState.compare_exchange_weak(state, kEnding)) break;
  }
  system_files::RemoveAllTemporaries();
  ::_exit(128 + signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A name as lstat describes it.
NameState StateFrom(const struct stat& st) {
  NameState state;
  state.exists = true;
  state.device = static_cast<uint64_t>(st.st_dev);
  state.inode = static_cast<uint64_t>(st.st_ino);
  state.size = static_cast<uint64_t>(st.st_size);
  state.modifiedSeconds = st.st_mtim.tv_sec;
  state.modifiedNanoseconds = st.st_mtim.tv_nsec;
  return state;
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

// The first lines of the regular file `name`: 0, -1 when it is not a
// regular file, or the error.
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
  while (head.size() < system_files::kHeadLimit && lines < 3) {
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

// Picks the text out of either form of strerror_r.
[[maybe_unused]] const char* ErrorText(int result, const char* buf) {
  return result == 0 ? buf : "unknown error";
}
[[maybe_unused]] const char* ErrorText(const char* text, const char*) { return text; }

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

// Asks for the whole huge pages inside a large buffer (where the system
// gives them only when asked): the reading then faults each in once, where
// it would fault in hundreds of small pages, and freeing the buffer is as
// quick. Only advice: the buffer is the same without it.
void AdviseHugePages(uint8_t* bytes, size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(bytes) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(bytes) + size) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)bytes;
  (void)size;
#endif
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

// The name by which an open file can be linked into a folder.
struct FdPath {
  char text[40];
  explicit FdPath(int fd) {
    fmt::format_to_n(text, sizeof text - 1, FMT_COMPILE("/proc/self/fd/{}"), fd).out[0] = '\0';
  }
};

// Whether an open file is reached through FdPath: 1, 0, or -1 before the
// first file without a name was made.
std::atomic<int> fdPathsWork{-1};

}  // namespace

namespace system_files {

bool RemovePath(const char* path) { return ::unlink(path) == 0; }

// Signals do not wait for a lock: a commit counts itself instead.
void LockFilesShared() {}
void UnlockFilesShared() {}

// An advisory lock of the folder itself: it orders runs of this program,
// nothing else, and needs no file of its own in the user's folder.
int LockFolder(const std::string& folder, bool exclusive) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (::flock(fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) break;
  }
  return fd;
}

void UnlockFolder(int lock) {
  if (lock >= 0) ::close(lock);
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

void EndOnSignal(int signal) {
  for (;;) {
    unsigned state = 0;
    if (commitState.compare_exchange_strong(state, kEnding) || (state & kEnding)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  RemoveAllTemporaries();
  ::_exit(128 + signal);
}

void NoteCopier(bool copying) {
  if (copying) copier = pthread_self();
  copierKnown.store(copying, std::memory_order_release);
}

uint64_t OwnProcessId() { return static_cast<uint64_t>(::getpid()); }

uint64_t ProcessStartTime(uint64_t pid) {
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
}

bool ProcessExists(uint64_t pid) {
  if (pid == 0 || pid > static_cast<uint64_t>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<std::string> TemporaryCandidates(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, ".morvane-", 9) == 0) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

NameLook LookAtName(const std::string& name, const FileIdentity& input) {
  NameLook look;
  struct stat link {};
  if (::lstat(name.c_str(), &link) != 0) {
    if (errno == ENOENT) {
      if (HasSceneryExtension(name)) look.refusal = kScenery;
    } else {
      look.refusal = SystemErrorText(errno);
    }
    return look;
  }
  look.state = StateFrom(link);
  struct stat target {};
  if (::stat(name.c_str(), &target) != 0) {
    // A link that leads nowhere.
    if (errno != ENOENT || !S_ISLNK(link.st_mode)) {
      look.refusal = SystemErrorText(errno);
    } else if (HasSceneryExtension(name)) {
      look.refusal = kScenery;
    }
    look.kind = NameLook::Kind::kDanglingLink;
    return look;
  }
  look.kind = NameLook::Kind::kFile;
  if (SameFile(IdentityOf(target), input)) {
    look.refusal = "it is the input file";
  } else if (!S_ISREG(target.st_mode)) {
    look.refusal = kNotRegular;
  } else if (HasSceneryExtension(name)) {
    look.refusal = kScenery;
  } else if (int error = ReadHead(name, look.head); error == -1) {
    look.refusal = kNotRegular;
  } else if (error != 0) {
    look.refusal = SystemErrorText(error);
  } else if (IsSceneryFile(look.head)) {
    look.refusal = kScenery;
  }
  return look;
}

NameState StateOf(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) return {};
  return StateFrom(st);
}

// Where the system cannot rename without replacing in one step, the name
// is looked at just before.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int CreateExclusive(const std::string& path, bool& taken, std::string& reason) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  taken = errno == EEXIST;
  reason = SystemErrorText(errno);
  return -1;
}

int CreateUnnamed([[maybe_unused]] const std::string& folder) {
#ifdef O_TMPFILE
  if (fdPathsWork.load(std::memory_order_relaxed) == 0) return -1;
  // Any failure (a kernel or file system without such files: EOPNOTSUPP,
  // EISDIR, EINVAL; a missing folder) leaves it to a named temporary,
  // which reports what is wrong with the folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (fdPathsWork.load(std::memory_order_acquire) < 0) {
    // The file is named through /proc (naming it straight from its
    // descriptor takes a privilege): without /proc, no file goes unnamed.
    struct stat direct {
    }, through{};
    const bool works = ::fstat(fd, &direct) == 0 && ::stat(FdPath(fd).text, &through) == 0 &&
                       direct.st_dev == through.st_dev && direct.st_ino == through.st_ino;
    fdPathsWork.store(works ? 1 : 0, std::memory_order_release);
    if (!works) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
#else
  return -1;
#endif
}

int LinkUnnamed(int fd, const std::string& name) {
  if (::linkat(AT_FDCWD, FdPath(fd).text, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno;
}

FileIdentity IdentityOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return IdentityOf(st);
}

int OpenRegular(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long long ReadSome(int fd, char* to, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, to, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

long long WriteSome(int fd, const char* from, size_t size) { return ::write(fd, from, size); }

int CloseFile(int fd) { return ::close(fd); }

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace system_files

std::string SystemErrorText(int error) {
  char buf[256] = "";
  return ErrorText(strerror_r(error, buf, sizeof buf), buf);
}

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
    input.reason = system_files::kNotRegular;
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
  AdviseHugePages(input.bytes.get(), input.size);
  const size_t got = ReadWhole(fd, input.bytes.get(), input.size);
  ::close(fd);
  input.status = got == input.size ? InputFile::Status::kRead : InputFile::Status::kReadFailed;
  return input;
}

void InstallSignalCleanup() {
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
}

}  // namespace morvane
