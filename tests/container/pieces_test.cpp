// Sections written in pieces on several threads: airports in different

#include <fmt/format.h>
// subsections that compete for the same list entries still get them in the
// order of the file. (Every in-process run of the test kit is also made in
// pieces and compared with the run in order; in these files a later piece
// finds only what the pieces before it left, so that its takes must come
// from the plan made in file order.)
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "container/bgl_section.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "output/console.h"
#include "run/driver.h"

namespace morvane {
namespace {

using kit::Blob;

const uint32_t kLat = kit::RawLat(45.0);
const uint32_t kLon = kit::RawLon(0.0);

// A taxiway points record (0x1A) with the given raw positions.
Blob TaxiwayPoints(const std::vector<std::pair<uint32_t, uint32_t>>& latLon) {
  Blob body;
  body.U16(static_cast<uint32_t>(latLon.size()));
  for (const auto& [lat, lon] : latLon) body.U8(1).U8(0).Zeros(2).U32(lon).U32(lat);
  return kit::Record(0x1A, body);
}

kit::StationSpec Ils(const std::string& ident, const std::string& airport) {
  kit::StationSpec s;
  s.type = 4;
  s.ident = ident;
  s.airport = airport;
  return s;
}

// An airport whose runway names `ils`, with taxiway points around N45 E000
// when `points` is set.
Blob Airport(const std::string& ident, const std::string& ils, bool points = false) {
  kit::RunwaySpec runway;
  runway.primaryIls = ils;
  kit::AirportSpec a;
  a.ident = ident;
  a.rawLat = kLat;
  a.rawLon = kLon;
  a.subrecords.Append(kit::RunwayRecord(runway));
  if (points) {
    a.subrecords.Append(TaxiwayPoints(
        {{kit::RawLat(44.99), kit::RawLon(-0.01)}, {kit::RawLat(45.01), kit::RawLon(0.01)}}));
  }
  return kit::AirportRecord(a);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Airports in different subsections that compete for names, ILS stations
// and a sign group.
std::vector<uint8_t> CompetingAirports() {
  kit::SignSpec sign;
  kit::BglFile file;
  // 4 sections and 9 subsections: the objects' data comes first.
  file.Section(37, {{0, 1, kit::SignGroup(kLat, kLon, {sign}, kit::FirstDataOffset(4, 9))}});
  file.Section(39, {{0, 4,
                     kit::NameListRecord({{"KAAA", "R", "C", "S", "T", "First"},
                                          {"KAAA", "R", "C", "S", "T", "Second"},
                                          {"KBBB"},
                                          {"KDDD"}})}});
  Blob stations;
  stations.Append(kit::StationRecord(Ils("IAAA", "KAAA")));
  stations.Append(kit::StationRecord(Ils("IBBB", "KBBB")));
  file.Section(19, {{0, 2, stations}});
  // One airport per subsection, so that each is a piece of its own.
  file.Section(3, {{0, 1, Airport("KAAA", "IAAA", true)},
                   {0, 1, Airport("KAAA", "IAAA", true)},
                   {0, 1, Airport("KBBB", "IBBB")},
                   {0, 1, Airport("KDDD", "IDDD")},
                   {0, 1, Airport("KEEE", "")},
                   {0, 1, Airport("KDDD", "")}});
  return file.Build();
}

TEST(Pieces, AirportsInDifferentSubsectionsTakeListEntriesInFileOrder) {
  kit::KitRun r = kit::Decompile(CompetingAirports());
  ASSERT_EQ(kit::XmlProblem(r.document), "");
  const std::string body = r.Body();

  // The two KAAA airports take the two names of KAAA in order; the ILS and
  // the sign group go to the first, whose taxiway points hold the group.
  size_t first = body.find("<Airport ident=\"KAAA\"");
  size_t second = body.find("<Airport ident=\"KAAA\"", first + 1);
  size_t third = body.find("<Airport ident=\"KBBB\"");
  ASSERT_NE(second, std::string::npos) << body;
  EXPECT_LT(body.find("name=\"First\""), second);
  EXPECT_GT(body.find("name=\"Second\""), second);
  EXPECT_LT(body.find("ident=\"IAAA\""), second);
  EXPECT_EQ(Count(body, "<Ils "), 2u);
  EXPECT_EQ(Count(body, "<TaxiwaySign"), 1u);
  EXPECT_LT(body.find("<TaxiwaySign"), second);
  EXPECT_GT(body.find("ident=\"IBBB\""), third);

  // The second KAAA finds its ILS taken while the list still holds IBBB;
  // KDDD names one when the list is empty, which is no message. KEEE has
  // no name, which ends its subsection, and the second KDDD finds the
  // name list's only KDDD taken.
  EXPECT_EQ(r.out.find("not found"), r.out.rfind("not found")) << r.out;
  EXPECT_NE(r.out.find("ILS IAAA of airport KAAA not found\n"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "Error: airport record without namelist cannot be disassembled\n"), 2u)
      << r.out;
  EXPECT_EQ(Count(body, "<Airport "), 4u);
}

// The plan goes through each airport for its takes alone, passing over the
// sub-records that take nothing; it must stop where writing the airport
// stops. The first KAAA's walk ends at a taxiway point record too short for
// its frame, behind its good points and before its runway: neither its ILS
// nor the sign group inside its points is taken, and the second KAAA, in
// the next subsection, takes both.
TEST(Pieces, AnAirportWhoseWalkEndsEarlyLeavesItsTakesToTheNext) {
  kit::RunwaySpec runway;
  runway.primaryIls = "IAAA";
  const Blob points = TaxiwayPoints(
      {{kit::RawLat(44.99), kit::RawLon(-0.01)}, {kit::RawLat(45.01), kit::RawLon(0.01)}});
  kit::AirportSpec cut;
  cut.ident = "KAAA";
  cut.rawLat = kLat;
  cut.rawLon = kLon;
  cut.subrecords.Append(points);
  cut.subrecords.Append(kit::Record(0x1A, Blob()));
  cut.subrecords.Append(kit::RunwayRecord(runway));
  kit::AirportSpec whole = cut;
  whole.subrecords = Blob();
  whole.subrecords.Append(kit::RunwayRecord(runway));
  whole.subrecords.Append(points);

  kit::BglFile file;
  file.Section(37,
               {{0, 1, kit::SignGroup(kLat, kLon, {kit::SignSpec{}}, kit::FirstDataOffset(4, 5))}});
  file.Section(39, {{0, 2,
                     kit::NameListRecord({{"KAAA", "R", "C", "S", "T", "First"},
                                          {"KAAA", "R", "C", "S", "T", "Second"}})}});
  file.Section(19, {{0, 1, kit::StationRecord(Ils("IAAA", "KAAA"))}});
  file.Section(3, {{0, 1, kit::AirportRecord(cut)}, {0, 1, kit::AirportRecord(whole)}});
  kit::KitRun r = kit::Decompile(file.Build());
  ASSERT_EQ(kit::XmlProblem(r.document), "");
  const std::string body = r.Body();

  const size_t second = body.find("name=\"Second\"");
  ASSERT_NE(second, std::string::npos) << body;
  EXPECT_EQ(Count(body, "<Runway "), 1u);
  EXPECT_GT(body.find("<Runway "), second);
  EXPECT_GT(body.find("ident=\"IAAA\""), second);
  EXPECT_EQ(Count(body, "<TaxiwayPoint "), 4u);
  EXPECT_EQ(Count(body, "<TaxiwaySign"), 1u);
  EXPECT_GT(body.find("<TaxiwaySign"), second);
  EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "has an invalid size of 6 bytes"), 1u) << r.out;
}

// Memory runs out in the first piece formatted ahead: the run is made once
// more on one thread, and prints each of its lines once.
TEST(Pieces, ARunThatRunsOutOfMemoryOnSeveralThreadsIsMadeAgainOnOne) {
  const std::string dir = kit::ScratchDir("pieces-retry");
  kit::WriteFile(dir + "/in.bgl", CompetingAirports());
  DecompileOptions options;
  options.inputName = dir + "/in.bgl";
  options.timeStamp = "Tue Dec 22 10:00:00 2026";
  options.pieceBytes = 1;
  std::atomic<int> calls{0};
  SetPieceMemoryHook([&](size_t) { return calls++ != 0; });
  options.outputName = dir + "/retried.xml";
  options.threads = 4;
  CConsole retried = CConsole::InMemory();
  const int retriedExit = DecompileFile(options, retried);
  SetPieceMemoryHook({});
  EXPECT_GE(calls.load(), 1);

  options.outputName = dir + "/once.xml";
  options.threads = 1;
  CConsole once = CConsole::InMemory();
  EXPECT_EQ(DecompileFile(options, once), 2);
  EXPECT_EQ(retriedExit, 2);
  EXPECT_EQ(Count(retried.CapturedOut(), "Analyzing file "), 1u) << retried.CapturedOut();
  EXPECT_EQ(Count(retried.CapturedOut(), "ILS IAAA of airport KAAA not found\n"), 1u);
  EXPECT_EQ(retried.CapturedOut(), once.CapturedOut());
  EXPECT_EQ(retried.CapturedErr(), "");
  EXPECT_EQ(retried.ProblemCount(), once.ProblemCount());
  EXPECT_EQ(retried.FirstProblem(), once.FirstProblem());
  const std::string document = kit::ReadFile(dir + "/retried.xml");
  EXPECT_EQ(Count(document, "<Airport "), 4u);
  EXPECT_EQ(document, kit::ReadFile(dir + "/once.xml"));
  // No temporary of the first try is left.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 3u);
}

// The same where the caller has been shown part of the document (as
// standard output would have been given it): that cannot be taken back, so
// the run gives up.
TEST(Pieces, ARunWhoseDocumentHasBeenHandedOnIsNotMadeAgain) {
  const std::string dir = kit::ScratchDir("pieces-no-retry");
  // 100 airports of a name of 20 KB each, one per subsection: the document
  // reaches its second block of 1 MB half way.
  std::vector<kit::NameListSpec> names;
  std::vector<kit::Subsection> airports;
  for (int i = 0; i < 100; ++i) {
    kit::NameListSpec name;
    name.ident = fmt::format("K{}", 100 + i);
    name.name = std::string(20000, 'n');
    names.push_back(name);
    kit::AirportSpec airport;
    airport.ident = name.ident;
    airports.push_back({0, 1, kit::AirportRecord(airport)});
  }
  kit::BglFile file;
  file.Section(39, {{0, 100, kit::NameListRecord(names)}});
  file.Section(3, airports);
  kit::WriteFile(dir + "/in.bgl", file.Build());
  DecompileOptions options;
  options.inputName = dir + "/in.bgl";
  options.outputName = dir + "/in.xml";
  options.pieceBytes = 1;
  options.threads = 4;
  std::atomic<bool> shown{false};
  options.documentTap = [&](std::string_view) { shown = true; };
  SetPieceMemoryHook([&](size_t) { return !shown.load(); });
  CConsole console = CConsole::InMemory();
  const int exitCode = DecompileFile(options, console);
  SetPieceMemoryHook({});
  EXPECT_TRUE(shown.load());
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(console.CapturedErr(), "Error: insufficient memory for the output\n");
  EXPECT_EQ(Count(console.CapturedOut(), "Analyzing file "), 1u);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace morvane
