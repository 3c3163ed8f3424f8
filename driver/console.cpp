#include "driver/console.h"

#include <cstdio>

#include "driver/platform.h"

namespace morvane {

CConsole CConsole::InMemory() {
  CConsole c;
  c.inMemory_ = true;
  return c;
}

CConsole CConsole::Recording() {
  CConsole c;
  c.recording_ = true;
  return c;
}

void CConsole::Record(Recorded kind, std::string_view line) {
  recorded_.push_back(static_cast<char>(kind));
  recorded_.append(line);
  recorded_.push_back('\n');
}

void CConsole::PlayInto(CConsole& to) {
  std::string_view rest = recorded_;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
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
    }
    rest.remove_prefix(end + 1);
  }
  recorded_.clear();
}

void CConsole::Write(int stream, std::string& captured, std::string_view line) {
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
  NoteProblem(line);
  if (recording_) return Record(Recorded::kOut, line);
  WriteOut(line);
}

void CConsole::Err(std::string_view line) {
  NoteProblem(line);
  if (recording_) return Record(Recorded::kErr, line);
  Write(2, err_, line);
}

}  // namespace morvane
