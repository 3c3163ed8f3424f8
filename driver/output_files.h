// Files that a run reads and writes, and the only place that touches them
// through the operating system.
//
// The input is read whole. Every output of a run (the document and the
// files written beside it) first goes to a temporary file created in its
// final folder, and all of them are renamed into place together once every
// one is complete. Until then the files that had those names are untouched;
// a failure, an exception unwinding through the run, or a terminating
// signal removes the temporaries instead.
//
// Before an output is created its name is checked: the input itself (also
// through a link), a scenery file, anything but a regular file, and an
// existing document that this program did not write (unless forced) are
// refused. Files beside the document may replace existing files only along
// with an earlier document of this program, or when forced.
//
// Several runs may use their own COutputFiles in threads of one process at
// once; the signal cleanup removes the temporaries of all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Where a file lies on its device; equal identities are the same file,
// whatever names lead to it.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
};

struct InputFile {
  enum class Status { kRead, kCannotOpen, kNoMemory, kReadFailed };
  Status status = Status::kCannotOpen;
  std::string reason;  // why it cannot be opened
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  FileIdentity identity;
};

// Opens the named file without waiting (a FIFO or device is refused, never
// read) and reads it whole.
InputFile ReadInputFile(const std::string& name);

enum class OutputKind {
  kDocument,   // may replace an earlier document of this program
  kCompanion,  // beside the document: replaces a file only along with it
  kTable,      // a table of its own: replaces a file that begins as it does
};

struct TemporaryNode;

// One output of a run, written to its temporary until the run commits.
class COutputFile {
 public:
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Appends the bytes. False when this or an earlier write failed.
  bool Write(const void* data, size_t size);
  // Closes the file (standard output stays open). False when any write or
  // the close failed.
  bool Close();
  // The name the user asked for ("-" for standard output).
  const std::string& Name() const { return name_; }

 private:
  friend class COutputFiles;
  COutputFile() = default;
  void Remove();

  std::string name_;
  std::string temporary_;
  TemporaryNode* node_ = nullptr;
  int fd_ = -1;
  bool toStdout_ = false;
  bool failed_ = false;
  bool committed_ = false;
  OutputKind kind_ = OutputKind::kDocument;
};

class COutputFiles {
 public:
  // `force` lets an output replace a file that this program did not write;
  // outputs that name `input` are refused whatever `force` says.
  explicit COutputFiles(bool force, FileIdentity input = {});
  // Removes every temporary that was not renamed into place.
  ~COutputFiles();
  COutputFiles(const COutputFiles&) = delete;
  COutputFiles& operator=(const COutputFiles&) = delete;

  // Checks the name and creates its temporary in the name's folder. Null
  // when the name is refused or the temporary cannot be made; `reason`
  // then says why. The file belongs to this set. A table's `ownStart` is
  // the text it begins with, by which an earlier one is known.
  COutputFile* Create(const std::string& name, OutputKind kind, std::string& reason,
                      std::string_view ownStart = {});
  // The document on standard output: written at once, never renamed.
  COutputFile* StandardOutput();

  // Renames every temporary into place, the document last; all files must
  // be closed and none failed. False when a rename failed: `failedName` is
  // the output's name, and the temporaries not yet renamed are removed.
  bool Commit(std::string& failedName);
  // Removes every temporary not yet renamed.
  void Discard();

 private:
  std::string Refusal(const std::string& name, OutputKind kind, std::string_view ownStart);
  // Why an existing output of `kind` may not be replaced (`ours` when this
  // program wrote it); empty when it may.
  std::string ReplaceRefusal(OutputKind kind, bool ours);

  bool force_;
  FileIdentity input_;
  // An earlier document of this program is replaced by this run.
  bool replacesDocument_ = false;
  std::vector<std::unique_ptr<COutputFile>> files_;
};

// Makes SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporaries of every
// run and end the process with 128 plus the signal's number (a signal that
// is ignored when the program starts stays ignored), and ignores SIGXFSZ so
// that a file-size limit makes a write fail. Safe to call more than once.
void InstallSignalCleanup();

// For tests: called with an output's name and the size before every write
// to an output; returning false makes that write fail. Set it while no run
// is going on; an empty function removes it.
void SetOutputWriteHook(std::function<bool(const std::string& name, size_t size)> hook);

// The system's text for an error number.
std::string SystemErrorText(int error);

}  // namespace morvane
