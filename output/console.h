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
#include <utility>
#include <vector>

#include "bytes/line_sink.h"

namespace morvane {

// A name as a console line, a report or a log shows it: each control
// character as \xNN and, where the name cannot be a path with the host's
// '\' separators, a backslash as \\, so that a name can neither break the
// line nor send the terminal a control sequence.
std::string ShownName(std::string_view name);

class CConsole : public CLineSink {
 public:
  // A console that writes to the process's standard output and error.
  CConsole() = default;
  // A console that keeps its lines in memory (`Captured*`).
  static CConsole InMemory();
  // A console that keeps its lines, in order, until they are played on the
  // run's console (`PlayInto`): a piece of the document formatted on
  // another thread reports through one.
  static CConsole Recording();
  // Prints the lines recorded so far on `to`, as if printed there, and
  // forgets them.
  void PlayInto(CConsole& to);
  // The lines recorded so far, which are forgotten, to be added to another
  // recording console in their place.
  std::string TakeRecording() { return std::move(recorded_); }
  void AddRecording(std::string_view recording) { recorded_.append(recording); }
  size_t RecordedBytes() const { return recorded_.size(); }

  // A progress line on standard output; none while quiet.
  void Progress(std::string_view line);
  // Any other line, on standard output or standard error: a problem.
  void Out(std::string_view line) override;
  void Err(std::string_view line);
  // A line of static text on standard error, printed when memory has run
  // out: nothing is allocated on the way (a console in memory that finds
  // no room for it still counts it, and MemoryProblem() tells it).
  void ErrWithoutMemory(const char* line);
  // The last line given to ErrWithoutMemory; null when there was none.
  const char* MemoryProblem() const { return memoryProblem_; }
  // Reserves the room ErrWithoutMemory needs for a line of up to `bytes`
  // in a console in memory.
  void ReserveForOutOfMemory(size_t bytes);
  // The run is made again from its start: the lines it prints up to where
  // it stopped are not printed twice, and its problems are counted anew.
  void StartAgain();
  // Sends the lines of Out and Progress to standard error as well (the
  // document is on standard output).
  void SetOutToErr(bool on) { outToErr_ = on; }

  // While muted no line is printed nor counted: the lines of what the run
  // walks but does not write.
  void SetMuted(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }

  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool Quiet() const { return quiet_; }
  // The lines printed through Out and Err: their number and the first.
  size_t ProblemCount() const { return problemCount_; }
  const std::string& FirstProblem() const { return firstProblem_; }
  // Keeps every line printed through Out and Err, in order (for a log).
  void KeepProblemLines() { keepProblems_ = true; }
  std::vector<std::string>& ProblemLines() { return problemLines_; }

  const std::string& CapturedOut() const { return out_; }
  const std::string& CapturedErr() const { return err_; }

 private:
  void NoteProblem(std::string_view line);
  // `stream`: 1 for standard output, 2 for standard error.
  void Write(int stream, std::string& captured, std::string_view line);
  // A line meant for standard output, or for standard error when the
  // document is on standard output.
  void WriteOut(std::string_view line);

  // What a recording console keeps: a kind, then the line and '\n'.
  enum class Recorded : char { kProgress = 'p', kOut = 'o', kErr = 'e' };
  void Record(Recorded kind, std::string_view line);

  bool inMemory_ = false;
  bool recording_ = false;
  std::string recorded_;
  bool outToErr_ = false;
  bool quiet_ = false;
  bool muted_ = false;
  size_t problemCount_ = 0;
  size_t linesWritten_ = 0;  // since the run began or began again
  size_t skipLines_ = 0;     // printed before the run began again
  std::string firstProblem_;
  bool keepProblems_ = false;
  std::vector<std::string> problemLines_;
  const char* memoryProblem_ = nullptr;
  std::string out_;
  std::string err_;
};

}  // namespace morvane
