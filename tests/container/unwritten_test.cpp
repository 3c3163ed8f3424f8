// Records whose place is inside an airport that the file does not hold are
// not written, but counted at the end of the run, one line per kind.
#include <gtest/gtest.h>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// Each constant is the tail of a warning line: a case puts "Warning: ", the count and a space in
// front. The whole text is compared for equality, so the wording and the closing newline must
// match the console output exactly.
const std::string kIls = "ILS stations not written: no decompiled runway names them\n";
const std::string kNdbs = "NDBs not written: they belong to no decompiled airport\n";
const std::string kWaypoints = "waypoints not written: they belong to no decompiled airport\n";
const std::string kSigns =
    "taxiway sign groups not written: no decompiled airport's taxiway points surround them\n";
const std::string kSummaries =
    "airport summaries not written: they belong to no decompiled airport\n";

// Type 4 is what sets this station apart from the one Vor() makes; both go through the same record
// builder and can share section 19.
Blob Ils(const std::string& ident, const std::string& airport) {
  kit::StationSpec ils;
  ils.type = 4;
  ils.ident = ident;
  ils.airport = airport;
  return kit::StationRecord(ils);
}

// A station with every field at its default. The cases mix it in to show that it never adds to the
// ILS count: IMVN, a VOR and IXYZ in a file without airports give 2, not 3.
Blob Vor() { return kit::StationRecord({}); }

// An empty `airport` makes an NDB that belongs to no airport, which is not counted. With N1 of
// KMVN, N2 of KXYZ and N3 of none, the count is 1 when KMVN is in the file and 2 when no airport
// is.
Blob Ndb(const std::string& ident, const std::string& airport) {
  kit::NdbSpec ndb;
  ndb.ident = ident;
  ndb.airport = airport;
  return kit::NdbRecord(ndb);
}

// As with the NDBs, an empty `airport` keeps the waypoint out of the count.
Blob Waypoint(const std::string& ident, const std::string& airport) {
  kit::WaypointSpec waypoint;
  waypoint.ident = ident;
  waypoint.airport = airport;
  return kit::WaypointRecord(waypoint);
}

// One group with a single sign at N10 E010. No airport in these tests has taxiway points, so
// nothing can surround it.
Blob SignGroup() {
  kit::SignSpec sign;
  return kit::SignGroup(kit::RawLat(10.0), kit::RawLon(10.0), {sign}, 0);
}

// KMVN with one runway that names IMVN on its primary end.
kit::AirportSpec Kmvn() {
  kit::RunwaySpec runway;
  runway.primaryIls = "IMVN";
  // The identifier is not set here but comes from the default of AirportSpec; the records below
  // that name KMVN depend on it.
  kit::AirportSpec airport;
  airport.subrecords = kit::RunwayRecord(runway);
  return airport;
}

// One input file and all that the run may say about it; `what` only labels a failure.
struct Case {
  const char* what;
  std::vector<uint8_t> bytes;
  std::string messages;  // the console lines other than progress lines
};

