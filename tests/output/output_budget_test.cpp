// The bound on what a run writes: a file that repeats its data stops the

#include <fmt/format.h>
// run with one line, exit code 1 and no file in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "library/svg_pictures.h"
#include "output/console.h"
#include "output/output_budget.h"
#include "run/driver.h"

namespace morvane {
namespace {

using kit::Blob;

const std::string kBudgetLine =
    "Error: the output would exceed 256 times the size of the input: the file repeats its data\n";

TEST(OutputBudget, ChargesUpToTheLimitAndIsSpentForGoodPastIt) {
  COutputBudget::SetLimitForTests(3, 10);
  COutputBudget budget(100);  // 3 x 100 + 10
  COutputBudget::SetLimitForTests(0, 0);
  EXPECT_EQ(budget.Limit(), 310u);
  EXPECT_TRUE(budget.Charge(300));
  EXPECT_TRUE(budget.Charge(10));
  EXPECT_FALSE(budget.Spent());
  EXPECT_FALSE(budget.Charge(1));
  EXPECT_TRUE(budget.Spent());
  budget.Refund(200);
  EXPECT_FALSE(budget.Charge(1));
  EXPECT_FALSE(budget.Charge(0));

  COutputBudget usual(1000);
  EXPECT_EQ(usual.Limit(), 256u * 1000 + (64u << 20));
  EXPECT_FALSE(usual.Charge(~uint64_t{0}));
}

// Airports whose name-list entries all name one long name: each airport
// writes it again. With a model beside them, so that a model file's
// temporary is there to be removed too.
std::vector<uint8_t> SharedNameFile(size_t airports, const std::string& name) {
  std::vector<kit::NameListSpec> names;
  Blob records;
  for (size_t k = 0; k < airports; ++k) {
    kit::AirportSpec a;
    a.ident = "K" + std::string(1, char('A' + k / 26)) + std::string(1, char('A' + k % 26));
    names.push_back({a.ident});
    records.Append(kit::AirportRecord(a));
  }
  names[0].name = name;
  Blob list = kit::NameListRecord(names);
  // The identifier entries close the record, 20 bytes each; their name
  // index (a u16 at 6) is made that of the first.
  for (size_t k = 0; k < airports; ++k) list.Put16(list.size() - 20 * (airports - k) + 6, 0);
  Blob models;
  models.U32(0).U32(0).U32(0).U32(1).U32(24).U32(5).Str("model", false);
  return kit::BglFile()
      .Section(39, {{0, 1, list}})
      .Section(3, {{0, static_cast<uint32_t>(airports), records}})
      .Section(43, {{0, 1, models}})
      .Build();
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(OutputBudget, AFileThatRepeatsItsDataStopsTheRunAndLeavesNoFile) {
  const std::string name(4000, 'N');
  const std::vector<uint8_t> bytes = SharedNameFile(40, name);
  // The document repeats the name 40 times: some 160 KB from under 10 KB.
  ASSERT_LT(bytes.size(), 10000u);
  const std::string dir = kit::ScratchDir("output-budget");
  kit::WriteFile(dir + "/in.bgl", bytes);

  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    DecompileOptions options;
    options.inputName = dir + "/in.bgl";
    options.outputName = dir + "/in.xml";
    options.threads = threads;
    options.quiet = true;
    options.pictures = SvgPictures();

    COutputBudget::SetLimitForTests(8, 0);
    CConsole stopped = CConsole::InMemory();
    int code = DecompileFile(options, stopped);
    COutputBudget::SetLimitForTests(0, 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(stopped.CapturedErr(), kBudgetLine);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"in.bgl"});

    // Under the usual limit the same file is written whole.
    CConsole written = CConsole::InMemory();
    EXPECT_EQ(DecompileFile(options, written), 0);
    EXPECT_EQ(written.CapturedErr(), "");
    EXPECT_EQ(Count(kit::ReadFile(dir + "/in.xml"), "  name=\"" + name + "\"\r\n"), 40u);
    EXPECT_EQ(kit::ReadFile(dir + "/in_00.mdl"), "model");
    for (const std::string& entry : Entries(dir)) std::filesystem::remove(dir + "/" + entry);
    kit::WriteFile(dir + "/in.bgl", bytes);
  }
}

// A document kept in memory and one that is only followed (no file at all)
// are bounded the same way.
TEST(OutputBudget, BoundsTheDocumentInMemoryAndWrittenNowhere) {
  const std::vector<uint8_t> bytes = SharedNameFile(40, std::string(4000, 'N'));
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory);
    DecompileOptions options;
    options.inputName = "in.bgl";
    options.outputName = "in.xml";
    options.inMemory = inMemory;
    options.noFiles = !inMemory;
    options.quiet = true;
    size_t followed = 0;
    options.documentTap = [&](std::string_view piece) { followed += piece.size(); };
    COutputBudget::SetLimitForTests(8, 0);
    CXmlOutput out;
    CConsole console = CConsole::InMemory();
    int code = DecompileBuffer(bytes, options, out, console);
    COutputBudget::SetLimitForTests(0, 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.CapturedErr(), kBudgetLine);
    EXPECT_LE(followed, 8 * bytes.size());
    EXPECT_LE(out.Document().size(), 8 * bytes.size());
  }
}

