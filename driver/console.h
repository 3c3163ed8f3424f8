// The console: progress lines, warnings and errors.
//
// Every message is one line, ended by a line break and flushed at once.
// Section writers report to standard output, the driver to standard error.
// A console can also keep its lines in memory, for tests and for the fuzzing
// harness, which run the tool inside one process.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

class CConsole {
 public:
  // A console that writes to the process's standard output and error.
  CConsole() = default;
  // A console that keeps its lines in memory (`Captured*`).
  static CConsole InMemory();

  void Out(std::string_view line);
  void Err(std::string_view line);
  // Sends the lines of Out to standard error as well (the document is on
  // standard output).
  void SetOutToErr(bool on) { outToErr_ = on; }

  // True when the user can be asked to confirm a message: standard input
  // and standard error are both terminals. Never true in memory.
  bool Interactive() const;
  // Waits until the user presses Enter (only when Interactive()).
  void WaitForEnter();

  const std::string& CapturedOut() const { return out_; }
  const std::string& CapturedErr() const { return err_; }

 private:
  bool inMemory_ = false;
  bool outToErr_ = false;
  std::string out_;
  std::string err_;
};

}  // namespace morvane
