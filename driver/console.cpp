#include "driver/console.h"

#include <unistd.h>

#include <cstdio>

namespace morvane {

CConsole CConsole::InMemory() {
  CConsole c;
  c.inMemory_ = true;
  return c;
}

void CConsole::Out(std::string_view line) {
  if (outToErr_) {
    Err(line);
    return;
  }
  if (inMemory_) {
    out_.append(line);
    out_.push_back('\n');
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CConsole::Err(std::string_view line) {
  if (inMemory_) {
    err_.append(line);
    err_.push_back('\n');
    return;
  }
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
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
