// The console: progress lines, warnings and errors.
//
// Every message is one line, ended by a line break and flushed at once.
// Section writers report to standard output, the driver to standard error.
// Progress lines (the banner, "Analyzing file", "File contains",
// "Disassembling") only tell how far the run has come and can be turned off;
// every other line tells of a problem, and the console counts them, so that
// a run that wrote its document can still say that it was not clean.
// A console can also keep its lines in memory, for tests and for the fuzzing
// harness, which run the tool inside one process.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "bytes/line_sink.h"

namespace morvane {

class CConsole : public CLineSink {
 public:
  // A console that writes to the process's standard output and error.
  CConsole() = default;
  // A console that keeps its lines in memory (`Captured*`).
  static CConsole InMemory();

  // A progress line on standard output; none while quiet.
  void Progress(std::string_view line);
  // Any other line, on standard output or standard error: a problem.
  void Out(std::string_view line) override;
  void Err(std::string_view line);
  // Sends the lines of Out and Progress to standard error as well (the
  // document is on standard output).
  void SetOutToErr(bool on) { outToErr_ = on; }

  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }
  // The lines printed through Out and Err: their number and the first.
  size_t ProblemCount() const { return problemCount_; }
  const std::string& FirstProblem() const { return firstProblem_; }

  // True when the user can be asked to confirm a message: standard input
  // and standard error are both terminals. Never true in memory.
  bool Interactive() const;
  // Waits until the user presses Enter (only when Interactive()).
  void WaitForEnter();

  const std::string& CapturedOut() const { return out_; }
  const std::string& CapturedErr() const { return err_; }

 private:
  void NoteProblem(std::string_view line);
  // `stream`: 1 for standard output, 2 for standard error.
  void Write(int stream, std::string& captured, std::string_view line);
  // A line meant for standard output, or for standard error when the
  // document is on standard output.
  void WriteOut(std::string_view line);

  bool inMemory_ = false;
  bool outToErr_ = false;
  bool quiet_ = false;
  size_t problemCount_ = 0;
  std::string firstProblem_;
  std::string out_;
  std::string err_;
};

}  // namespace morvane
