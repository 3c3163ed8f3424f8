// What each operating system provides for the output files: one half for
// POSIX systems (output_files_posix.cpp) and one for Windows
// (output_files_windows.cpp), each built only on its own system. The
// checks, the temporaries' names and list, and putting a set of files in
// place are shared (output_files.cpp) and reach the system only through
// these functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_files.h"

namespace morvane::system_files {

inline constexpr char kNotRegular[] = "not a regular file";
inline constexpr char kScenery[] = "it is a scenery file";

// Whether a file's first bytes are the header of a scenery file.
bool IsSceneryFile(std::string_view head);

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

// The first lines of an existing file that are read: enough for its header
// or the three opening lines of a document, at most this many bytes.
inline constexpr size_t kHeadLimit = 1 << 20;

// A signal (or a console event on Windows) that came while a run was
// putting its files in place, left to that run; 0 when none came.
extern std::atomic<int> pendingSignal;
// Takes the signal that came during a commit; 0 when none came.
int TakePendingSignal();
// Removes the temporaries of every run in the process (from the signal
// cleanup: safe in a signal handler).
void RemoveAllTemporaries();

// Removes a name; safe in a signal handler. False when it could not.
bool RemovePath(const char* path);

// Held shared by a run while it creates files or puts them in place, where
// the system's cleanup on a signal must wait for it (Windows); nothing
// elsewhere.
void LockFilesShared();
void UnlockFilesShared();

// Orders the runs of this program that put their files in place in one
// folder: held exclusive by a commit, shared by a run before it counts on
// a file that another run placed. What to give UnlockFolder, or -1 where
// the system gives no such lock (Windows: directories take no lock).
int LockFolder(const std::string& folder, bool exclusive);
void UnlockFolder(int lock);

// A commit counts itself while it puts its files in place, so that a signal
// is left to it; EndOnSignal removes every temporary and ends the process
// with 128 plus the signal once no other commit is going on.
void EnterCommit();
void LeaveCommit();
[[noreturn]] void EndOnSignal(int signal);

// The thread that copies a document to standard output notes itself, so
// that a signal can interrupt it when it waits on a full pipe.
void NoteCopier(bool copying);

uint64_t OwnProcessId();
// When the process `pid` started, in the system's own units; 0 when that
// cannot be told (no such process, or the system does not say).
uint64_t ProcessStartTime(uint64_t pid);
// Whether some process of that id runs (where its start time is unknown).
bool ProcessExists(uint64_t pid);

// The names in `folder` that begin as the temporaries' names do.
std::vector<std::string> TemporaryCandidates(const std::string& folder);

// What a name is when it is checked: absent (or a link that leads
// nowhere), or a regular file with its first lines, unless `refusal` says
// why it may be no output at all (the input, a scenery file, not a regular
// file, or the system's text for an error).
struct NameLook {
  enum class Kind { kAbsent, kDanglingLink, kFile };
  Kind kind = Kind::kAbsent;
  std::string refusal;
  std::string head;  // kFile: its first lines
  NameState state;   // what the name is now
};
NameLook LookAtName(const std::string& name, const FileIdentity& input);

// The name as the system describes it; equal states are the same file,
// unchanged.
NameState StateOf(const std::string& name);
// Renames `from` to `to` only when `to` does not exist; 0 or the error
// number (EEXIST when it exists).
int RenameNoReplace(const std::string& from, const std::string& to);

// Creates `path` as a new file for writing, never through a link and never
// one that exists. The descriptor, or -1 with `taken` (the name exists) or
// `reason`.
int CreateExclusive(const std::string& path, bool& taken, std::string& reason);
// Creates a file without a name in `folder` (empty: the working folder)
// for writing; -1 where the system or the folder's file system cannot.
int CreateUnnamed(const std::string& folder);
// Gives the unnamed file open at `fd` the name `name`, only when no file has
// it; 0 or the error number (EEXIST when the name is taken).
int LinkUnnamed(int fd, const std::string& name);
// Where the open file `fd` lies; not known when the system does not say.
FileIdentity IdentityOfOpen(int fd);

// Opens an existing regular file for reading without waiting; -1 when it
// cannot be, or is not a regular file.
int OpenRegular(const std::string& name);
// Reads up to `size` bytes; how many there were, or -1.
long long ReadSome(int fd, char* to, size_t size);
// Writes up to `size` bytes; how many were written, or -1 (errno set).
long long WriteSome(int fd, const char* from, size_t size);
int CloseFile(int fd);

// The folder for the temporary of a document that goes to standard
// output, with its final separator.
std::string TemporaryFolder();

}  // namespace morvane::system_files
