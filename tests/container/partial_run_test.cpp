// Runs asked for part of a file: some airports (--airport) or some kinds of
// top-level elements (--only). What is written is the same, element by
// element, as in the full document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/write_filter.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "kit/sample.h"
#include "kit/taxiway_kit.h"
#include "output/console.h"
#include "output/xml_output.h"
#include "run/driver.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// The top-level elements of a document, each from its start tag to the
// next one (the blank lines after it included).
std::vector<std::string> Elements(const std::string& document) {
  const std::string open = "xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\r\n\r\n";
  const std::string close = "\r\n</FSData>\r\n";
  size_t begin = document.find(open);
  size_t end = document.rfind(close);
  if (begin == std::string::npos || end == std::string::npos) return {};
  begin += open.size();
  // An element starts at a line that begins with a start tag.
  std::vector<std::string> elements;
  size_t start = begin;
  for (size_t at = begin; at < end;) {
    size_t next = document.find("\r\n", at);
    next = next == std::string::npos || next > end ? end : next + 2;
    if (next < end && document[next] == '<' && document[next + 1] != '/') {
      elements.push_back(document.substr(start, next - start));
      start = next;
    }
    at = next;
  }
  if (start < end) elements.push_back(document.substr(start, end - start));
  return elements;
}

std::string Tag(const std::string& element) {
  size_t end = element.find_first_of(" >\r");
  return element.substr(1, end - 1);
}

// The --only kind of an element, by its tag.
std::string KindOf(const std::string& element) {
  const std::string tag = Tag(element);
  if (tag == "Airport") return "airports";
  if (tag == "Vor" || tag == "Ndb" || tag == "Marker") return "navaids";
  if (tag == "Waypoint") return "waypoints";
  if (tag == "SceneryObject") return "objects";
  if (tag == "ModelData") return "models";
  if (tag == "Boundary" || tag == "Geopol") return "boundaries";
  if (tag == "ExclusionRectangle") return "exclusions";
  return "?" + tag;
}

std::vector<std::string> OfKinds(const std::vector<std::string>& elements,
                                 const std::vector<std::string>& kinds) {
  std::vector<std::string> kept;
  for (const std::string& e : elements) {
    for (const std::string& k : kinds) {
      if (KindOf(e) == k) kept.push_back(e);
    }
  }
  return kept;
}

std::vector<std::string> AirportsOf(const std::vector<std::string>& elements,
                                    const std::string& ident) {
  std::vector<std::string> kept;
  for (const std::string& e : elements) {
    if (e.starts_with("<Airport ident=\"" + ident + "\"\r\n")) kept.push_back(e);
  }
  return kept;
}

