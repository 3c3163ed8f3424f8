#include "driver/console.h"

#include <cstdio>

#include "driver/platform.h"

namespace morvane {

CConsole CConsole::InMemory() {
  CConsole c;
  c.inMemory_ = true;
  return c;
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
  if (!quiet_) WriteOut(line);
}

void CConsole::Out(std::string_view line) {
  NoteProblem(line);
  WriteOut(line);
}

void CConsole::Err(std::string_view line) {
  NoteProblem(line);
  Write(2, err_, line);
}

bool CConsole::Interactive() const { return !inMemory_ && IsTerminal(0) && IsTerminal(2); }

void CConsole::WaitForEnter() {
  if (!Interactive()) return;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}

}  // namespace morvane
