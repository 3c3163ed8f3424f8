#include "driver/output_files.h"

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
#include <pthread.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/platform.h"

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

std::function<bool(const std::string&, size_t)>& WriteHook() {
  static std::function<bool(const std::string&, size_t)> hook;
  return hook;
}

// A node whose path names `path`, active. Registered before the file is
// created, so that a signal at any later moment removes it.
TemporaryNode* RegisterTemporary(const std::string& path) {
  TemporaryNode* node = nullptr;
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kFree;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kClaimed,
                                         std::memory_order_acquire)) {
      node = n;
      break;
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
  node->state.compare_exchange_strong(expected, TemporaryNode::kFree, std::memory_order_acq_rel);
}

#ifdef _WIN32

// Windows has no signals to block: a run that creates or renames its files
// holds this lock shared, and the console control handler (which runs in a
// thread of its own) takes it whole before it removes the temporaries, so
// that it never leaves half of a run's files renamed, and no run creates a
// temporary after it looked.
std::shared_mutex& FileLock() {
  static std::shared_mutex lock;
  return lock;
}

bool DeleteName(const char* path) {
  wchar_t wide[32768];
  int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 32768);
  return n > 0 && DeleteFileW(wide) != 0;
}

// Ctrl-C and Ctrl-Break end the run as SIGINT does elsewhere; closing the
// console window, logging off and shutting down as SIGHUP.
BOOL WINAPI RemoveTemporariesAndExit(DWORD event) {
  FileLock().lock();
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kActive;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kTakenBySignal,
                                         std::memory_order_acq_rel)) {
      DeleteName(n->path);
    }
  }
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  ExitProcess(128 + (interrupt ? SIGINT : 1));
  return TRUE;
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

#else

extern "C" void RemoveTemporariesAndExit(int signal) {
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kActive;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kTakenBySignal,
                                         std::memory_order_acq_rel)) {
      ::unlink(n->path);
    }
  }
  ::_exit(128 + signal);
}

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

#endif

// A name no other run is likely to pick: random, and different for each
// call in the process.
std::string TemporaryName() {
  static const uint64_t seed = [] {
#ifdef _WIN32
    uint64_t s = static_cast<uint64_t>(GetCurrentProcessId()) << 32;
#else
    uint64_t s = static_cast<uint64_t>(::getpid()) << 32;
#endif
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
  return fmt::format(FMT_COMPILE(".morvane-{:016x}.tmp"), x);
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
// its own, so that their pages are provided at once. Too few threads
// leave their pieces to this one.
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
  std::vector<std::thread> readers;
  try {
    for (size_t k = 1; k < pieces; ++k) {
      readers.emplace_back([&got, &readPiece, k] { got[k] = readPiece(k); });
    }
  } catch (const std::system_error&) {
    // No thread to spare: the pieces of those not started are read below.
  }
  got[0] = readPiece(0);
  for (size_t k = readers.size() + 1; k < pieces; ++k) got[k] = readPiece(k);
  for (std::thread& reader : readers) reader.join();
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
  if (toStdout_) {
    fd_ = -1;
    return !failed_;
  }
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
    fd_ = -1;
  }
  return !failed_;
}