// Pieces formatted ahead on other threads charge the budget as they are
// formatted and are charged once only when written into the document: a
// document that fits is written whole on four threads, the same as on one,
// and one that does not stops the run there too.
TEST(OutputBudget, PiecesOnOtherThreadsAreChargedOnce) {
  const std::string name(2000, 'P');
  std::vector<kit::NameListSpec> names;
  std::vector<kit::Subsection> subsections;
  for (size_t k = 0; k < 100; ++k) {
    kit::AirportSpec a;
    a.ident = fmt::format("P{}{}", char('A' + k / 26), char('A' + k % 26));
    names.push_back({a.ident});
    if (k % 5 == 0) subsections.push_back({0, 0, Blob()});
    subsections.back().data.Append(kit::AirportRecord(a));
    ++subsections.back().count;
  }
  names[0].name = name;
  Blob list = kit::NameListRecord(names);
  for (size_t k = 0; k < names.size(); ++k) list.Put16(list.size() - 20 * (100 - k) + 6, 0);
  const std::vector<uint8_t> bytes =
      kit::BglFile().Section(39, {{0, 1, list}}).Section(3, subsections).Build();

  auto run = [&](unsigned threads, std::string& document) {
    DecompileOptions options;
    options.inputName = "in.bgl";
    options.outputName = "in.xml";
    options.timeStamp = "Mon Jan  1 10:00:00 2024";
    options.inMemory = true;
    options.quiet = true;
    options.threads = threads;
    options.pieceBytes = 1;  // a piece for every subsection
    CXmlOutput out;
    CConsole console = CConsole::InMemory();
    int code = DecompileBuffer(bytes, options, out, console);
    document = out.TakeDocument();
    return std::make_pair(code, console.CapturedErr());
  };
  std::string whole;
  ASSERT_EQ(run(1, whole), std::make_pair(0, std::string()));
  ASSERT_EQ(Count(whole, "  name=\"" + name + "\"\r\n"), 100u);

  // Room for the document and half as much again: pieces charged twice
  // would pass it.
  COutputBudget::SetLimitForTests(0, whole.size() + whole.size() / 2);
  std::string fits;
  auto fitted = run(4, fits);
  std::string cut;
  COutputBudget::SetLimitForTests(0, whole.size() / 2);
  auto stopped = run(4, cut);
  COutputBudget::SetLimitForTests(0, 0);
  EXPECT_EQ(fitted, std::make_pair(0, std::string()));
  EXPECT_EQ(fits, whole);
  EXPECT_EQ(stopped, std::make_pair(1, kBudgetLine));
  EXPECT_LE(cut.size(), whole.size() / 2);
}

}  // namespace
}  // namespace morvane
