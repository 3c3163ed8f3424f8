// What differs between Linux and Windows: the clock's text, where a path
// component ends, and (in the Windows build) names, folders and the console
// of real runs of the program.
#include "output/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "run/driver.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

TEST(TimeStamp, HasTheFormOfCtime) {
  std::tm summer{};
  summer.tm_year = 93, summer.tm_mon = 5, summer.tm_mday = 30, summer.tm_wday = 3;
  summer.tm_hour = 21, summer.tm_min = 49, summer.tm_sec = 8;
  EXPECT_EQ(CtimeText(summer), "Wed Jun 30 21:49:08 1993");
  std::tm winter{};
  winter.tm_year = 127, winter.tm_mon = 0, winter.tm_mday = 2, winter.tm_wday = 6;
  winter.tm_hour = 3, winter.tm_min = 4, winter.tm_sec = 5;
  EXPECT_EQ(CtimeText(winter), "Sat Jan  2 03:04:05 2027");
  EXPECT_EQ(CurrentTimeStamp().size(), 24u);
}

TEST(PathRules, WindowsNamesEndAComponentAtEitherSlashAndAfterADrive) {
  struct Case {
    const char* in;
    const char* windows;  // the document's name on Windows
    const char* posix;    // and on Linux, where '\' and ':' are name characters
  } cases[] = {
      {"C:\\scn\\ap.bgl", "C:\\scn\\ap.xml", "C:\\scn\\ap.xml"},
      {"C:\\scn.d\\ap", "C:\\scn.d\\ap.xml", "C:\\scn.xml"},
      {"C:/scn.d/ap", "C:/scn.d/ap.xml", "C:/scn.d/ap.xml"},
      {"pkg.old\\scenery", "pkg.old\\scenery.xml", "pkg.xml"},
      {"mixed\\a.b/c", "mixed\\a.b/c.xml", "mixed\\a.b/c.xml"},
      {"mixed/a.b\\c", "mixed/a.b\\c.xml", "mixed/a.xml"},
      {"dir\\.hidden", "dir\\.hidden.xml", "dir\\.xml"},
      {"C:ap.bgl", "C:ap.xml", "C:ap.xml"},
      {"c:.bgl", "c:.bgl.xml", "c:.xml"},
      {"D:data", "D:data.xml", "D:data.xml"},
      {"\\\\server\\share.x\\ap", "\\\\server\\share.x\\ap.xml", "\\\\server\\share.xml"},
      {"x.y.bgl", "x.y.xml", "x.y.xml"},
      {"data", "data.xml", "data.xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeriveOutputName(c.in, PathStyle::kWindows), c.windows) << c.in;
    EXPECT_EQ(DeriveOutputName(c.in, PathStyle::kPosix), c.posix) << c.in;
  }
  EXPECT_EQ(OutputStem("C:\\out.d\\doc", PathStyle::kWindows), "C:\\out.d\\doc");
  EXPECT_EQ(OutputStem("C:\\out\\doc.xml", PathStyle::kWindows), "C:\\out\\doc");
  EXPECT_EQ(OutputStem("C:doc.xml", PathStyle::kWindows), "C:doc");
  // Only a letter and a colon make a drive.
  EXPECT_EQ(LastComponentStart("1:a.b", PathStyle::kWindows), 0u);
  EXPECT_EQ(LastComponentStart("Z:a.b", PathStyle::kWindows), 2u);
  EXPECT_EQ(LastComponentStart("Z:a.b", PathStyle::kPosix), 0u);
}

// The unknown VOR type's message never waits for a key: here with its
// input from elsewhere (on a terminal the command line's tests run it).
TEST(ConsoleWait, AMessageBoxDoesNotWaitWithoutAConsole) {
  const std::string dir = kit::ScratchDir("console-wait");
  kit::StationSpec odd;
  odd.type = 7;
  odd.ident = "ODD";
  kit::WriteFile(dir + "/vor.bgl",
                 BglFile().Section(19, {{0, 1, kit::StationRecord(odd)}}).Build());

  kit::KitRun r = kit::RunProgram({dir + "/vor.bgl"});

  EXPECT_EQ(r.err, "Error: unknown VOR Type\n");
  EXPECT_TRUE(kit::FileExists(dir + "/vor.xml"));
}

#ifdef _WIN32

TEST(PathRules, TheWindowsBuildTakesTheWindowsRules) {
  EXPECT_EQ(DeriveOutputName("scn.d\\ap"), "scn.d\\ap.xml");
  EXPECT_EQ(DeriveOutputName("C:ap"), "C:ap.xml");
}

// A file of one model subsection holding one model of the given bytes.
std::vector<uint8_t> OneModelFile(const std::string& bytes) {
  Blob table;
  for (uint32_t word : {0u, 0u, 0u, 7u}) table.U32(word);
  table.U32(24).U32(static_cast<uint32_t>(bytes.size()));
  table.Str(bytes, false);
  return BglFile().Section(43, {{0, 1, table}}).Build();
}

std::string ModelData(const std::string& file) {
  return "<ModelData\n  name=\"00000000000000000000000000000007\"\n  sourceFile=\"" + file +
         "\"\n  fileOffset=\"0\"/>\n";
}

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The document between its frame, with "\n" line ends.
std::string Body(const std::string& document) {
  kit::KitRun r;
  r.document = document;
  return r.Body();
}

const char kBanner[] = "Program Morvane  version 2006-12-30\n";

TEST(WindowsProgram, ABackslashPathInADottedFolderNamesTheDocumentAndModelsBesideIt) {
  const std::string dir = Backslashed(kit::ScratchDir("win-backslash")) + "\\pkg.d";
  std::filesystem::create_directories(kit::Path(dir));
  const std::string in = dir + "\\ap";
  kit::WriteFile(in, OneModelFile("M1"));

  kit::KitRun r = kit::RunProgram({in});

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + "Analyzing file " + in +
                       "\nFile contains model data\nDisassembling model section ...\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Body(kit::ReadFile(dir + "\\ap.xml")), ModelData(dir + "\\ap_00.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "\\ap_00.mdl"), "M1");
}

