// A whole file with an airport that owns NDBs and a waypoint, beside
// stand-alone NDBs, markers and waypoints.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// An airport-summary record: identifier at 20, fuel at 40.
Blob SummaryRecord(const std::string& ident, uint32_t fuel) {
  // The 14 zeros follow a six-byte record header, so the identifier lands at 6 + 14 = 20; its four
  // bytes and 16 more zeros put the fuel word at 24 + 16 = 40, and the record ends at 44.
  return kit::Record(0x2C, Blob().Zeros(14).U32(kit::IdentField(ident)).Zeros(16).U32(fuel));
}

// The NDB, marker and waypoint sections of both tests.
BglFile& AddNavaids(BglFile& file) {
  // Owned by KMVN, so it appears inside that airport when the file has one and is counted as not
  // written when it has none. 12340 mm reads 12.34M there.
  kit::NdbSpec outer;
  outer.altitudeMm = 12340;
  outer.airport = "KMVN";
  outer.name = "Mvn Outer";
  // Names no airport, so it is written at top level in both tests. It has the altitude of the NDB
  // above, which shows the difference in form: 12.3400M here, with four decimals, against 12.34M
  // inside an airport.
  kit::NdbSpec alone;
  alone.type = 2;
  alone.altitudeMm = 12340;
  alone.ident = "AL";
  alone.name = "Alone";
  // Type 7 gives an empty type text, the missing name an empty name, and -2500 mm the negative
  // altitude -2.50M; the element is still written.
  kit::NdbSpec inner;  // unknown type, no name
  inner.type = 7;
  inner.altitudeMm = -2500;
  inner.ident = "MX";
  inner.airport = "KMVN";
  kit::NdbSpec elsewhere;  // its airport is not in the file
  elsewhere.ident = "ZZ";
  elsewhere.airport = "KXYZ";
  elsewhere.name = "Elsewhere";

  // A heading step is 360/256 degrees, so 128 steps come out as 180.0, and 250 mm as 0.2500M.
  kit::MarkerSpec middle;
  middle.headingSteps = 128;
  middle.type = 1;
  middle.rawLat = kit::RawLat(33.75);
  middle.rawLon = kit::RawLon(-67.5);
  middle.altitudeMm = 250;
  middle.ident = "MM";
  middle.region = "K1";
  // Left at its defaults, this marker has neither ident nor region: those two lines are dropped
  // from the output and the element closes right after its heading.
  kit::MarkerSpec innerMarker;

  // Stand-alone, so its altitudes are written in feet: 1000 m becomes 1000 * 3.28084 = 3280.84F.
  // Type 0 of the previous end reads as "*" in this form.
  kit::WaypointSpec alpha;
  alpha.ident = "ALPHA";
  kit::RouteSpec v1;
  v1.name = "V1";
  v1.previous = {"BRAVO", 0, "K2", 1000.0f};
  v1.next = {"CHRLY", 2, "K1", 0.0f};
  alpha.routes = {v1};
  // Owned by KMVN, so its altitudes stay in metres. The previous end has type 0 like the one of
  // ALPHA, but inside an airport that reads as an empty text and not as "*".
  kit::WaypointSpec faf;
  faf.type = 7;
  faf.ident = "FAF01";
  faf.airport = "KMVN";
  kit::RouteSpec r1;
  r1.name = "R1";
  r1.previous = {"IAF01", 0, "K1", 1000.0f};
  r1.next = {"MAP01", 5, "K1", 500.0f};
  faf.routes = {r1};
  // KXYZ is not in the file, so neither test finds this waypoint in the document; it shows only in
  // the warning counts.
  kit::WaypointSpec zulu;
  zulu.ident = "ZULU";
  zulu.airport = "KXYZ";

  file.Section(23, {{0, 4,
                     Blob()
                         .Append(kit::NdbRecord(outer))
                         .Append(kit::NdbRecord(alone))
                         .Append(kit::NdbRecord(inner))
                         .Append(kit::NdbRecord(elsewhere))}});
  file.Section(
      24,
      {{0, 2, Blob().Append(kit::MarkerRecord(middle)).Append(kit::MarkerRecord(innerMarker))}});
  // The stand-alone ALPHA comes last, behind two owned records, so it is written only if the pass
  // steps over those two and goes on.
  file.Section(34, {{0, 3,
                     Blob()
                         .Append(kit::WaypointRecord(zulu))
                         .Append(kit::WaypointRecord(faf))
                         .Append(kit::WaypointRecord(alpha))}});
  return file;
}