// Twelve airports A000 to A011, each with a runway that names its ILS, and
// with an NDB and a waypoint of its own in the NDB and waypoint sections;
// a stand-alone VOR, NDB and waypoint besides.
std::vector<uint8_t> ManyAirports(const std::vector<std::string>& extraIdents = {}) {
  std::vector<kit::AirportSpec> airports;
  Blob ils, ndbs, waypoints;
  std::vector<std::string> idents;
  for (int i = 0; i < 12; ++i)
    idents.push_back("A0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  idents.insert(idents.end(), extraIdents.begin(), extraIdents.end());
  for (size_t i = 0; i < idents.size(); ++i) {
    const std::string n = std::to_string(i);
    const double lat = 40.0 + static_cast<double>(i);
    kit::RunwaySpec runway;
    runway.primaryIls = "I" + n;
    runway.rawLat = kit::RawLat(lat);
    kit::AirportSpec airport;
    airport.ident = idents[i];
    airport.rawLat = kit::RawLat(lat);
    airport.subrecords = kit::RunwayRecord(runway);
    airports.push_back(airport);
    kit::StationSpec station;
    station.type = 4;
    station.ident = "I" + n;
    station.airport = idents[i];
    station.rawLat = kit::RawLat(lat);
    ils.Append(kit::StationRecord(station));
    kit::NdbSpec ndb;
    ndb.ident = "N" + n;
    ndb.airport = idents[i];
    ndbs.Append(kit::NdbRecord(ndb));
    kit::WaypointSpec waypoint;
    waypoint.ident = "W" + n;
    waypoint.airport = idents[i];
    waypoints.Append(kit::WaypointRecord(waypoint));
  }
  const uint32_t count = static_cast<uint32_t>(idents.size());
  BglFile file;
  kit::AddAirports(file, airports);
  return file.Section(19, {{0, count, ils}, {0, 1, kit::StationRecord({})}})
      .Section(23, {{0, count, ndbs}, {0, 1, kit::NdbRecord({})}})
      .Section(34, {{0, count, waypoints}, {0, 1, kit::WaypointRecord({})}})
      .Build();
}

class PartialRun : public ::testing::Test {
 protected:
  // Writes the input into a fresh folder and runs the program on it with
  // the options; the document is read from `out.xml`.
  kit::KitRun Run(const std::vector<uint8_t>& input, std::vector<std::string> options) {
    dir_ = kit::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    kit::WriteFile(dir_ + "/in.bgl", input);
    options.insert(options.begin(), "-q");
    options.push_back("in.bgl");
    options.push_back("out.xml");
    kit::KitRun run = kit::RunProgram(options, dir_);
    run.document = kit::ReadFile(dir_ + "/out.xml");
    return run;
  }
  bool Exists(const std::string& name) const { return kit::FileExists(dir_ + "/" + name); }

  std::string dir_;
};

TEST_F(PartialRun, OneAirportOutOfManyIsItsElementOfTheFullDocument) {
  const std::vector<uint8_t> input = ManyAirports();
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  ASSERT_EQ(AirportsOf(full, "A007").size(), 1u);
  for (const char* threads : {"-j1", "-j4"}) {
    kit::KitRun run = Run(input, {threads, "--airport", "A007"});
    SCOPED_TRACE(threads);
    // Nothing else is written, and nothing that the other airports took is
    // counted as left over.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> one = Elements(run.document);
    EXPECT_EQ(one, AirportsOf(full, "A007"));
    // It holds what it took from the other sections.
    ASSERT_EQ(one.size(), 1u);
    for (const char* taken :
         {"<Ils", "ident=\"I7\"", "<Ndb", "ident=\"N7\"", "<Waypoint", "waypointIdent=\"W7\""}) {
      EXPECT_NE(one[0].find(taken), std::string::npos) << taken;
    }
  }
}

TEST_F(PartialRun, SampleAirportsKeepTheirSignsServicesAndStations) {
  const std::vector<uint8_t> input = kit::BuildSample();
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  for (const char* ident : {"KMVN", "KMV2"}) {
    SCOPED_TRACE(ident);
    ASSERT_EQ(AirportsOf(full, ident).size(), 1u);
    kit::KitRun run = Run(input, {"--airport", ident});
    EXPECT_EQ(Elements(run.document), AirportsOf(full, ident));
    // The sample's model files go only with the models.
    EXPECT_FALSE(Exists("out_00.mdl"));
  }
  kit::KitRun run = Run(input, {"--airport=KMV2,KMVN"});
  EXPECT_EQ(Elements(run.document), OfKinds(full, {"airports"}));
}

TEST_F(PartialRun, IdentifiersInAnyCaseAndTwoAirportsOfOne) {
  const std::vector<uint8_t> input = ManyAirports({"A003"});
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  ASSERT_EQ(AirportsOf(full, "A003").size(), 2u);
  for (const char* asked : {"A003", "a003"}) {
    kit::KitRun run = Run(input, {"--airport", asked, "--airport", "a005"});
    SCOPED_TRACE(asked);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> expected = AirportsOf(full, "A003");
    expected.insert(expected.begin() + 1, AirportsOf(full, "A005")[0]);
    EXPECT_EQ(Elements(run.document), expected);
  }
}

TEST_F(PartialRun, MissingAirports) {
  const std::vector<uint8_t> input = ManyAirports();
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  kit::KitRun some = Run(input, {"--airport", "A001,ZZZZ"});
  EXPECT_EQ(some.exitCode, 2);
  EXPECT_EQ(some.out, "Warning: airport ZZZZ is not in this file\n");
  EXPECT_EQ(Elements(some.document), AirportsOf(full, "A001"));

  // With none of them there is nothing to edit: no document.
  kit::KitRun none = Run(input, {"--airport", "ZZZZ", "--airport", "YYYY"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out,
            "Warning: airport ZZZZ is not in this file\n"
            "Warning: airport YYYY is not in this file\n");
  EXPECT_FALSE(Exists("out.xml"));
}

TEST_F(PartialRun, OnlySomeKinds) {
  const std::vector<uint8_t> input = kit::BuildSample();
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  const std::vector<std::vector<std::string>> cases = {
      {"airports"}, {"navaids"},    {"waypoints"},  {"objects"},
      {"models"},   {"boundaries"}, {"exclusions"}, {"navaids", "objects", "exclusions"},
  };
  for (const std::vector<std::string>& kinds : cases) {
    std::string list;
    for (const std::string& k : kinds) list += (list.empty() ? "" : ",") + k;
    SCOPED_TRACE(list);
    std::vector<std::string> expected = OfKinds(full, kinds);
    ASSERT_FALSE(expected.empty());
    kit::KitRun run = Run(input, {"--only", list});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The document keeps the full document's order.
    std::vector<std::string> elements = Elements(run.document);
    std::vector<std::string> inOrder;
    for (const std::string& e : full) {
      for (const std::string& k : kinds) {
        if (KindOf(e) == k) inOrder.push_back(e);
      }
    }
    EXPECT_EQ(elements, inOrder);
    const bool models = kinds[0] == "models";
    EXPECT_EQ(Exists("out_00.mdl"), models);
  }
}

TEST_F(PartialRun, OnlyPrintsTheLinesOfWhatItWrites) {
  const std::vector<uint8_t> input = kit::BuildSample();
  dir_ = kit::ScratchDir("partial-lines");
  kit::WriteFile(dir_ + "/in.bgl", input);
  kit::KitRun run = kit::RunProgram({"--only", "waypoints", "in.bgl", "out.xml"}, dir_);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "Program Morvane  version 2006-12-30\n"
            "Analyzing file in.bgl\n"
            "File contains waypoint data\n"
            "Disassembling waypoint section ...\n");
}

TEST_F(PartialRun, AnAirportOnlyWithOtherKinds) {
  const std::vector<uint8_t> input = kit::BuildSample();
  const std::vector<std::string> full = Elements(Run(input, {}).document);
  kit::KitRun run = Run(input, {"--only", "waypoints", "--airport", "KMV2"});
  std::vector<std::string> expected = AirportsOf(full, "KMV2");
  const std::vector<std::string> waypoints = OfKinds(full, {"waypoints"});
  expected.insert(expected.end(), waypoints.begin(), waypoints.end());
  EXPECT_EQ(Elements(run.document), expected);
}

// An airport that is not written still takes what it takes in a full
// run. P001 comes first: its taxiway points surround the sign group that
// Q002's surround too, and it takes the only ILS station, so that the list
// is empty when Q002's runway names one that is not there (no line then).
// A second sign group lies outside both and is counted as left over.
TEST_F(PartialRun, AirportsNotWrittenTakeWhatTheyTakeInAFullRun) {
  auto airport = [](const std::string& ident, const std::string& ils) {
    kit::RunwaySpec runway;
    runway.primaryIls = ils;
    runway.rawLat = kit::RawLat(10.0);
    runway.rawLon = kit::RawLon(10.0);
    kit::AirportSpec a;
    a.ident = ident;
    a.rawLat = kit::RawLat(10.0);
    a.rawLon = kit::RawLon(10.0);
    a.subrecords =
        Blob()
            .Append(kit::RunwayRecord(runway))
            .Append(kit::TaxiwayList(
                0x1A, 2,
                Blob()
                    .Append(kit::TaxiwayPoint(1, 0, kit::RawLat(10.5), kit::RawLon(9.5)))
                    .Append(kit::TaxiwayPoint(1, 0, kit::RawLat(9.5), kit::RawLon(10.5)))));
    return a;
  };
  kit::StationSpec station;
  station.type = 4;
  station.ident = "IP";
  station.airport = "P001";
  station.rawLat = kit::RawLat(10.0);
  kit::SignSpec sign;
  BglFile file;
  kit::AddAirports(file, {airport("P001", "IP"), airport("Q002", "IQ")});
  const std::vector<uint8_t> input =
      file.Section(19, {{0, 1, kit::StationRecord(station)}})
          .Section(37,
                   {{0, 2,
                     Blob()
                         .Append(kit::SignGroup(kit::RawLat(10.0), kit::RawLon(10.0), {sign}, 0))
                         .Append(kit::SignGroup(kit::RawLat(50.0), kit::RawLon(50.0), {sign}, 0))}})
          .Build();
  const std::string leftOver =
      "Warning: 1 taxiway sign groups not written: no decompiled airport's taxiway points "
      "surround them\n";
  kit::KitRun all = Run(input, {});
  EXPECT_EQ(all.out, leftOver);
  const std::vector<std::string> full = Elements(all.document);
  ASSERT_EQ(AirportsOf(full, "P001").size(), 1u);
  ASSERT_EQ(AirportsOf(full, "Q002").size(), 1u);
  EXPECT_NE(AirportsOf(full, "P001")[0].find("<TaxiwaySign"), std::string::npos);
  EXPECT_EQ(AirportsOf(full, "Q002")[0].find("<TaxiwaySign"), std::string::npos);
  for (const char* ident : {"Q002", "P001"}) {
    for (const char* threads : {"-j1", "-j4"}) {
      SCOPED_TRACE(std::string(ident) + " " + threads);
      kit::KitRun run = Run(input, {threads, "--airport", ident});
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_EQ(run.out, leftOver);
      EXPECT_EQ(Elements(run.document), AirportsOf(full, ident));
    }
  }
}

// An airport that is not written ends the walk of its subsection where it
// ends it in a full run: X999 has no names, so Q002 behind it is not
// written at all, and the next subsection is walked on. The record of
// another kind behind R003 ends that subsection's walk with a line, which
// is printed whichever airport is asked for, after the airports' lines.
TEST_F(PartialRun, AirportsNotWrittenEndTheirSubsectionAsInAFullRun) {
  auto airport = [](const std::string& ident, const std::string& ils) {
    kit::RunwaySpec runway;
    runway.primaryIls = ils;
    kit::AirportSpec a;
    a.ident = ident;
    a.subrecords = kit::RunwayRecord(runway);
    return kit::AirportRecord(a);
  };
  BglFile file;
  file.Section(39, {{0, 1, kit::NameListRecord({{"P001"}, {"Q002"}, {"R003"}})}});
  file.Section(
      3,
      {{0, 3, Blob().Append({airport("P001", "IP"), airport("X999", ""), airport("Q002", "IQ")})},
       {0, 2, Blob().Append(airport("R003", "IR")).Append(kit::Record(0x05, Blob()))}});
  const std::vector<uint8_t> input = file.Build();
  kit::KitRun all = Run(input, {"-j1"});
  EXPECT_EQ(all.out,
            "Error: airport record without namelist cannot be disassembled\n"
            "Error: unexpected ID for airport record\n");
  const std::vector<std::string> full = Elements(all.document);
  ASSERT_EQ(full.size(), 2u);
  ASSERT_EQ(AirportsOf(full, "P001").size(), 1u);
  ASSERT_EQ(AirportsOf(full, "R003").size(), 1u);
  // The ILS stations named are not in the file: the list is empty, so no
  // runway says so.
  const struct {
    const char* asked;
    int exitCode;
    const char* out;
  } cases[] = {
      {"P001", 2, "Error: unexpected ID for airport record\n"},
      {"R003", 2, "Error: unexpected ID for airport record\n"},
      {"Q002", 1,
       "Error: unexpected ID for airport record\n"
       "Warning: airport Q002 is not in this file\n"},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"-j1", "-j4"}) {
      SCOPED_TRACE(std::string(c.asked) + " " + threads);
      kit::KitRun run = Run(input, {threads, "--airport", c.asked});
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(run.out, c.out);
      if (c.exitCode == 1) {
        EXPECT_FALSE(Exists("out.xml"));
      } else {
        EXPECT_EQ(Elements(run.document), AirportsOf(full, c.asked));
      }
    }
  }
}

