#include "output/console.h"

#include <fmt/format.h>

#include <cstdio>
#include <new>

#include "output/platform.h"

namespace morvane {

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const auto u = static_cast<unsigned char>(c);
    // The C1 controls in UTF-8 (U+0080 to U+009F) are controls as well:
    // some terminals take U+009B for the start of a sequence.
    const bool c1 = u == 0xC2 && i + 1 < name.size() &&
                    static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(name[i + 1]) <= 0x9F;
    if (u < 0x20 || u == 0x7F) {
      shown += fmt::format("\\x{:02x}", u);
    } else if (c1) {
      shown += fmt::format("\\x{:02x}\\x{:02x}", u, static_cast<unsigned char>(name[++i]));
#ifndef _WIN32
    } else if (c == '\\') {
      shown += "\\\\";
#endif
    } else {
      shown += c;
    }
  }
  return shown;
}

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
  ++linesWritten_;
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
  if (keepProblems_) problemLines_.emplace_back(line);
}

void CConsole::WriteOut(std::string_view line) {
  if (outToErr_) {
    Write(2, err_, line);
  } else {
    Write(1, out_, line);
  }
}

void CConsole::Progress(std::string_view line) {
  if (muted_) return;
  if (recording_) return Record(Recorded::kProgress, line);
  if (!quiet_) WriteOut(line);
}

void CConsole::Out(std::string_view line) {
  if (muted_) return;
  NoteProblem(line);
  if (recording_) return Record(Recorded::kOut, line);
  WriteOut(line);
}

void CConsole::Err(std::string_view line) {
  if (muted_) return;
  NoteProblem(line);
  if (recording_) return Record(Recorded::kErr, line);
  Write(2, err_, line);
}

void CConsole::ReserveForOutOfMemory(size_t bytes) {
  if (problemCount_ == 0) firstProblem_.reserve(bytes);
  if (inMemory_) err_.reserve(err_.size() + bytes + 1);
}

void CConsole::StartAgain() {
  skipLines_ = linesWritten_;
  linesWritten_ = 0;
  problemCount_ = 0;
  firstProblem_.clear();
  problemLines_.clear();
  memoryProblem_ = nullptr;
}

void CConsole::ErrWithoutMemory(const char* line) {
  memoryProblem_ = line;
  const std::string_view text(line);
  // Whatever finds no room is passed over: the line is counted all the
  // same, and its text stays in MemoryProblem().
  try {
    NoteProblem(text);
  } catch (const std::bad_alloc&) {
  }
  if (!recording_) ++linesWritten_;
  if (recording_ || inMemory_) {
    // A console in memory has room reserved for it (ReserveForOutOfMemory).
    try {
      if (recording_) {
        Record(Recorded::kErr, text);
      } else {
        err_.append(text);
        err_.push_back('\n');
      }
    } catch (const std::bad_alloc&) {
    }
    return;
  }
  std::fflush(stdout);
  WriteLineWithoutMemory(2, text);
}

}  // namespace morvane
