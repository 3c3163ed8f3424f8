// The output files' checks, temporaries and commit, the same on every
// system; what the system itself does for them is in output_files_posix.cpp
// and output_files_windows.cpp (output_files_system.h).
#include "output/output_files.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "decode/text.h"
#include "output/output_files_system.h"
#include "output/platform.h"

namespace morvane {

using namespace system_files;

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

namespace system_files {

std::atomic<int> pendingSignal{0};

int TakePendingSignal() { return pendingSignal.exchange(0); }

bool IsSceneryFile(std::string_view head) {
  return head.size() >= 4 && head.substr(0, 4) == std::string_view("\x01\x02\x92\x19", 4);
}

}  // namespace system_files

namespace {

std::atomic<TemporaryNode*> temporaries{nullptr};
// About how many nodes are free: a run with many temporaries at once (a
// picture of each airport) looks for a free one only when there may be
// one, rather than walking every active node for each new temporary.
std::atomic<int64_t> freeTemporaries{0};

// Outputs without a name are held open until their commit gives them one.
// A run with a file for each airport (its pictures) would hold a
// descriptor for each: past this many at once in the process, the next
// output goes to a named temporary instead, which is closed when written.
constexpr int kMostUnnamed = 128;
std::atomic<int> unnamedOpen{0};
std::atomic<bool> unnamedAllowed{true};

// Counts one more output without a name; false when there may be none
// (too many are open, or a test made every output take a temporary).
bool ReserveUnnamed() {
  if (!unnamedAllowed.load(std::memory_order_relaxed)) return false;
  if (unnamedOpen.fetch_add(1, std::memory_order_relaxed) < kMostUnnamed) return true;
  unnamedOpen.fetch_sub(1, std::memory_order_relaxed);
  return false;
}

std::function<bool(const std::string&, size_t)>& WriteHook() {
  static std::function<bool(const std::string&, size_t)> hook;
  return hook;
}

std::function<void(const std::string&)>& CommitHook() {
  static std::function<void(const std::string&)> hook;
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

// Holds the system's file lock shared for a scope (see LockFilesShared).
struct FilesShared {
  FilesShared() { LockFilesShared(); }
  ~FilesShared() { UnlockFilesShared(); }
  FilesShared(const FilesShared&) = delete;
  FilesShared& operator=(const FilesShared&) = delete;
};

// A commit holds the lock of each folder it puts files in while it places
// them and, when one is refused, takes them back again. A file that
// another run placed is looked at again under the lock before this run
// counts on it, so that it is never one that a failing commit is about to
// take back.
class CFolderLock {
 public:
  CFolderLock(const std::string& folder, bool exclusive) : lock_(LockFolder(folder, exclusive)) {}
  CFolderLock(CFolderLock&& other) noexcept : lock_(std::exchange(other.lock_, -1)) {}
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;
  ~CFolderLock() { UnlockFolder(lock_); }

 private:
  int lock_;
};

// Whether the process that made a temporary still runs: the same id and
// the same start time. Where the start time cannot be read, a process of
// that id counts as its creator.
bool CreatorRunning(uint64_t pid, uint64_t start) {
  if (pid == OwnProcessId()) return true;
  uint64_t now = ProcessStartTime(pid);
  if (now != 0) return now == start;
  return ProcessExists(pid);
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

bool RemoveName(const std::string& name) { return RemovePath(name.c_str()); }

const char kNotOurs[] = "it was not written by Morvane (--force replaces it)";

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
  for (const std::string& name : TemporaryCandidates(folder)) {
    if (ParseTemporaryName(name, pid, start) && !CreatorRunning(pid, start)) {
      RemoveName(folder + name);
    }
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
  CloseFile(fd);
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
  CloseFile(fd);
  return values;
}

}  // namespace

namespace system_files {

void RemoveAllTemporaries() {
  for (TemporaryNode* n = temporaries.load(std::memory_order_acquire); n; n = n->next) {
    int expected = TemporaryNode::kActive;
    if (n->state.compare_exchange_strong(expected, TemporaryNode::kTakenBySignal,
                                         std::memory_order_acq_rel)) {
      RemovePath(n->path);
    }
  }
}

}  // namespace system_files

COutputFile::~COutputFile() {
  if (!committed_) Remove();
}

bool COutputFile::Write(const void* data, size_t size) {
  if (failed_ || closed_ || fd_ < 0) {
    failed_ = true;
    return false;
  }
  if (const auto& hook = WriteHook(); hook && !hook(name_, size)) {
    failed_ = true;
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    long long n = WriteSome(fd_, p, size);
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
  closed_ = true;
  // A file without a name stays open until its commit names it.
  if (fd_ >= 0 && !unnamed_) {
    if (CloseFile(fd_) != 0 && errno != EINTR) failed_ = true;
    fd_ = -1;
  }
  return !failed_;
}

void COutputFile::CloseUnnamed() {
  if (fd_ >= 0) {
    if (CloseFile(fd_) != 0 && errno != EINTR) failed_ = true;
    fd_ = -1;
  }
  if (unnamed_) {
    unnamedOpen.fetch_sub(1, std::memory_order_relaxed);
    unnamed_ = false;
  }
}

void COutputFile::Remove() {
  // Closing a file without a name removes it.
  if (unnamed_) CloseUnnamed();
  if (fd_ >= 0) {
    CloseFile(fd_);
    fd_ = -1;
  }
  if (node_) {
    // Removed before the node is released: a signal in between removes
    // a name that is already gone, never leaves it.
    RemovePath(temporary_.c_str());
    ReleaseTemporary(node_);
    node_ = nullptr;
  }
}

COutputFiles::COutputFiles(bool force, FileIdentity input) : force_(force), input_(input) {}

COutputFiles::~COutputFiles() { Discard(); }

std::string COutputFiles::Refusal(const std::string& name, OutputKind kind,
                                  std::string_view ownStart, NameState& state, bool& ours) const {
  ours = false;
  if (name.empty()) return SystemErrorText(ENOENT);
  NameLook look = LookAtName(name, input_);
  state = look.state;
  if (!look.refusal.empty()) return look.refusal;
  switch (look.kind) {
    case NameLook::Kind::kAbsent:
      return {};
    case NameLook::Kind::kDanglingLink:
      // Only the link is replaced, as a name; a table takes its place as if
      // nothing were there.
      if (kind == OutputKind::kTable) return {};
      break;
    case NameLook::Kind::kFile:
      ours = kind == OutputKind::kDocument ? WrittenByThisProgram(look.head)
             : kind == OutputKind::kTable  ? look.head.starts_with(ownStart)
                                           : false;
      break;
  }
  return ReplaceRefusal(kind, ours);
}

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
  // A new name is given to a file without one: it is seen only once it is
  // whole, and the name is given only if it is still free. A file that had
  // the name is moved aside first, which takes a temporary of its own.
  if (!before.exists && !inFolder && ReserveUnnamed()) {
    int fd = CreateUnnamed(folder);
    if (fd >= 0) {
      file->fd_ = fd;
      file->unnamed_ = true;
      return Join(std::move(file));
    }
    unnamedOpen.fetch_sub(1, std::memory_order_relaxed);
  }
  for (int attempt = 0;; ++attempt) {
    file->temporary_ = folder + TemporaryName();
    file->node_ = RegisterTemporary(file->temporary_);
    bool taken = false;
    int fd = CreateExclusive(file->temporary_, taken, reason);
    if (fd >= 0) {
      file->fd_ = fd;
      break;
    }
    ReleaseTemporary(file->node_);
    file->node_ = nullptr;
    if (!taken || attempt >= 16) return nullptr;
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
  FilesShared lock;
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
    FilesShared lock;
    NameState before;
    bool ours = false;
    reason = Refusal(name, OutputKind::kCompanion, {}, before, ours);
    std::optional<CFolderLock> settled;
    if (reason == kNotOurs) {
      // Looked at again once no other run is putting files in the folder.
      settled.emplace(FolderOf(name), false);
      reason = Refusal(name, OutputKind::kCompanion, {}, before, ours);
    }
    if (reason == kNotOurs && HoldsExactly(name, bytes)) {
      // Already there as this run would write it: left as it is.
      std::unique_ptr<COutputFile> kept(new COutputFile);
      kept->name_ = name;
      kept->kind_ = OutputKind::kCompanion;
      kept->before_ = before;
      kept->keep_ = true;
      kept->closed_ = true;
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
  FilesShared lock;
  const std::string folder = TemporaryFolder();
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
  std::string temporary;  // where the new file was written; empty for one without a name
  std::string aside;      // where the file that had the name waits meanwhile
  FileIdentity linked;    // a file without a name: what was linked at the name
  bool placed = false;
};

// Moves every step back, the latest first: the new files to their
// temporaries (a file that had no name loses it again), the earlier files
// to their names.
void MoveBack(std::vector<PlaceStep>& steps) {
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if (it->placed) {
      if (it->temporary.empty()) {
        // Only the file this run linked there, never one put there since.
        NameState now = StateOf(it->name);
        if (now.exists && it->linked.known && now.device == it->linked.device &&
            now.inode == it->linked.inode) {
          RemoveName(it->name);
        }
      } else if (RenameNoReplace(it->name, it->temporary) != 0) {
        RemoveName(it->name);
      }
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
  NoteCopier(true);
  bool ok = true;
  static thread_local char buf[65536];
  for (;;) {
    long long n = ReadSome(in, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    const char* p = buf;
    size_t left = static_cast<size_t>(n);
    while (ok && left > 0) {
      long long written = WriteSome(1, p, left);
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
  NoteCopier(false);
  CloseFile(in);
  return ok;
}

}  // namespace

bool COutputFiles::Commit(std::string& error) {
  // A signal that comes from here on is taken by this run between its
  // steps: every file goes back and the process ends on it.
  FilesShared lock;
  // The folders' locks are taken before the commit counts itself, so that
  // a signal while it waits for them ends the run as anywhere else.
  std::vector<std::string> folders;
  for (auto& f : files_) {
    if (!f->toStdout_) folders.push_back(FolderOf(f->name_));
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<CFolderLock> folderLocks;
  folderLocks.reserve(folders.size());
  for (const std::string& folder : folders) folderLocks.emplace_back(folder, true);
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
  auto writeFailed = [&](COutputFile& f) {
    error = fmt::format(FMT_COMPILE("Error: unable to write output file {}"), f.name_);
    return false;
  };
  auto place = [&](COutputFile& f) {
    if (const auto& hook = CommitHook()) hook(f.name_);
    if (!f.closed_ || f.failed_) return writeFailed(f);
    if (f.keep_) {
      if (StateOf(f.name_) == f.before_) return true;
      refuse(f);
      return false;
    }
    PlaceStep& step = steps.emplace_back();
    step.file = &f;
    step.name = f.name_;
    step.temporary = f.temporary_;
    if (f.unnamed_) {
      // The name is given only if nothing took it since the check.
      step.linked = IdentityOfOpen(f.fd_);
      if (int e = LinkUnnamed(f.fd_, f.name_); e != 0) {
        if (e != EEXIST) return writeFailed(f);
        refuse(f);
        return false;
      }
      step.placed = true;
      // A write that the system reports only at the close fails the set.
      f.CloseUnnamed();
      return f.failed_ ? writeFailed(f) : true;
    }
    if (f.before_.exists) {
      // The file that had the name waits aside, if it is still the one the
      // run looked at.
      if (StateOf(f.name_) != f.before_) {
        refuse(f);
        return false;
      }
      const std::string aside = FolderOf(f.name_) + TemporaryName();
      if (RenameNoReplace(f.name_, aside) != 0) return writeFailed(f);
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
        return false;
      }
      return writeFailed(f);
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
    if (!toStdout->closed_ || toStdout->failed_ ||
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
      if (step.file->node_) ReleaseTemporary(step.file->node_);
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

void SetOutputWriteHook(std::function<bool(const std::string& name, size_t size)> hook) {
  WriteHook() = std::move(hook);
}

void SetCommitHook(std::function<void(const std::string& name)> hook) {
  CommitHook() = std::move(hook);
}

void SetUnnamedOutputs(bool allowed) { unnamedAllowed.store(allowed); }

}  // namespace morvane
