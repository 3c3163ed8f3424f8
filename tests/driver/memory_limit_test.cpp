// A run that runs out of memory: a forked child decompiles under a limit of
// its address space that the input fits in but the decoding does not. The
// failed allocation must end the run with the memory message on standard
// error and exit code 1, and leave no file behind, finished or not.
// It forks and limits the address space: POSIX systems only.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_morvane.h"
#include "driver/console.h"
#include "driver/driver.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

TEST(MemoryLimit, AFailedAllocationEndsTheRunWithTheMemoryMessageAndNoFile) {
  if (kSanitizer) {
    GTEST_SKIP() << "the sanitizers reserve the address space and end the process themselves";
  }
  const std::string dir = kit::ScratchDir("memory-limit");
  const std::string input = dir + "/names.bgl";
  kit::WriteFile(input, kit::LargeNameListFile());

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    CConsole console = CConsole::InMemory();
    const std::string output = dir + "/names.xml";
    const char* argv[] = {"Morvane", input.c_str(), output.c_str()};
    // Room for the input and the output block, not for the entries.
    const rlim_t limit = kit::MappedBytes() + (6 << 20);
    struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(99);
    int code = RunMorvane(3, argv, console);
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
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const size_t zero = lines.find('\0');
  ASSERT_NE(zero, std::string::npos);
  // The input was read and its decoding had begun when memory ran out.
  EXPECT_NE(lines.substr(0, zero).find("Analyzing file " + input + "\n"), std::string::npos);
  EXPECT_EQ(lines.substr(zero + 1), "Error: insufficient memory for the output\n");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"names.bgl"});
}

}  // namespace
}  // namespace morvane

#endif