TEST(WindowsProgram, AnOutputNameWithBackslashesAndNoExtensionIsTheModelStem) {
  const std::string dir = Backslashed(kit::ScratchDir("win-output"));
  std::filesystem::create_directories(kit::Path(dir + "\\out.d"));
  const std::string in = dir + "\\in.bgl", out = dir + "\\out.d\\doc";
  kit::WriteFile(in, OneModelFile("M2"));

  kit::KitRun r = kit::RunProgram({in, out});

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Body(kit::ReadFile(out)), ModelData(out + "_00.mdl"));
  EXPECT_EQ(kit::ReadFile(out + "_00.mdl"), "M2");
  EXPECT_FALSE(kit::FileExists(dir + "\\out.xml"));
}

TEST(WindowsProgram, ADrivePrefixIsAFolderPart) {
  const std::string dir = Backslashed(kit::ScratchDir("win-drive"));
  ASSERT_EQ(dir.substr(1, 1), ":") << dir;
  const std::string drive = dir.substr(0, 2);
  kit::WriteFile(dir + "\\ap.bgl", OneModelFile("M3"));

  // Run in the folder: "C:ap.bgl" names ap.bgl in the current folder of C:.
  kit::KitRun r = kit::RunProgram({drive + "ap.bgl"}, dir);

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Body(kit::ReadFile(dir + "\\ap.xml")), ModelData(drive + "ap_00.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "\\ap_00.mdl"), "M3");
}

TEST(WindowsProgram, NamesOutsideTheCodePageAreOpenedAndWrittenAsUtf8) {
  // "Zürich Ålesund" and "東京 ✈": Latin, CJK and a symbol outside every
  // ANSI code page.
  const std::string folder = "Z\xC3\xBCrich \xC3\x85lesund";
  const std::string file = "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x9C\x88";
  const std::string dir = Backslashed(kit::ScratchDir("win-unicode")) + "\\" + folder;
  std::filesystem::create_directories(kit::Path(dir));
  const std::string in = dir + "\\" + file + ".bgl";
  kit::WriteFile(in, OneModelFile("M4"));

  kit::KitRun r = kit::RunProgram({in});

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + "Analyzing file " + in +
                       "\nFile contains model data\nDisassembling model section ...\n");
  EXPECT_EQ(r.err, "");
  const std::string doc = kit::ReadFile(dir + "\\" + file + ".xml");
  EXPECT_NE(doc.find("<!-- " + in + " disassembled by Morvane "), std::string::npos);
  EXPECT_EQ(Body(doc), ModelData(dir + "\\" + file + "_00.mdl"));
  EXPECT_EQ(kit::ReadFile(dir + "\\" + file + "_00.mdl"), "M4");
  EXPECT_EQ(kit::XmlProblem(doc), "");
}

TEST(WindowsProgram, ConsoleLinesEndInCrLf) {
  const std::string dir = Backslashed(kit::ScratchDir("win-crlf"));
  kit::WriteFile(dir + "\\a.bgl", OneModelFile("M5"));

  kit::KitRun r = kit::RunProgram({dir + "\\a.bgl"});

  EXPECT_EQ(r.rawOut,
            "Program Morvane  version 2006-12-30\r\nAnalyzing file " + dir +
                "\\a.bgl\r\nFile contains model data\r\nDisassembling model section ...\r\n");
  kit::KitRun usage = kit::RunProgram({});
  EXPECT_EQ(usage.rawErr, "Usage: Morvane [options] <inputfile> [<outputfile>]\r\n");
}

// A library run over a folder named with backslashes and a trailing
// separator, whose files and folders have names outside the code page and
// dots: each document beside its input, the model files after it, every
// name the run makes with backslashes.
TEST(WindowsProgram, ALibraryRunOverAFolderWithWindowsNames) {
  const std::string lib = Backslashed(kit::ScratchDir("win-library"));
  const std::string folder = "Z\xC3\xBCrich.d", file = "\xC3\x85lesund";
  std::filesystem::create_directories(kit::Path(lib + "\\" + folder));
  kit::WriteFile(lib + "\\top.BGL", OneModelFile("T"));
  kit::WriteFile(lib + "\\" + folder + "\\" + file + ".bgl", OneModelFile("U"));

  kit::KitRun r = kit::RunProgram({"-j", "2", lib + "\\"});

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "2 scenery files: 2 clean, 0 with problems, 0 not "
                       "decompiled, 0 not of this kind\n"
                       "0 airports defined more than once\n"
                       "Tables written in " +
                       lib +
                       "\\: morvane-index.csv, morvane-airports.csv, morvane-conflicts.csv, "
                       "morvane-log.txt\n");
  EXPECT_EQ(r.err, "");
  const std::string inner = lib + "\\" + folder + "\\" + file;
  EXPECT_EQ(Body(kit::ReadFile(inner + ".xml")), ModelData(inner + "_00.mdl"));
  EXPECT_EQ(kit::ReadFile(inner + "_00.mdl"), "U");
  EXPECT_EQ(Body(kit::ReadFile(lib + "\\top.xml")), ModelData(lib + "\\top_00.mdl"));
  EXPECT_NE(kit::ReadFile(lib + "\\morvane-index.csv").find(folder + "\\" + file + ".bgl"),
            std::string::npos);
}

#endif

}  // namespace
}  // namespace morvane