// What the navaid sections write at top level, airport or not.
const char kTopLevel[] =
    "<Ndb\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"W090 0.00000\"\n"
    "  alt=\"12.3400M\"\n"
    "  type=\"H\"\n"
    "  frequency=\"350.000\"\n"
    "  range=\"25.0N\"\n"
    "  magvar=\"0.00\"\n"
    "  region=\"K1\"\n"
    "  ident=\"AL\"\n"
    "  name=\"Alone\"/>\n"
    "\n"
    "<Marker\n"
    "  lat=\"N33 45.00000\"\n"
    "  lon=\"W067 30.00000\"\n"
    "  alt=\"0.2500M\"\n"
    "  type=\"MIDDLE\"\n"
    "  heading=\"180.0\"\n"
    "  ident=\"MM\"\n"
    "  region=\"K1\"\n"
    "/>\n"
    "\n"
    "<Marker\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"W090 0.00000\"\n"
    "  alt=\"0.0000M\"\n"
    "  type=\"INNER\"\n"
    "  heading=\"0.0\"\n"
    "  />\n"
    "<Waypoint waypointType=\"NAMED\"\n"
    "  waypointRegion=\"K1\"\n"
    "  waypointIdent=\"ALPHA\"\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"W090 0.00000\"\n"
    "  magvar=\"0.00\">\n"
    "  <Route name=\"V1\"\n"
    "    routeType=\"VICTOR\">\n"
    "    <Previous\n"
    "      waypointType=\"*\"\n"
    "      waypointRegion=\"K2\"\n"
    "      waypointIdent=\"BRAVO\"\n"
    "      altitudeMinimum=\"3280.84F\"/>\n"
    "    <Next\n"
    "      waypointType=\"VOR\"\n"
    "      waypointRegion=\"K1\"\n"
    "      waypointIdent=\"CHRLY\"\n"
    "      altitudeMinimum=\"0.00F\"/>\n"
    "  </Route>\n"
    "</Waypoint>\n"
    "\n";

// Compares line by line, so that a difference is reported with its line number and not as two long
// texts. The loop stops at the shorter text; the count check after it catches lines that are
// missing or left over.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
  std::vector<std::string> a = kit::Lines(actual);
  std::vector<std::string> e = kit::Lines(expected);
  for (size_t i = 0; i < std::min(a.size(), e.size()); ++i) {
    EXPECT_EQ(a[i], e[i]) << "line " << i + 1;
  }
  EXPECT_EQ(a.size(), e.size());
}

