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

#include "bytes/line_sink.h"

namespace morvane {

class CConsole : public CLineSink {
 public:
  // A console that writes to the process's standard output and error.
  CConsole() = default;
  // A console that keeps its lines in memory (`Captured*`).
  static CConsole InMemory();
  // A console that keeps its lines, and its waits for Enter, in order,
  // until they are played on the run's console (`PlayInto`): a piece of
  // the document formatted on another thread reports through one. It is
  // Interactive() when the run's console is.
  static CConsole Recording(bool interactive);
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
  // A line on standard error when memory has run out: it allocates
  // nothing, so that it cannot fail the same way. A console in memory
  // keeps it in room reserved before (ReserveForOutOfMemory), or drops it
  // when that room is gone; it is counted all the same.
  void ErrOutOfMemory(std::string_view line);
  // Reserves the room ErrOutOfMemory needs for a line of up to `bytes`.
  void ReserveForOutOfMemory(size_t bytes);
  // The run is made again from its start: the lines it prints up to where
  // it stopped are not printed twice, and its problems are counted anew.
  void StartAgain();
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

  // What a recording console keeps: a kind, then the line and '\n'.
  enum class Recorded : char { kProgress = 'p', kOut = 'o', kErr = 'e', kWait = 'w' };
  void Record(Recorded kind, std::string_view line);

  bool inMemory_ = false;
  bool recording_ = false;
  bool interactive_ = false;  // recording: the answer of Interactive()
  std::string recorded_;
  bool outToErr_ = false;
  bool quiet_ = false;
  size_t problemCount_ = 0;
  size_t linesWritten_ = 0;  // since the run began or began again
  size_t skipLines_ = 0;     // printed before the run began again
  std::string firstProblem_;
  std::string out_;
  std::string err_;
};

}  // namespace morvane
