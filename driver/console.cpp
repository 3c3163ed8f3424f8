#include "driver/console.h"

#include <unistd.h>

#include <cstdio>

namespace morvane {

CConsole CConsole::InMemory() {
  CConsole c;
  c.inMemory_ = true;
  return c;
}

void CConsole::Write(std::FILE* stream, std::string& captured, std::string_view line) {
  if (inMemory_) {
    captured.append(line);
    captured.push_back('\n');
    return;
  }
  // Standard output goes first, so that the two streams keep their order
  // when both are one terminal or one file.
  if (stream != stdout) std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void CConsole::NoteProblem(std::string_view line) {
  if (problemCount_++ == 0) firstProblem_ = line;
}

void CConsole::WriteOut(std::string_view line) {
  if (outToErr_) {
    Write(stderr, err_, line);
  } else {
    Write(stdout, out_, line);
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
  Write(stderr, err_, line);
}

bool CConsole::Interactive() const {
  return !inMemory_ && isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

void CConsole::WaitForEnter() {
  if (!Interactive()) return;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}

}  // namespace morvane