// The airport must come out with its services first, then its two NDBs in file order, then its
// waypoint, and the stand-alone records must follow after the airport has closed.
TEST(NavaidsAndWaypoints, AirportOwnsItsNdbsAndWaypointAfterServices) {
  kit::AirportSpec airport;
  airport.rawLat = kit::RawLat(45.0);
  airport.rawLon = kit::RawLon(-90.0);
  BglFile file;
  kit::AddAirports(file, {airport});
  // Fuel 100 on prior request (code 2 in bits 4-5), JET available (3 in 12-13).
  file.Section(44, {{0, 1, SummaryRecord("KMVN", (2u << 4) | (3u << 12))}});
  AddNavaids(file);

  kit::KitRun r = kit::Decompile(file.Build());
  EXPECT_EQ(r.exitCode, 2);  // the NDB and the waypoint of KXYZ are counted
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  // The indentation is part of what is checked: the empty type line of MX and the closing Route
  // tag sit at two spaces, while the lines around them are deeper. Tidying this text would make
  // the comparison fail.
  ExpectSameLines(r.Body(),
                  "<Airport ident=\"KMVN\"\n"
                  "  region=\"Region\"\n"
                  "  country=\"Country\"\n"
                  "  state=\"State\"\n"
                  "  city=\"City\"\n"
                  "  name=\"Airport\"\n"
                  "  lat=\"N45 0.00000\"\n"
                  "  lon=\"W090 0.00000\"\n"
                  "  alt=\"0.00M\"\n"
                  "  magvar=\"0.00\">\n"
                  "\n"
                  "  <Services>\n"
                  "    <Fuel type=\"100\"\n"
                  "      availability=\"PRIOR_REQUEST\"/>\n"
                  "    <Fuel type=\"JET\"\n"
                  "      availability=\"YES\"/>\n"
                  "  </Services>\n"
                  "\n"
                  "  <Ndb\n"
                  "    lat=\"N45 0.00000\"\n"
                  "    lon=\"W090 0.00000\"\n"
                  "    alt=\"12.34M\"\n"
                  "    type=\"MH\"\n"
                  "    frequency=\"350.000\"\n"
                  "    range=\"25.0N\"\n"
                  "    magvar=\"0.00\"\n"
                  "    region=\"K1\"\n"
                  "    ident=\"MV\"\n"
                  "    name=\"Mvn Outer\"/>\n"
                  "\n"
                  "  <Ndb\n"
                  "    lat=\"N45 0.00000\"\n"
                  "    lon=\"W090 0.00000\"\n"
                  "    alt=\"-2.50M\"\n"
                  "  type=\"\"\n"
                  "    frequency=\"350.000\"\n"
                  "    range=\"25.0N\"\n"
                  "    magvar=\"0.00\"\n"
                  "    region=\"K1\"\n"
                  "    ident=\"MX\"\n"
                  "    name=\"\"/>\n"
                  "\n"
                  "  <Waypoint waypointType=\"FAF\"\n"
                  "    waypointRegion=\"K1\"\n"
                  "    waypointIdent=\"FAF01\"\n"
                  "    lat=\"N45 0.00000\"\n"
                  "    lon=\"W090 0.00000\"\n"
                  "    magvar=\"0.00\">\n"
                  "    <Route name=\"R1\"\n"
                  "      routeType=\"VICTOR\">\n"
                  "      <Previous\n"
                  "        waypointType=\"\"\n"
                  "        waypointRegion=\"K1\"\n"
                  "        waypointIdent=\"IAF01\"\n"
                  "        altitudeMinimum=\"1000.00M\"/>\n"
                  "      <Next\n"
                  "        waypointType=\"NAMED\"\n"
                  "        waypointRegion=\"K1\"\n"
                  "        waypointIdent=\"MAP01\"\n"
                  "        altitudeMinimum=\"500.00M\"/>\n"
                  "  </Route>\n"
                  "  </Waypoint>\n"
                  "\n"
                  "</Airport>\n"
                  "\n" +
                      std::string(kTopLevel));
  // Of the three NDBs that name an airport, the two of KMVN were written inside it, which leaves
  // one; of the two waypoints, FAF01 was written, which leaves ZULU.
  EXPECT_EQ(kit::SectionMessages(r.out),
            "Warning: 1 NDBs not written: they belong to no decompiled "
            "airport\n"
            "Warning: 1 waypoints not written: they belong to no decompiled "
            "airport\n");
}

// The same navaids without any airport: the records that KMVN took in the other test now have no
// owner in the file, so the body is exactly the top-level text.
TEST(NavaidsAndWaypoints, WithoutAnAirportOnlyStandAloneRecordsAreWritten) {
  BglFile file;
  kit::KitRun r = kit::Decompile(AddNavaids(file).Build());
  // Passing over records makes the exit code 2, although the document itself is complete and
  // well-formed.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  ExpectSameLines(r.Body(), kTopLevel);
  // No index pass ran: the output passes counted what they passed over,
  // the NDBs of KMVN and KXYZ and the waypoints of both.
  EXPECT_EQ(kit::SectionMessages(r.out),
            "Warning: 3 NDBs not written: they belong to no decompiled "
            "airport\n"
            "Warning: 2 waypoints not written: they belong to no decompiled "
            "airport\n");
}

}  // namespace
}  // namespace morvane
