#include <gtest/gtest.h>

#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"
#include "waypoints/waypoint_section.h"

namespace morvane {
namespace {

using kit::Blob;
using kit::RouteSpec;
using kit::WaypointSpec;

// exitCode: 0 for a clean run, 2 when the run reports a problem.
kit::KitRun DecompileWaypoints(const Blob& records, int exitCode = 0) {
  // The second number of the subsection entry stays 1 even when two records are passed, and the
  // tests that do so expect both in the output: the walk goes by the bytes of the subsection. The
  // checks are EXPECTs, so the run is returned and compared even after one fails.
  kit::KitRun r = kit::Decompile(kit::BglFile().Section(34, {{0, 1, records}}).Build());
  EXPECT_EQ(r.exitCode, exitCode);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  return r;
}

// Builds the list entry by hand in place of an index pass. Only the record view is set, pointing
// at the start of the data, so the blob must begin with the waypoint record.
std::string AirportWaypoint(const Blob& record) {
  kit::RecordRun rr(record);
  CWaypointListEntry entry;
  entry.m_pRecord = rr.run.fileData;
  WriteAirportWaypoint(rr.run, entry);
  return rr.Document();
}

// The element of the default WaypointSpec without routes.
const char kDefaultWaypoint[] =
    "<Waypoint waypointType=\"NAMED\"\n"
    "  waypointRegion=\"K1\"\n"
    "  waypointIdent=\"WPT\"\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"W090 0.00000\"\n"
    "  magvar=\"0.00\">\n"
    "</Waypoint>\n\n";

// Covers both ends, no end and one end of a route, and a waypoint without routes. The order of the
// output is fixed: Previous comes before Next whatever order the fields were set in.
TEST(WaypointSection, WritesStandAloneWaypointsWithTheirRoutes) {
  WaypointSpec alpha;
  alpha.rawLat = kit::RawLat(67.5);
  alpha.rawLon = kit::RawLon(-135.0);
  alpha.magvar = -12.5f;
  alpha.ident = "ALPHA";
  RouteSpec victor;
  victor.name = "V123";
  // Altitudes are given in metres and written in feet at top level: 1000 * 3.28084 = 3280.84F, and
  // 1500.5 * 3.28084 = 4922.90F.
  victor.next = {"BRAVO", 5, "K2", 1000.0f};
  victor.previous = {"CHRLY", 2, "K1", 1500.5f};
  // Without ends the Route element is still written, just with nothing in it. The name fills its
  // field, so no zero byte ends it and the reader must stop at the field's length.
  RouteSpec jet;  // no ends; a name of all eight characters
  jet.type = 2;
  jet.name = "J1234567";
  // Type 0, an empty region and altitude 0 do not make an end absent: the Previous element is
  // expected for DELTA. Route type 7 has no name and gives an empty text, and the ampersand must
  // be escaped.
  RouteSpec odd;  // route type 7, previous end of type 0
  odd.type = 7;
  odd.name = "A&B";
  odd.previous = {"DELTA", 0, "", 0.0f};
  alpha.routes = {victor, jet, odd};
  WaypointSpec bare;  // no routes
  bare.type = 2;
  bare.ident = "Q";
  bare.region = "";

  kit::KitRun r = DecompileWaypoints(
      Blob().Append(kit::WaypointRecord(alpha)).Append(kit::WaypointRecord(bare)));
  EXPECT_EQ(r.Body(),
            "<Waypoint waypointType=\"NAMED\"\n"
            "  waypointRegion=\"K1\"\n"
            "  waypointIdent=\"ALPHA\"\n"
            "  lat=\"N67 30.00000\"\n"
            "  lon=\"W135 0.00000\"\n"
            "  magvar=\"-12.50\">\n"
            "  <Route name=\"V123\"\n"
            "    routeType=\"VICTOR\">\n"
            "    <Previous\n"
            "      waypointType=\"VOR\"\n"
            "      waypointRegion=\"K1\"\n"
            "      waypointIdent=\"CHRLY\"\n"
            "      altitudeMinimum=\"4922.90F\"/>\n"
            "    <Next\n"
            "      waypointType=\"NAMED\"\n"
            "      waypointRegion=\"K2\"\n"
            "      waypointIdent=\"BRAVO\"\n"
            "      altitudeMinimum=\"3280.84F\"/>\n"
            "  </Route>\n"
            "  <Route name=\"J1234567\"\n"
            "    routeType=\"JET\">\n"
            "  </Route>\n"
            "  <Route name=\"A&amp;B\"\n"
            "    routeType=\"\">\n"
            "    <Previous\n"
            "      waypointType=\"*\"\n"
            "      waypointRegion=\"\"\n"
            "      waypointIdent=\"DELTA\"\n"
            "      altitudeMinimum=\"0.00F\"/>\n"
            "  </Route>\n"
            "</Waypoint>\n\n"
            "<Waypoint waypointType=\"UNNAMED\"\n"
            "  waypointRegion=\"\"\n"
            "  waypointIdent=\"Q\"\n"
            "  lat=\"N45 0.00000\"\n"
            "  lon=\"W090 0.00000\"\n"
            "  magvar=\"0.00\">\n"
            "</Waypoint>\n\n");
  EXPECT_EQ(kit::SectionMessages(r.out), "");
}

// Each route has just one end, so either must be written without the other. Altitudes keep their
// metres, including the negative -30.25M, and the closing Route tag is expected at two spaces
// although its opening tag is at four.
TEST(WaypointSection, WritesAirportWaypointsOneLevelDeeperInMetres) {
  WaypointSpec terminal;
  terminal.type = 6;
  terminal.ident = "FIX01";
  terminal.airport = "KMVN";
  RouteSpec nextOnly;
  nextOnly.type = 3;
  nextOnly.name = "T1";
  nextOnly.next = {"ECHO", 3, "K1", 1000.0f};
  RouteSpec previousOnly;
  previousOnly.name = "T2";
  previousOnly.previous = {"FOXT", 0, "K1", -30.25f};
  terminal.routes = {nextOnly, previousOnly};

  EXPECT_EQ(AirportWaypoint(kit::WaypointRecord(terminal)),
            "  <Waypoint waypointType=\"IAF\"\n"
            "    waypointRegion=\"K1\"\n"
            "    waypointIdent=\"FIX01\"\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"W090 0.00000\"\n"
            "    magvar=\"0.00\">\n"
            "    <Route name=\"T1\"\n"
            "      routeType=\"BOTH\">\n"
            "      <Next\n"
            "        waypointType=\"NDB\"\n"
            "        waypointRegion=\"K1\"\n"
            "        waypointIdent=\"ECHO\"\n"
            "        altitudeMinimum=\"1000.00M\"/>\n"
            "  </Route>\n"
            "    <Route name=\"T2\"\n"
            "      routeType=\"VICTOR\">\n"
            "      <Previous\n"
            "        waypointType=\"\"\n"
            "        waypointRegion=\"K1\"\n"
            "        waypointIdent=\"FOXT\"\n"
            "        altitudeMinimum=\"-30.25M\"/>\n"
            "  </Route>\n"
            "  </Waypoint>\n\n");
}

// The two forms differ for some codes. Both name 2, 3 and 5 and leave 1 and 4 empty, but for 0 and
// for the tested codes above 5 the top level writes "*" where the nested form writes an empty
// text.
TEST(WaypointSection, RouteEndTypesOfBothForms) {
  struct Case {
    uint32_t code;
    const char* topLevel;
    const char* nested;
  } cases[] = {
      {0, "*", ""},          {1, "", ""},  {2, "VOR", "VOR"}, {3, "NDB", "NDB"}, {4, "", ""},
      {5, "NAMED", "NAMED"}, {6, "*", ""}, {9, "*", ""},      {15, "*", ""},
  };
  for (const Case& c : cases) {
    WaypointSpec w;
    RouteSpec route;
    route.previous = {"ECHO", c.code, "K1", 0.0f};
    w.routes = {route};
    Blob record = kit::WaypointRecord(w);
    std::vector<std::string> top = kit::Lines(DecompileWaypoints(record).Body());
    std::vector<std::string> nested = kit::Lines(AirportWaypoint(record));
    // Six lines of waypoint head, two of route head, five of Previous, two closing tags and one
    // blank line make 16. The end's type is the second line of Previous, index 6 + 2 + 1 = 9; the
    // ASSERT keeps that index inside the list.
    ASSERT_EQ(top.size(), 16u) << c.code;
    ASSERT_EQ(nested.size(), 16u) << c.code;
    EXPECT_EQ(top[9], std::string("      waypointType=\"") + c.topLevel + "\"") << c.code;
    EXPECT_EQ(nested[9], std::string("        waypointType=\"") + c.nested + "\"") << c.code;
  }
}

// The two tables treat unknown codes differently: waypoint type 8 is written as "8", while route
// types 4 and 7 become an empty text. Code 0 is empty in both.
TEST(WaypointSection, WaypointAndRouteTypeNames) {
  struct Case {
    uint8_t code;
    const char* name;
  };
  // Waypoint types without a name are written as their number.
  const Case waypointTypes[] = {{0, ""},    {1, "NAMED"},     {2, "UNNAMED"}, {3, "VOR"},
                                {4, "NDB"}, {5, "OFF_ROUTE"}, {6, "IAF"},     {7, "FAF"},
                                {8, "8"},   {255, "255"}};
  for (const Case& c : waypointTypes) {
    WaypointSpec w;
    w.type = c.code;
    std::vector<std::string> lines = kit::Lines(DecompileWaypoints(kit::WaypointRecord(w)).Body());
    ASSERT_FALSE(lines.empty());
    // The cast makes a failure show the code as a number; a uint8_t would be printed as a
    // character.
    EXPECT_EQ(lines[0], std::string("<Waypoint waypointType=\"") + c.name + "\"") << int{c.code};
  }
  const Case routeTypes[] = {{0, ""}, {1, "VICTOR"}, {2, "JET"}, {3, "BOTH"}, {4, ""}, {7, ""}};
  for (const Case& c : routeTypes) {
    WaypointSpec w;
    RouteSpec route;
    route.type = c.code;
    w.routes = {route};
    std::vector<std::string> lines = kit::Lines(DecompileWaypoints(kit::WaypointRecord(w)).Body());
    // A route without ends leaves six head lines, two route lines, two closing tags and a blank
    // line, 11 in all, with the route type at index 7.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[7], std::string("    routeType=\"") + c.name + "\">") << int{c.code};
  }
}

TEST(WaypointSection, IndexPassCollectsAirportWaypointsAndOutputPassSkipsThem) {
  WaypointSpec standAlone;
  WaypointSpec owned;
  owned.airport = "KMVN";
  // With the region empty, 0x800 is the only bit set in the word, and that must be enough to make
  // the record an airport's.
  WaypointSpec bit11;  // region 0, airport bits 0x800
  bit11.region = "";
  bit11.airport = "_";
  Blob records = Blob()
                     .Append(kit::WaypointRecord(owned))
                     .Append(kit::WaypointRecord(standAlone))
                     .Append(kit::WaypointRecord(bit11));
  kit::RecordRun rr(records);
  SectionEntry entry;
  entry.type = 34;
  CWaypointSection section(rr.run, entry);

  // The index pass only fills the run's list: nothing may reach the document yet, and the
  // stand-alone record must not be listed.
  section.m_bIndexPass = true;
  section.ProcessSubsection(0, 3, rr.run.fileData);
  EXPECT_EQ(rr.Document(), "");
  ASSERT_EQ(rr.run.airportWaypointList.size(), 2u);
  std::vector<CWaypointListEntry> left = rr.run.airportWaypointList.Left();
  EXPECT_EQ(left.front().m_strAirport, "KMVN");
  EXPECT_EQ(left.front().m_pRecord.FileOffset(), 0u);
  EXPECT_EQ(left.back().m_strAirport, "_");
  // Records without routes are 28 bytes long, so the third starts at 56. The entries keep views
  // into the file, which is how the writer finds the record again later.
  EXPECT_EQ(left.back().m_pRecord.FileOffset(), 2 * 28u);

  // The same section object now runs as the output pass over the same bytes. Only the middle
  // record is written, and the two passed over draw no console line at this point.
  section.m_bIndexPass = false;
  section.ProcessSubsection(0, 3, rr.run.fileData);
  EXPECT_EQ(rr.Document(), kDefaultWaypoint);
  EXPECT_EQ(rr.Out(), "");
}

TEST(WaypointSection, ARouteListPastItsRecordIsNotRead) {
  // Data at 0x5C; the record holds one route of the three it announces, so
  // its route list, at record offset 28, is not read at all.
  WaypointSpec w;
  RouteSpec route;
  route.name = "V1";
  w.routes = {route};
  // Overrides the announced number only; the record still holds the bytes of one route.
  w.routeCount = 3;
  Blob record = kit::WaypointRecord(w);
  // A sound record follows, and it must still be written: the bad list costs the first waypoint
  // its routes, not the rest of the subsection. The message makes the exit code 2. The list's
  // address is 0x5C + 28 = 0x78.
  kit::KitRun r = DecompileWaypoints(Blob().Append(record).Append(kit::WaypointRecord({})), 2);
  EXPECT_EQ(r.Body(), std::string(kDefaultWaypoint) + kDefaultWaypoint);
  EXPECT_EQ(kit::SectionMessages(r.out),
            "Error: route list at 0x78 runs past the end of its waypoint record\n");

  // The airport's writer applies the same rule: the element is written whole, with no Route in it,
  // not even the one that is present.
  EXPECT_EQ(AirportWaypoint(record),
            "  <Waypoint waypointType=\"NAMED\"\n"
            "    waypointRegion=\"K1\"\n"
            "    waypointIdent=\"WPT\"\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"W090 0.00000\"\n"
            "    magvar=\"0.00\">\n"
            "  </Waypoint>\n\n");
}

// A record whose size cannot be used gives no place to look for the next one, so the walk over
// that subsection stops there; the next subsection has its own start and is read as usual.
TEST(WaypointSection, DamagedRecordEndsItsSubsectionOnly) {
  // Two subsection entries: data at 0x6C; the second record at 0x88.
  Blob good = kit::WaypointRecord({});
  // The size is the 32-bit value at offset 2 of the record. 27 is one byte less than the 28 of the
  // fixed part, and 200 is more than the 56 bytes left from the second record on.
  struct Case {
    const char* what;
    Blob second;
    const char* message;
  } cases[] = {
      {"size 0", Blob(good).Put32(2, 0),
       "Error: waypoint record at 0x88 has an invalid size of 0 bytes\n"},
      {"size below the fixed part", Blob(good).Put32(2, 27),
       "Error: waypoint record at 0x88 has an invalid size of 27 bytes\n"},
      {"past the subsection", Blob(good).Put32(2, 200),
       "Error: waypoint record at 0x88 runs past the end of its subsection\n"},
  };
  for (const Case& c : cases) {
    // Three records go in and one of them is expected back, the first; the good record behind the
    // damaged one is lost. The second default element in the body comes from the second
    // subsection.
    Blob data = Blob().Append(good).Append(c.second).Append(good);
    kit::KitRun r =
        kit::Decompile(kit::BglFile().Section(34, {{0, 3, data}, {0, 1, good}}).Build());
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.what;
    EXPECT_EQ(r.Body(), std::string(kDefaultWaypoint) + kDefaultWaypoint) << c.what;
    EXPECT_EQ(kit::SectionMessages(r.out), c.message) << c.what;
  }
}

}  // namespace
}  // namespace morvane
