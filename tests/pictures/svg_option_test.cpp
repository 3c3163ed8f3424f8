// The program with --svg: one picture per airport beside the document, the
// document as without the option, and the pictures kept to the rules of
// every other output (refused names, nothing left half-written).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kit/run_kit.h"
#include "library/svg_pictures.h"
#include "output/console.h"
#include "output/output_files.h"
#include "pictures/picture_kit.h"
#include "run/driver.h"

namespace morvane {
namespace {

using picture_test::FileOf;
using picture_test::TestAirport;

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The document without its comment row, which carries the time of the run.
std::string WithoutComment(const std::string& document) {
  size_t start = document.find("<!--");
  size_t end = document.find("-->", start);
  if (start == std::string::npos || end == std::string::npos) return document;
  return document.substr(0, start) + document.substr(end + 3);
}

TEST(SvgOption, DrawsEveryAirportBesideAnUnchangedDocument) {
  const std::string dir = kit::ScratchDir("svg-option");
  kit::AirportSpec second = TestAirport();
  kit::AirportSpec other = TestAirport();
  other.ident = "KOTH";
  kit::WriteFile(dir + "/ap.bgl", FileOf({TestAirport(), second, other}));

  kit::KitRun plain = kit::RunProgram({dir + "/ap.bgl", dir + "/plain.xml"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl", "plain.xml"}));

  kit::KitRun drawn = kit::RunProgram({"--svg", dir + "/ap.bgl"});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  EXPECT_EQ(drawn.err, "");
  // Two airports of one identifier: the second picture gets a number.
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl", "plain.xml", "ap.xml", "ap_KPIC.svg",
                                                 "ap_KPIC_2.svg", "ap_KOTH.svg"}));
  EXPECT_EQ(WithoutComment(kit::ReadFile(dir + "/ap.xml")),
            WithoutComment(kit::ReadFile(dir + "/plain.xml")));
  for (const char* name : {"ap_KPIC.svg", "ap_KPIC_2.svg", "ap_KOTH.svg"}) {
    std::string svg = kit::ReadFile(dir + "/" + name);
    EXPECT_EQ(kit::XmlProblem(svg), "") << name;
    EXPECT_NE(svg.find("class=\"runway\""), std::string::npos) << name;
  }

  // A second run replaces the pictures along with its earlier document.
  kit::KitRun again = kit::RunProgram({"--svg", dir + "/ap.bgl"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(FilesIn(dir).size(), 6u);
}

TEST(SvgOption, DrawsNothingWithoutTheOption) {
  const std::string dir = kit::ScratchDir("svg-option-none");
  kit::WriteFile(dir + "/ap.bgl", FileOf({TestAirport()}));
  kit::KitRun run = kit::RunProgram({dir + "/ap.bgl"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl", "ap.xml"}));
}

TEST(SvgOption, PicturesOfADocumentOnStandardOutputAreNamedAfterTheInput) {
  const std::string dir = kit::ScratchDir("svg-option-stdout");
  kit::WriteFile(dir + "/ap.bgl", FileOf({TestAirport()}));
  kit::KitRun run = kit::RunProgram({"--svg", dir + "/ap.bgl", "-"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("<Airport ident=\"KPIC\""), std::string::npos);
  EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl", "ap_KPIC.svg"}));
}

TEST(SvgOption, ARefusedPictureLeavesNoFileOfTheRun) {
  struct Case {
    const char* what;
    std::string existing;  // what stands at the picture's name before the run
    std::string reason;
  };
  const Case cases[] = {
      {"a scenery file", std::string("\x01\x02\x92\x19", 4) + std::string(60, '\0'),
       "it is a scenery file"},
      {"a file of someone else's", "<svg>mine</svg>\n",
       "it was not written by Morvane (--force replaces it)"},
  };
  for (const Case& c : cases) {
    const std::string dir = kit::ScratchDir("svg-option-refused");
    kit::WriteFile(dir + "/ap.bgl", FileOf({TestAirport()}));
    kit::WriteFile(dir + "/ap_KPIC.svg",
                   std::vector<uint8_t>(c.existing.begin(), c.existing.end()));
    kit::KitRun run = kit::RunProgram({"--svg", dir + "/ap.bgl"});
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(
        run.err.find("Error: unable to open output file " + dir + "/ap_KPIC.svg: " + c.reason),
        std::string::npos)
        << c.what << ": " << run.err;
    // No document, no temporary, and the file at the name as it was.
    EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl", "ap_KPIC.svg"})) << c.what;
    EXPECT_EQ(kit::ReadFile(dir + "/ap_KPIC.svg"), c.existing) << c.what;
  }
}

// The pictures are written on the threads that draw them: a picture that
// cannot be written, among many, is reported once, and the run leaves no
// file of its own (no document, no picture, no temporary).
TEST(SvgOption, APictureThatCannotBeWrittenAmongManyLeavesNoFileOfTheRun) {
  const std::string dir = kit::ScratchDir("svg-option-failed");
  std::vector<kit::AirportSpec> airports;
  for (int i = 0; i < 300; ++i) {
    kit::AirportSpec a = TestAirport();
    a.ident = fmt::format("K{}", i);
    airports.push_back(a);
  }
  kit::WriteFile(dir + "/ap.bgl", FileOf(airports));
  for (const char* failing : {"ap_K0.svg", "ap_K150.svg", "ap_K299.svg"}) {
    for (unsigned threads : {1u, 4u}) {
      const std::string target = dir + "/" + failing;
      SetOutputWriteHook([target](const std::string& name, size_t) { return name != target; });
      DecompileOptions options;
      options.inputName = dir + "/ap.bgl";
      options.outputName = dir + "/ap.xml";
      options.threads = threads;
      options.quiet = true;
      options.pictures = SvgPictures();
      CConsole console = CConsole::InMemory();
      const int code = DecompileFile(options, console);
      SetOutputWriteHook({});
      EXPECT_EQ(code, 1) << failing << " on " << threads;
      EXPECT_EQ(console.CapturedErr(), "Error: unable to write output file " + target + "\n")
          << failing << " on " << threads;
      EXPECT_EQ(FilesIn(dir), (std::set<std::string>{"ap.bgl"})) << failing << " on " << threads;
    }
  }
}

}  // namespace
}  // namespace morvane
