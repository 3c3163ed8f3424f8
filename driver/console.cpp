/*
 * Sends each line to the process's streams, to strings in memory, or into a recording. A recording
 * console stores lines before quiet mode or redirection is applied; PlayInto later hands them to
 * another console's public methods, which apply its own settings. Lines that are printed or
 * captured pass through Write, which also drops those a restarted run repeats; ErrOutOfMemory has
 * its own way, which avoids allocating.
 */
#include "driver/console.h"

#include <cstdio>

#include "driver/platform.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace morvane {

namespace {

// A line of ASCII text written as it is, with no allocation on the way:
// by the system's write, or on Windows through the stream, which is
// unbuffered for standard error.
void WriteLineUnbuffered(int stream, std::string_view line) {
#ifdef _WIN32
  std::FILE* f = stream == 1 ? stdout : stderr;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
  std::fflush(f);
#else
  while (!line.empty()) {
    // One write may take only part of the line, so the loop goes on with the rest.
    ssize_t n = ::write(stream, line.data(), line.size());
    if (n <= 0) return;
    line.remove_prefix(static_cast<size_t>(n));
  }
  [[maybe_unused]] ssize_t n = ::write(stream, "\n", 1);
#endif
}

}  // namespace

CConsole CConsole::InMemory() {
  CConsole c;
  c.inMemory_ = true;
  return c;
}

CConsole CConsole::Recording(bool interactive) {
  CConsole c;
  c.recording_ = true;
  c.interactive_ = interactive;
  return c;
}

// The line must hold no '\n', since PlayInto takes the first one as the end of the entry.
void CConsole::Record(Recorded kind, std::string_view line) {
  recorded_.push_back(static_cast<char>(kind));
  recorded_.append(line);
  recorded_.push_back('\n');
}

void CConsole::PlayInto(CConsole& to) {
  // A view into recorded_, so `to` must be another console: recording into this one could move the
  // text.
  std::string_view rest = recorded_;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    // For "eError\n" `end` is 6, the line is the 5 characters after the kind, and 7 are removed.
    std::string_view line = rest.substr(1, end - 1);
    switch (static_cast<Recorded>(rest[0])) {
      case Recorded::kProgress:
        to.Progress(line);
        break;
      case Recorded::kOut:
        to.Out(line);
        break;
      case Recorded::kErr:
        to.Err(line);
        break;
      case Recorded::kWait:
        to.WaitForEnter();
        break;
    }
    rest.remove_prefix(end + 1);
  }
  recorded_.clear();
}

void CConsole::Write(int stream, std::string& captured, std::string_view line) {
  ++linesWritten_;
  // Lines are matched by number, not by text: after five lines and StartAgain, the next five are
  // dropped and the sixth is printed.
  if (skipLines_ != 0) {
    --skipLines_;
    return;
  }
  if (inMemory_) {
    captured.append(line);
    captured.push_back('\n');
    return;
  }
  // Standard output goes first, so that the two streams keep their order
  // when both are one terminal or one file.
  if (stream == 2) std::fflush(stdout);
  WriteConsoleLine(stream, line);
}

void CConsole::NoteProblem(std::string_view line) {
  if (problemCount_++ == 0) firstProblem_ = line;
}

void CConsole::WriteOut(std::string_view line) {
  if (outToErr_) {
    Write(2, err_, line);
  } else {
    Write(1, out_, line);
  }
}

void CConsole::Progress(std::string_view line) {
  if (recording_) return Record(Recorded::kProgress, line);
  if (!quiet_) WriteOut(line);
}

void CConsole::Out(std::string_view line) {
  // Noted before recording, so the recording console has its own count; playing the line counts it
  // again on the other console.
  NoteProblem(line);
  if (recording_) return Record(Recorded::kOut, line);
  WriteOut(line);
}

void CConsole::Err(std::string_view line) {
  NoteProblem(line);
  if (recording_) return Record(Recorded::kErr, line);
  Write(2, err_, line);
}

void CConsole::ReserveForOutOfMemory(size_t bytes) {
  if (problemCount_ == 0) firstProblem_.reserve(bytes);
  if (inMemory_) err_.reserve(err_.size() + bytes + 1);
}

void CConsole::ErrOutOfMemory(std::string_view line) {
  // Assigning within the capacity allocates nothing; a longer line is counted but not kept.
  if (problemCount_++ == 0 && line.size() <= firstProblem_.capacity()) firstProblem_.assign(line);
  ++linesWritten_;
  if (inMemory_) {
    // Strictly more room than the line leaves a byte for the '\n'.
    if (err_.capacity() - err_.size() > line.size()) {
      err_.append(line);
      err_.push_back('\n');
    }
    return;
  }
  std::fflush(stdout);
  WriteLineUnbuffered(2, line);
}

void CConsole::StartAgain() {
  // Must be taken before linesWritten_ is cleared.
  skipLines_ = linesWritten_;
  linesWritten_ = 0;
  problemCount_ = 0;
  firstProblem_.clear();
}

bool CConsole::Interactive() const {
  if (recording_) return interactive_;
  return !inMemory_ && IsTerminal(0) && IsTerminal(2);
}

void CConsole::WaitForEnter() {
  if (recording_) return Record(Recorded::kWait, {});
  if (!Interactive()) return;
  int c;
  // The end of input also ends the wait, so a closed input cannot hang the run.
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}

}  // namespace morvane