// Airports in subsections of their own, formatted in pieces of one
// subsection each on four threads: the airports asked for come out as in
// the full document on one thread, and are found from any piece.
TEST(PartialRunInPieces, AirportsFromPiecesOnOtherThreads) {
  std::vector<kit::AirportSpec> airports;
  std::vector<kit::NameListSpec> names;
  std::vector<kit::Subsection> subsections;
  for (int i = 0; i < 8; ++i) {
    kit::AirportSpec airport;
    airport.ident = "P" + std::to_string(i);
    airport.rawLat = kit::RawLat(30.0 + i);
    names.push_back({airport.ident});
    subsections.push_back({0, 1, kit::AirportRecord(airport)});
  }
  const std::vector<uint8_t> input =
      BglFile().Section(39, {{0, 1, kit::NameListRecord(names)}}).Section(3, subsections).Build();
  auto decompile = [&](unsigned threads, std::vector<std::string> idents, int& code) {
    DecompileOptions options;
    options.inputName = "in.bgl";
    options.outputName = "in.xml";
    options.timeStamp = "Tue Dec 22 10:00:00 2026";
    options.inMemory = true;
    options.quiet = true;
    options.threads = threads;
    options.pieceBytes = 1;
    options.airports = std::move(idents);
    CXmlOutput out;
    CConsole console = CConsole::InMemory();
    code = DecompileBuffer(input, options, out, console);
    return Elements(out.Document());
  };
  int code = 0;
  const std::vector<std::string> full = decompile(1, {}, code);
  ASSERT_EQ(full.size(), 8u);
  const std::vector<std::string> some = decompile(4, {"p6", "P1", "P3"}, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(some, (std::vector<std::string>{full[1], full[3], full[6]}));
  decompile(4, {"P9"}, code);
  EXPECT_EQ(code, 1);
}

TEST(PartialLibraryRun, OnlyTheFilesThatHoldTheAirports) {
  const std::string dir = kit::ScratchDir("partial-library");
  kit::WriteFile(dir + "/sample.bgl", kit::BuildSample());
  kit::WriteFile(dir + "/many.bgl", ManyAirports());
  kit::WriteFile(dir + "/other.bgl", ManyAirports());
  // Both of the many; the sample only for a missing one.
  kit::KitRun run =
      kit::RunProgram({"-q", "--airport", "A002,QQQQ", "many.bgl", "sample.bgl", "other.bgl"}, dir);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out,
            "3 scenery files: 2 clean, 0 with problems, 0 not decompiled, 0 not of this kind, 1 "
            "without the airports asked for\n"
            "Airport A002 is in many.bgl\n"
            "Airport A002 is in other.bgl\n"
            "Warning: airport QQQQ is in none of these files\n");
  EXPECT_TRUE(kit::FileExists(dir + "/many.xml"));
  EXPECT_TRUE(kit::FileExists(dir + "/other.xml"));
  EXPECT_FALSE(kit::FileExists(dir + "/sample.xml"));
  std::vector<std::string> written = Elements(kit::ReadFile(dir + "/many.xml"));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(written[0].starts_with("<Airport ident=\"A002\""));
}

}  // namespace
}  // namespace morvane
