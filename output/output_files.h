// Files that a run reads and writes, and the only place that touches them
// through the operating system.
//
// The input is read whole. Every output of a run (the document and the
// files written beside it) first goes to a temporary file created in its
// final folder (a document for standard output: in the system's folder for
// temporary files), and all of them are put in place together once every
// one is complete. Until then the files that had those names are untouched;
// a failure, an exception unwinding through the run, or a terminating
// signal removes the temporaries instead. Where the system can create a
// file without a name in a folder and name it later, an output at a name
// that is free is made so: it is given its name when the set is put in
// place, only if the name is still free, and a run that ends before leaves
// nothing of it. An output that replaces a file, or past a number of such
// files open at once, has a named temporary.
//
// Before an output is created its name is checked: the input itself (also
// through a link), a scenery file (by its first bytes, or any name ending
// in .bgl), anything but a regular file, and an existing document that this
// program did not write (unless forced) are refused. Files beside the
// document may replace existing files only along with an earlier document
// of this program, or when forced; one that already holds exactly the bytes
// it would get is left as it is.
//
// Putting the set in place is all or nothing: each existing file is first
// moved aside under a temporary name, each name is checked again just
// before its rename (still absent, or still the file seen at the check; a
// file without a name is linked at a name only while it is absent), and
// any failure or refusal moves every file of the set back. A document
// for standard output is copied there only after the other files are in
// place, and a failure to copy it moves them back as well. A terminating
// signal that comes while the set is put in place moves everything back
// and ends the process with 128 plus its number.
//
// A temporary's name holds its creator's process id and start time: the
// first run that writes to a folder removes the temporaries there whose
// creator is no longer running (one ended by SIGKILL or a power loss).
//
// Several runs may use their own COutputFiles in threads of one process at
// once; the signal cleanup removes the temporaries of all of them. Within
// one run, files beside the document may be written from several threads
// at once (WriteCompanion); the set is put in place or discarded from one
// thread once they are all written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

// What a name was when it was checked: absent, or the file (or link) there
// as the system describes it.
struct NameState {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const NameState&) const = default;
};

// One output of a run, written to its temporary until the run commits.
class COutputFile {
 public:
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Appends the bytes. False when this or an earlier write failed.
  bool Write(const void* data, size_t size);
  // Ends the writing and closes the file (one without a name stays open
  // until it is given its name). False when any write or the close failed.
  bool Close();
  // The name the user asked for ("-" for standard output).
  const std::string& Name() const { return name_; }

 private:
  friend class COutputFiles;
  COutputFile() = default;
  void Remove();
  // Closes a file without a name (once it is named, or to remove it).
  void CloseUnnamed();

  std::string name_;
  std::string temporary_;  // empty for a file without a name
  TemporaryNode* node_ = nullptr;
  int fd_ = -1;
  bool toStdout_ = false;
  // Created without a name; its descriptor is open until it has one.
  bool unnamed_ = false;
  bool closed_ = false;
  bool failed_ = false;
  bool committed_ = false;
  // The existing file already holds the bytes: nothing is renamed.
  bool keep_ = false;
  OutputKind kind_ = OutputKind::kDocument;
  NameState before_;  // the name at the check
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
  // Writes a file beside the document whole (a model file, a picture). An
  // existing file that already holds exactly `bytes` is left as it is and
  // counts as written. False when the name is refused or the file cannot be
  // written; `error` is then the line to report. Safe to call from several
  // threads at once (the pictures are written where they are drawn): only
  // the joining of the set is serialised, the checks and the writing are
  // not.
  bool WriteCompanion(const std::string& name, std::string_view bytes, std::string& error);
  // The document for standard output: held in a temporary and copied to
  // standard output when the run commits. Null when the temporary cannot
  // be made; `reason` then says why.
  COutputFile* StandardOutput(std::string& reason);
  // The files beside the document are named `<stem>_<nn>.mdl`: those that
  // an earlier document of this program at the document's name lists and
  // that this run does not write again are removed when it is replaced.
  void SetCompanionStem(std::string stem) { companionStem_ = std::move(stem); }

  // Puts every file in place, the document last; all files must be closed
  // and none failed. False when a file could not be put in place or its
  // name was refused at the last check: `error` is the line to report,
  // every file of the set is as it was and the temporaries are removed.
  bool Commit(std::string& error);
  // Removes every temporary not yet renamed.
  void Discard();

 private:
  // Why `name` may not be an output of `kind`; empty when it may. `state`
  // is what the name is now; `ours` tells whether this program wrote it.
  std::string Refusal(const std::string& name, OutputKind kind, std::string_view ownStart,
                      NameState& state, bool& ours) const;
  // Why an existing output of `kind` may not be replaced; empty when it may.
  std::string ReplaceRefusal(OutputKind kind, bool ours) const;
  // A new output with its temporary in the folder of `name` (or in
  // `folder` when given); null with `reason` when it cannot be made.
  COutputFile* NewTemporary(const std::string& name, OutputKind kind, const NameState& before,
                            std::string& reason, const std::string* folder = nullptr);
  // The names of earlier files beside the document that this run removes.
  std::vector<std::string> StaleCompanions() const;
  // Adds a file to the set; safe from several threads at once.
  COutputFile* Join(std::unique_ptr<COutputFile> file);

  bool force_;
  FileIdentity input_;
  // An earlier document of this program is replaced by this run.
  bool replacesDocument_ = false;
  // The sourceFile values of that earlier document.
  std::vector<std::string> earlierSources_;
  std::string companionStem_;
  // Guards files_ while files are being added: writers of files beside the
  // document may add theirs from several threads. Commit, Discard and the
  // look for stale files run once no other thread adds any.
  std::mutex joining_;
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

// For tests: called with an output's name just before the run checks it
// again and puts it in place. Set it while no run is going on; an empty
// function removes it.
void SetCommitHook(std::function<void(const std::string& name)> hook);

// For tests: false makes every output take a named temporary, as on a
// system or file system that cannot create a file without a name; true
// (the default) lets the system choose. Set it while no run is going on.
void SetUnnamedOutputs(bool allowed);

// The system's text for an error number.
std::string SystemErrorText(int error);

}  // namespace morvane
