// Runs that run out of memory: a forked child decompiles under a limit of
// its address space. A failed allocation must end the run with the message
// of what ran out on standard error and exit code 1, and leave no file
// behind, finished or not; a file whose output is hundreds of times its
// input must not need memory of the size of its output, on any number of
// threads.
// It forks and limits the address space: POSIX systems only.
#ifndef _WIN32
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_morvane.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "output/console.h"
#include "run/driver.h"

namespace morvane {
namespace {

using kit::Blob;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

// 100 airports in one subsection, then 1000 in another of 52 KB, every one
// named by the one name text of 40 KB: a document of some 44 MB from an
// input of 125 KB.
std::vector<uint8_t> AirportsSharingOneName() {
  constexpr uint32_t kAirports = 1100;
  const std::string name(40000, 'n');
  Blob names;
  names.Zeros(6);
  for (int list = 0; list < 5; ++list) names.U16(1);
  names.U16(kAirports);
  uint32_t at = 42;
  for (int list = 0; list < 4; ++list, at += 6) names.U32(at);
  names.U32(at);
  names.U32(at + 4 + static_cast<uint32_t>(name.size()) + 1);
  for (int list = 0; list < 4; ++list) names.U32(0).Str("x");
  names.U32(0).Str(name);
  Blob airports[2];
  for (uint32_t i = 0; i < kAirports; ++i) {
    const std::string ident = fmt::format("A{:04}", i);
    names.Zeros(8).U32(kit::IdentField(ident)).Zeros(8);
    kit::AirportSpec airport;
    airport.ident = ident;
    airports[i < 100 ? 0 : 1].Append(kit::AirportRecord(airport));
  }
  return kit::BglFile()
      .Section(39, {{0, 1, names}})
      .Section(3, {{0, 100, airports[0]}, {0, kAirports - 100, airports[1]}})
      .Build();
}

struct LimitedRun {
  bool exited = false;
  int code = -1;    // the exit code, or the signal that ended the child
  std::string out;  // the console's lines
  std::string err;
};

// Runs the command line in a forked child whose address space may grow by
// `room` bytes beyond what it has mapped; its standard output (a document
// on `-`) goes nowhere.
LimitedRun RunLimited(std::vector<std::string> args, rlim_t room) {
  LimitedRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    close(pipeEnds[0]);
    int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere < 0 || dup2(nowhere, 1) < 0) _exit(97);
    CConsole console = CConsole::InMemory();
    std::vector<const char*> argv{"Morvane"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    const rlim_t limit = kit::MappedBytes() + room;
    struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(99);
    int code = RunMorvane(static_cast<int>(argv.size()), argv.data(), console);
    // Standard output, a zero byte, standard error.
    std::string lines = console.CapturedOut();
    lines.push_back('\0');
    lines += console.CapturedErr();
    if (write(pipeEnds[1], lines.data(), lines.size()) < 0) _exit(98);
    _exit(code);
  }
  close(pipeEnds[1]);
  std::string lines;
  char buf[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;) lines.append(buf, n);
  close(pipeEnds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return run;
  run.exited = WIFEXITED(status);
  run.code = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  const size_t zero = lines.find('\0');
  run.out = lines.substr(0, zero);
  if (zero != std::string::npos) run.err = lines.substr(zero + 1);
  return run;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitizer) {
      GTEST_SKIP() << "the sanitizers reserve the address space and end the process themselves";
    }
  }
};

TEST_F(MemoryLimit, AFailedAllocationEndsTheRunWithTheOutputMessageAndNoFile) {
  const std::string dir = kit::ScratchDir("memory-limit");
  const std::string input = dir + "/names.bgl";
  kit::WriteFile(input, kit::LargeNameListFile());
  // Room for the input and the output block, not for the entries.
  LimitedRun run = RunLimited({input, dir + "/names.xml"}, 6 << 20);
  ASSERT_TRUE(run.exited) << "the child ended by signal " << run.code;
  EXPECT_EQ(run.code, 1);
  // The input was read and its decoding had begun when memory ran out.
  EXPECT_NE(run.out.find("Analyzing file " + input + "\n"), std::string::npos);
  EXPECT_EQ(run.err, "Error: insufficient memory for the output\n");
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"names.bgl"});
}

TEST_F(MemoryLimit, AnInputTooLargeToHoldEndsTheRunWithTheInputMessage) {
  const std::string dir = kit::ScratchDir("memory-limit-input");
  const std::string input = dir + "/large.bgl";
  // 256 MB of holes after a valid header: nothing of it needs to be read.
  std::vector<uint8_t> bytes = kit::BglFile().Build();
  kit::WriteFile(input, bytes);
  std::filesystem::resize_file(input, 256u << 20);
  LimitedRun run = RunLimited({input, dir + "/large.xml"}, 64 << 20);
  ASSERT_TRUE(run.exited) << "the child ended by signal " << run.code;
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "Error: insufficient memory to hold the input file\n");
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"large.bgl"});
}

// The output is about 350 times the input; on four threads the pieces held
// ahead of the document must stay within their bound, not grow with it. The
// document goes to standard output, which has had the first airports when
// the others are formatted: the run cannot be made again on one thread.
TEST_F(MemoryLimit, AFileThatRepeatsItsDataNeedsNoMemoryOfItsOutputOnFourThreads) {
  const std::string dir = kit::ScratchDir("memory-limit-repeats");
  const std::string input = dir + "/repeats.bgl";
  kit::WriteFile(input, AirportsSharingOneName());
  for (const char* output : {"-", "repeats.xml"}) {
    SCOPED_TRACE(output);
    const std::string name = output[0] == '-' ? "-" : dir + "/" + output;
    LimitedRun run = RunLimited({"-j", "4", "-q", input, name}, 40 << 20);
    ASSERT_TRUE(run.exited) << "the child ended by signal " << run.code;
    // Written whole, or stopped by the bound of what a run writes.
    std::vector<std::string> written{"repeats.bgl"};
    if (run.code == 0) {
      EXPECT_EQ(run.err, "");
      if (name != "-") {
        written.push_back(output);
        EXPECT_GT(std::filesystem::file_size(name), 1100u * 40000u);
      }
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.err,
                "Error: the output would exceed 256 times the size of the input: the file "
                "repeats its data\n");
    }
    EXPECT_EQ(FilesIn(dir), written);
    std::filesystem::remove(dir + "/repeats.xml");
  }
}

}  // namespace
}  // namespace morvane

#endif
