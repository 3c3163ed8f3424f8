#include "driver/console.h"

#include <cstdio>

#include "driver/platform.h"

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
  WriteConsoleLine(1, line);
}

void CConsole::Err(std::string_view line) {
  if (inMemory_) {
    err_.append(line);
    err_.push_back('\n');
    return;
  }
  std::fflush(stdout);
  WriteConsoleLine(2, line);
}

bool CConsole::Interactive() const { return !inMemory_ && IsTerminal(0) && IsTerminal(2); }

void CConsole::WaitForEnter() {
  if (!Interactive()) return;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
}

}  // namespace morvane