// Each case builds a whole file, runs it and compares every message. In the first, IMVN is taken
// by the runway, IOTH belongs to KMVN but no runway names it, and the airport of IXYZ is absent,
// which gives 2.
TEST(Unwritten, CountedOncePerKindAfterTheLastSection) {
  // Returns a fresh file on each call, so that the sections one case chains on do not reach the
  // next.
  auto withAirport = [] {
    BglFile file;
    kit::AddAirports(file, {Kmvn()});
    return file;
  };
  // An airport given no runway here, so no ILS is named. Its case adds the sections from 44 down
  // to 19, while the warnings are expected from ILS to summaries: their order does not follow the
  // order of adding.
  auto plainAirport = [] {
    BglFile file;
    kit::AddAirports(file, {kit::AirportSpec()});
    return file;
  };
  // Summary records carry fuel (0x3): one without fuel is not listed.
  const Case cases[] = {
      {"an ILS that no runway names, with the index pass",
       withAirport()
           .Section(19, {{0, 4,
                          Blob()
                              .Append(Ils("IMVN", "KMVN"))
                              .Append(Ils("IOTH", "KMVN"))
                              .Append(Ils("IXYZ", "KXYZ"))
                              .Append(Vor())}})
           .Build(),
       "Warning: 2 " + kIls},
      {"ILS stations without the index pass",
       BglFile()
           .Section(
               19, {{0, 3,
                     Blob().Append(Ils("IMVN", "KMVN")).Append(Vor()).Append(Ils("IXYZ", "KXYZ"))}})
           .Build(),
       "Warning: 2 " + kIls},
      {"NDBs and waypoints of an absent airport, with the index pass",
       withAirport()
           .Section(
               23,
               {{0, 3,
                 Blob().Append(Ndb("N1", "KMVN")).Append(Ndb("N2", "KXYZ")).Append(Ndb("N3", ""))}})
           .Section(34, {{0, 3,
                          Blob()
                              .Append(Waypoint("W1", "KXYZ"))
                              .Append(Waypoint("W2", "KABC"))
                              .Append(Waypoint("W3", "KMVN"))}})
           .Build(),
       "Warning: 1 " + kNdbs + "Warning: 2 " + kWaypoints},
      {"NDBs and waypoints of airports, without the index pass",
       BglFile()
           .Section(
               23,
               {{0, 3,
                 Blob().Append(Ndb("N1", "KMVN")).Append(Ndb("N2", "KXYZ")).Append(Ndb("N3", ""))}})
           .Section(34, {{0, 2, Blob().Append(Waypoint("W1", "KXYZ")).Append(Waypoint("W2", ""))}})
           .Build(),
       "Warning: 2 " + kNdbs + "Warning: 1 " + kWaypoints},
      {"an airport without its name list runs no index pass",
       BglFile()
           .Section(3, {{0, 1, kit::AirportRecord(Kmvn())}})
           .Section(23, {{0, 1, Ndb("N1", "KMVN")}})
           .Build(),
       "Warning: 1 " + kNdbs},
      {"a sign group and no airport", BglFile().Section(37, {{0, 1, SignGroup()}}).Build(),
       "Warning: 1 " + kSigns},
      {"sign groups outside the only airport, which has no taxiway points",
       withAirport().Section(37, {{0, 2, Blob().Append(SignGroup()).Append(SignGroup())}}).Build(),
       "Warning: 2 " + kSigns},
      {"a summary without its airport",
       withAirport()
           .Section(
               44, {{0, 2,
                     Blob()
                         .Append(kit::AirportSummaryRecord("KXYZ", 0x3))
                         .Append(kit::AirportSummaryRecord("KMVN", 0x3))}})
           .Build(),
       "Warning: 1 " + kSummaries},
      {"all five kinds, in their order",
       plainAirport()
           .Section(44, {{0, 1, kit::AirportSummaryRecord("KXYZ", 0x3)}})
           .Section(37, {{0, 1, SignGroup()}})
           .Section(34, {{0, 1, Waypoint("W1", "KXYZ")}})
           .Section(23, {{0, 1, Ndb("N1", "KXYZ")}})
           .Section(19, {{0, 1, Ils("IXYZ", "KXYZ")}})
           .Build(),
       "Warning: 1 " + kIls + "Warning: 1 " + kNdbs + "Warning: 1 " + kWaypoints + "Warning: 1 " +
           kSigns + "Warning: 1 " + kSummaries},
  };
  for (const Case& c : cases) {
    kit::KitRun r = kit::Decompile(c.bytes);
    EXPECT_EQ(kit::SectionMessages(r.out), c.messages) << c.what;
    // The comparison above leaves out progress lines, so it cannot tell where the warnings stand;
    // this one requires that nothing follows them.
    EXPECT_TRUE(r.out.ends_with(c.messages)) << c.what << "\n" << r.out;
    // Warnings alone are enough for exit code 2, although the document is still well formed.
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.what;
  }
}

// An airport that takes every entry of the lists leaves nothing to count.
TEST(Unwritten, NothingToCountIsACleanRun) {
  BglFile file;
  kit::AddAirports(file, {Kmvn()});
  file.Section(44, {{0, 1, kit::AirportSummaryRecord("KMVN", 0x3)}});
  file.Section(19, {{0, 2, Blob().Append(Ils("IMVN", "KMVN")).Append(Vor())}});
  // N2 names no airport, so it must be written without a warning.
  file.Section(23, {{0, 2, Blob().Append(Ndb("N1", "KMVN")).Append(Ndb("N2", ""))}});
  file.Section(34, {{0, 1, Waypoint("W1", "KMVN")}});
  kit::KitRun r = kit::Decompile(file.Build());
  EXPECT_EQ(kit::SectionMessages(r.out), "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitCode, 0);
  std::string body = r.Body();
  // An empty message list would also result if records were dropped silently, so each kind must be
  // found in the document.
  for (const char* element : {"<Ils", "<Ndb", "<Waypoint", "<Services>", "<Vor"}) {
    EXPECT_NE(body.find(element), std::string::npos) << element;
  }
}

}  // namespace
}  // namespace morvane
