// The command line as users type it: the name check everywhere, and on
// Windows the program's own wildcard expansion, the quoting slip and the
// names of a library run, with the real program under the system's start-up.
#include "app/windows_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"
#include "kit/sample.h"
#include "output/platform.h"

namespace morvane {
namespace {

const std::string kQuoteHint =
    "Error: a name ends in a backslash before its closing quote: drop the trailing \\";

TEST(NameCheck, AQuoteInANameIsASlipOnWindowsOnly) {
  struct Case {
    std::vector<std::string> names;
    PathStyle style;
    std::string error;
  } cases[] = {
      {{"Z:\\in\" Z:\\out"}, PathStyle::kWindows, kQuoteHint},
      {{"a.bgl", "C:\\scn\\b.bgl\""}, PathStyle::kWindows, kQuoteHint},
      {{"a.bgl", "C:\\scn\\", "-"}, PathStyle::kWindows, ""},
      {{}, PathStyle::kWindows, ""},
      {{"say \"hi\".bgl", "out/"}, PathStyle::kPosix, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameError(c.names, c.style), c.error) << (c.names.empty() ? "" : c.names[0]);
  }
}

#ifdef _WIN32

std::string Backslashed(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

void Touch(const std::string& path) { kit::WriteFile(path, {'x'}); }

TEST(WindowsWildcards, LastComponentMatchedIgnoringCaseAndSpeltAsTheFolderHoldsIt) {
  std::string dir = Backslashed(kit::ScratchDir("wildcards"));
  // "\xc3\x84rger" is "Ärger"; "gamma.bglx" has a short name that ends in
  // ".BGL", which must not make it match "*.bgl".
  for (const char* name :
       {"Beta.BGL", "alpha.bgl", "ab.bgl", "notes.txt", "gamma.bglx", "\xc3\x84rger.bgl"}) {
    Touch(dir + "\\" + name);
  }
  std::string slashed = dir;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  struct Case {
    std::string typed;
    std::vector<std::string> names;
  } cases[] = {
      {dir + "\\*.bgl",
       {dir + "\\ab.bgl", dir + "\\alpha.bgl", dir + "\\Beta.BGL", dir + "\\\xc3\x84rger.bgl"}},
      {dir + "\\A?.BGL", {dir + "\\ab.bgl"}},
      {dir + "\\\xc3\xa4*", {dir + "\\\xc3\x84rger.bgl"}},
      {dir + "\\*a*.b?l", {dir + "\\ab.bgl", dir + "\\alpha.bgl", dir + "\\Beta.BGL"}},
      {slashed + "/*.txt", {slashed + "/notes.txt"}},
      // Nothing matches: the name stays as typed.
      {dir + "\\?.bgl", {dir + "\\?.bgl"}},
      {dir + "\\none\\*.bgl", {dir + "\\none\\*.bgl"}},
      // Wildcards only in the last component.
      {dir + "*\\ab.bgl", {dir + "*\\ab.bgl"}},
      {dir + "\\ab.bgl", {dir + "\\ab.bgl"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = {"Mor*.exe", "-q"};
    expected.insert(expected.end(), c.names.begin(), c.names.end());
    expected.push_back("-");
    EXPECT_EQ(ExpandWildcards({"Mor*.exe", "-q", c.typed, "-"}), expected) << c.typed;
  }
}

TEST(WindowsCommandLine, WildcardsAsTypedInCmd) {
  std::string dir = Backslashed(kit::ScratchDir("typed-wildcards"));
  kit::WriteFile(dir + "\\a.bgl", kit::BuildSample());
  kit::WriteFile(dir + "\\B.bgl", kit::BuildSample());
  Touch(dir + "\\c.txt");

  // One name through '?', in the folder's own case.
  kit::KitRun one = kit::RunProgramLine("b.?GL", dir);
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_NE(one.out.find("Analyzing file B.bgl\n"), std::string::npos) << one.out;
  EXPECT_TRUE(kit::FileExists(dir + "\\B.xml"));
  EXPECT_FALSE(kit::FileExists(dir + "\\a.xml"));

  // A folder and "*.bgl": both files, each beside itself.
  kit::KitRun both = kit::RunProgramLine("-q " + dir + "\\*.bgl", dir);
  EXPECT_EQ(both.exitCode, 0) << both.out << both.err;
  EXPECT_TRUE(kit::FileExists(dir + "\\a.xml"));
  EXPECT_FALSE(kit::FileExists(dir + "\\c.xml"));

  // A pattern that matches nothing reaches the run as typed.
  kit::KitRun none = kit::RunProgramLine("-q none*.bgl", dir);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err.rfind("Error: unable to open input file none*.bgl", 0), 0u) << none.err;
}

TEST(WindowsCommandLine, TrailingBackslashBeforeAClosingQuoteGetsTheHint) {
  std::string dir = Backslashed(kit::ScratchDir("trailing-backslash"));
  std::filesystem::create_directories(kit::Path(dir + "\\in"));
  kit::WriteFile(dir + "\\in\\a.bgl", kit::BuildSample());
  // cmd hands this on as one name: `<dir>\in" <dir>\out`.
  kit::KitRun run = kit::RunProgramLine("-q \"" + dir + "\\in\\\" \"" + dir + "\\out\"", dir);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  std::vector<std::string> lines = kit::Lines(run.err);
  ASSERT_GE(lines.size(), 2u) << run.err;
  EXPECT_EQ(lines[0], kUsageLine);
  EXPECT_EQ(lines[1], kQuoteHint);
  EXPECT_FALSE(kit::FileExists(dir + "\\out"));
  EXPECT_FALSE(kit::FileExists(dir + "\\in\\a.xml"));
}

TEST(WindowsCommandLine, LibraryRunNamesFilesWithBackslashes) {
  std::string lib = Backslashed(kit::ScratchDir("backslash-library"));
  std::filesystem::create_directories(kit::Path(lib + "\\sub\\deep"));
  kit::WriteFile(lib + "\\sub\\good.bgl", kit::BuildSample());
  std::string text = "not scenery\r\n";
  kit::WriteFile(lib + "\\sub\\deep\\bad.bgl", std::vector<uint8_t>(text.begin(), text.end()));

  kit::KitRun run = kit::RunProgram({"-q", lib});
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  EXPECT_NE(run.out.find(" sub\\deep\\bad.bgl: "), std::string::npos) << run.out;
  EXPECT_TRUE(kit::FileExists(lib + "\\sub\\good.xml"));
  std::string index = kit::ReadFile(lib + "\\morvane-index.csv");
  EXPECT_NE(index.find("\r\nsub\\deep\\bad.bgl,"), std::string::npos) << index;
  EXPECT_NE(index.find("\r\nsub\\good.bgl,ok,0,sub\\good.xml,"), std::string::npos) << index;
}

#endif

}  // namespace
}  // namespace morvane