void COutputFile::Remove() {
  if (toStdout_) return;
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
                                  std::string_view ownStart) {
  if (name.empty()) return SystemErrorText(ENOENT);
  bool ours = false;
  HANDLE h = OpenExisting(name);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    DWORD attributes = GetFileAttributesW(Widen(name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return missing ? std::string() : WindowsErrorText(error);
    }
    // A link that leads nowhere: only the link is replaced, as a name.
    if (!missing || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return WindowsErrorText(error);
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
    } else if (IsSceneryFile(head)) {
      refusal = "it is a scenery file";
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
                                  std::string_view ownStart) {
  if (name.empty()) return SystemErrorText(ENOENT);
  struct stat link {};
  if (::lstat(name.c_str(), &link) != 0) {
    return errno == ENOENT ? std::string() : SystemErrorText(errno);
  }
  bool ours = false;
  struct stat target {};
  if (::stat(name.c_str(), &target) != 0) {
    // A link that leads nowhere: only the link is replaced, as a name.
    if (errno != ENOENT || !S_ISLNK(link.st_mode)) return SystemErrorText(errno);
    // A table takes its place as if nothing were there.
    if (kind == OutputKind::kTable) return {};
  } else {
    if (SameFile(IdentityOf(target), input_)) return "it is the input file";
    if (!S_ISREG(target.st_mode)) return kNotRegular;
    std::string head;
    int error = ReadHead(name, head);
    if (error == -1) return kNotRegular;
    if (error != 0) return SystemErrorText(error);
    if (IsSceneryFile(head)) return "it is a scenery file";
    ours = kind == OutputKind::kDocument ? WrittenByThisProgram(head)
           : kind == OutputKind::kTable  ? head.starts_with(ownStart)
                                         : false;
  }
  return ReplaceRefusal(kind, ours);
}

#endif

std::string COutputFiles::ReplaceRefusal(OutputKind kind, bool ours) {
  if (kind == OutputKind::kDocument || kind == OutputKind::kTable) {
    if (!ours && !force_) return kNotOurs;
    if (kind == OutputKind::kDocument) replacesDocument_ = ours;
    return {};
  }
  if (!replacesDocument_ && !force_) return kNotOurs;
  return {};
}

COutputFile* COutputFiles::Create(const std::string& name, OutputKind kind, std::string& reason,
                                  std::string_view ownStart) {
#ifdef _WIN32
  std::shared_lock lock(FileLock());
#endif
  reason = Refusal(name, kind, ownStart);
  if (!reason.empty()) return nullptr;
  std::unique_ptr<COutputFile> file(new COutputFile);
  file->name_ = name;
  file->kind_ = kind;
  const std::string folder = FolderOf(name);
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
  files_.push_back(std::move(file));
  return files_.back().get();
}

COutputFile* COutputFiles::StandardOutput() {
  std::unique_ptr<COutputFile> file(new COutputFile);
  file->name_ = "-";
  file->toStdout_ = true;
  file->fd_ = STDOUT_FILENO;
  files_.push_back(std::move(file));
  return files_.back().get();
}

bool COutputFiles::Commit(std::string& failedName) {
  // A signal that arrives while the files are renamed waits until all of
  // them are in place, so that it never leaves half of them renamed.
#ifdef _WIN32
  std::shared_lock lock(FileLock());
  // Replaces the name, also of a link, as rename() does elsewhere.
  auto replace = [](const std::string& from, const std::string& to) {
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  };
#else
  sigset_t block, old;
  sigemptyset(&block);
  for (int s : kCleanupSignals) sigaddset(&block, s);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  auto replace = [](const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
  };
#endif
  bool ok = true;
  auto rename = [&](COutputFile& f) {
    if (!ok || f.toStdout_ || f.committed_) return;
    if (f.fd_ >= 0 || f.failed_ || !replace(f.temporary_, f.name_)) {
      ok = false;
      failedName = f.name_;
      return;
    }
    f.committed_ = true;
    ReleaseTemporary(f.node_);
    f.node_ = nullptr;
  };
  for (auto& f : files_) {
    if (f->kind_ == OutputKind::kCompanion) rename(*f);
  }
  // The document (or a table of its own) last.
  for (auto& f : files_) {
    if (f->kind_ != OutputKind::kCompanion) rename(*f);
  }
  if (!ok) Discard();
#ifndef _WIN32
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
  return ok;
}

void COutputFiles::Discard() {
  for (auto& f : files_) {
    if (!f->committed_) f->Remove();
  }
}

void InstallSignalCleanup() {
  static std::once_flag once;
#ifdef _WIN32
  std::call_once(once, [] { SetConsoleCtrlHandler(RemoveTemporariesAndExit, TRUE); });
#else
  std::call_once(once, [] {
    for (int s : kCleanupSignals) {
      struct sigaction old {};
      if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndExit;
      sigfillset(&action.sa_mask);
      ::sigaction(s, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  });
#endif
}

void SetOutputWriteHook(std::function<bool(const std::string& name, size_t size)> hook) {
  WriteHook() = std::move(hook);
}

}  // namespace morvane
