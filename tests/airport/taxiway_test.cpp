// The taxiway network of an airport: points, parkings, names and paths,
// the order in which waiting paths are written, and damaged lists.
#include <fmt/compile.h>
#include <gtest/gtest.h>

#include "airport/airport_section.h"
#include "kit/airport_kit.h"
#include "kit/run_kit.h"
#include "kit/taxiway_kit.h"

namespace morvane {
namespace {

using kit::Blob;

// Raw positions whose text form is exact.
constexpr uint32_t kLat45 = 1u << 27;      // N45 0.00000
// Raw latitude runs south from N90, with 2^29 steps for 180 degrees. 5 << 25 is 5/16 of that,
// 56.25 degrees below the pole, which leaves N33.75.
constexpr uint32_t kLat33_75 = 5u << 25;   // N33 45.00000
constexpr uint32_t kLat22_5 = 3u << 26;    // N22 30.00000
constexpr uint32_t kLatS45 = 3u << 27;     // S45 0.00000
constexpr uint32_t kLonW120 = 1u << 27;    // W120 0.00000
// Raw longitude runs east from W180, with 3 * 2^28 steps for 360 degrees. 5 << 25 is 5/24 of that,
// 75 degrees, which gives W105.
constexpr uint32_t kLonW105 = 5u << 25;    // W105 0.00000
constexpr uint32_t kLonE000 = 3u << 27;    // E000 0.00000
constexpr uint32_t kLonE060 = 1u << 29;    // E060 0.00000
constexpr uint32_t kLonW112_5 = 9u << 24;  // W112 30.00000

using kit::AirportChildren;
using kit::ErrorLines;
using kit::OffsetOf;
using kit::RunAirport;
using kit::TaxiNames;
using kit::TaxiwayList;
using kit::TaxiwayParking;
using kit::TaxiwayPaths;
using kit::TaxiwayPoint;

// One path with a name index, for the tests of order.
kit::TaxiwayPathSpec NamedPath(uint16_t start, uint16_t end) {
  // Only the two point indexes are set. The other fields keep the defaults of the kit's spec, and
  // NamedPathText spells out how those print, so a changed default has to be matched there.
  kit::TaxiwayPathSpec path;
  path.start = start;
  path.end = end;
  return path;
}

// The text expected for NamedPath(start, end). A path ends in a single newline, unlike points,
// parkings and names, which are followed by a blank line.
std::string NamedPathText(int start, int end) {
  return "  <TaxiwayPath start=\"" + std::to_string(start) + "\" end=\"" + std::to_string(end) +
         "\"\n"
         "    type=\"TAXI\"\n"
         "    name=\"0\"\n"
         "    surface=\"CONCRETE\"\n"
         "    width=\"10.00M\"\n"
         "    weightLimit=\"0\"\n"
         "    leftEdge=\"NONE\"\n"
         "    rightEdge=\"NONE\"\n"
         "    />\n";
}

// Each list mixes ordinary entries with codes that have no name and with values at the limits of
// their bit fields, so that one run covers both the decoding and the fallbacks.
TEST(TaxiwayNetwork, WritesEveryKindOfEntry) {
  // The second argument of TaxiwayList is the count stored in the record. In each point the first
  // value is the type, and 0, 3 and 200 print as an empty string instead of a number. The second
  // is the orientation, where any nonzero value tried here, 1 or 0xFF, means REVERSE.
  Blob points = TaxiwayList(0x1A, 6,
                            Blob()
                                .Append(TaxiwayPoint(0, 0, kLat45, kLonW120))
                                .Append(TaxiwayPoint(1, 1, kLat33_75, kLonW105))
                                .Append(TaxiwayPoint(2, 0xFF, kLat22_5, kLonE000))
                                .Append(TaxiwayPoint(3, 0, kLatS45, kLonE060))
                                .Append(TaxiwayPoint(4, 0, kLat45, kLonW112_5))
                                .Append(TaxiwayPoint(200, 0, kLat45, kLonW120)));
  // The first word of a spot packs the name code in bits 0-5, the push back in bits 6-7, the type
  // in bits 8-11, the number in bits 12-23 and the count of airline codes from bit 24. In
  // 0x03FFFAE5 the low byte 0xE5 gives name 37 (GATE_Z) and push back 3 (BOTH), then come type 10
  // (GATE_HEAVY), number 0xFFF (4095) and 3 codes.
  Blob parkings =
      TaxiwayList(0x1B, 3,
                  Blob()
                      .Append(TaxiwayParking(0x0000A10C, 18.5f, 90.25f, kLat45, kLonW120))
                      .Append(TaxiwayParking(0x03FFFAE5, 40.0f, 270.5f, kLat33_75, kLonW105,
                                             {"AB", "X&Z", "WXYZ"}))
                      .Append(TaxiwayParking(0x00000F66, 10.25f, 0.0f, kLat22_5, kLonE000)));
  // The end field holds the point index in its low 12 bits and the runway designator above them:
  // 0x1005 is point 5, LEFT. The start field is printed whole, hence 65535 against an end of 4095
  // for 0xFFFF. The high bits of the type byte are dropped, so 0xF1 is type 1. The fifth value
  // holds the line bits: 0 centre line, 1 its lights, 2-3 left edge, 4 its lights, 5-6 right edge,
  // 7 its lights. Thus 0x24 is SOLID on both sides and 0x48 DASHED on both.
  Blob paths = TaxiwayPaths({
      {0, 1, 0xF1, 3, 0x00, 4, 15.0f, 0},
      {1, 0x1005, 2, 27, 0xFF, 0, 45.5f, 0xFFFFFFFF},
      {2, 3, 3, 0, 0x24, 1, 22.86f, 150000},
      {3, 4, 4, 255, 0x48, 23, 7.125f, 2147483647},
      {4, 0, 5, 1, 0x12, 12, 0.0f, static_cast<uint32_t>(-5)},
      {5, 0xFFFF, 0, 2, 0x80, 4, 1.0f, 1},
      {65535, 0, 6, 0, 0x00, 0, 2.5f, 0},
  });
  Blob names = TaxiNames({"A1", "TAXIWAYB", "K&L"});

  // The paths record stands before the names record here, yet the expected text has the names
  // first, because paths are held back until the names are written.
  kit::KitRun run = RunAirport(Blob().Append(points).Append(parkings).Append(paths).Append(names));

  // Radius 10.25 and width 7.125 are exact in binary, so they are true ties and round to the even
  // digit, 10.2 and 7.12. The weight limit is read as signed, so 0xFFFFFFFF prints as -1.
  const std::string expected = R"(  <TaxiwayPoint index="0"
    type=""
    orientation="FORWARD"
    lat="N45 0.00000"
    lon="W120 0.00000"/>

  <TaxiwayPoint index="1"
    type="NORMAL"
    orientation="REVERSE"
    lat="N33 45.00000"
    lon="W105 0.00000"/>

  <TaxiwayPoint index="2"
    type="HOLD_SHORT"
    orientation="REVERSE"
    lat="N22 30.00000"
    lon="E000 0.00000"/>

  <TaxiwayPoint index="3"
    type=""
    orientation="FORWARD"
    lat="S45 0.00000"
    lon="E060 0.00000"/>

  <TaxiwayPoint index="4"
    type="ILS_HOLD_SHORT"
    orientation="FORWARD"
    lat="N45 0.00000"
    lon="W112 30.00000"/>

  <TaxiwayPoint index="5"
    type=""
    orientation="FORWARD"
    lat="N45 0.00000"
    lon="W120 0.00000"/>

  <TaxiwayParking index="0"
    type="RAMP_GA"
    name="GATE_A"
    number="10"
    lat="N45 0.00000"
    lon="W120 0.00000"
    heading="90.25"
    radius="18.5M"
    pushBack="NONE"/>

  <TaxiwayParking index="1"
    type="GATE_HEAVY"
    name="GATE_Z"
    number="4095"
    lat="N33 45.00000"
    lon="W105 0.00000"
    heading="270.50"
    radius="40.0M"
    airlineCodes="AB, X&amp;Z, WXYZ"
    pushBack="BOTH"/>

  <TaxiwayParking index="2"
    type="15"
    name="38"
    number="0"
    lat="N22 30.00000"
    lon="E000 0.00000"
    heading="0.00"
    radius="10.2M"
    pushBack="LEFT"/>

  <TaxiName index="0" name="A1"/>

  <TaxiName index="1" name="TAXIWAYB"/>

  <TaxiName index="2" name="K&amp;L"/>

  <TaxiwayPath start="0" end="1"
    type="TAXI"
    name="3"
    surface="ASPHALT"
    width="15.00M"
    weightLimit="0"
    leftEdge="NONE"
    rightEdge="NONE"
    />
  <TaxiwayPath start="1" end="5"
    type="RUNWAY"
    number="27"  designator="LEFT"
    surface="CONCRETE"
    width="45.50M"
    weightLimit="-1"
    centerLine="TRUE"
    centerLineLighted="TRUE"
    leftEdge="SOLID_DASHED"
    leftEdgeLighted="TRUE"
    rightEdge="SOLID_DASHED"
    rightEdgeLighted="TRUE"
    />
  <TaxiwayPath start="2" end="3"
    type="PARKING"
    name="0"
    surface="GRASS"
    width="22.86M"
    weightLimit="150000"
    leftEdge="SOLID"
    rightEdge="SOLID"
    />
  <TaxiwayPath start="3" end="4"
    type="PATH"
    name="255"
    surface="TARMAC"
    width="7.12M"
    weightLimit="2147483647"
    leftEdge="DASHED"
    rightEdge="DASHED"
    />
  <TaxiwayPath start="4" end="0"
    type="CLOSED"
    name="1"
    surface="DIRT"
    width="0.00M"
    weightLimit="-5"
    centerLineLighted="TRUE"
    leftEdge="NONE"
    leftEdgeLighted="TRUE"
    rightEdge="NONE"
    />
  <TaxiwayPath start="5" end="4095"
    type=""
    name="2"
    surface="ASPHALT"
    width="1.00M"
    weightLimit="1"
    leftEdge="NONE"
    rightEdge="NONE"
    rightEdgeLighted="TRUE"
    />
  <TaxiwayPath start="65535" end="0"
    type="6"
    name="0"
    surface="CONCRETE"
    width="2.50M"
    weightLimit="0"
    leftEdge="NONE"
    rightEdge="NONE"
    />
)";
  EXPECT_EQ(AirportChildren(run), expected);
  // Point indexes such as 4095 and name indexes such as 255 refer to nothing in these lists, but
  // they are printed as stored and raise no error.
  EXPECT_EQ(ErrorLines(run), "");
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

// Codes 12 to 37 stand for GATE_A to GATE_Z, so the letter is the code minus 12: 13 gives B, 24
// gives M and 36 gives Y. 63 is the largest value six bits can hold and falls back to its number.
TEST(TaxiwayNetwork, ParkingNamesRunThroughTheGateLetters) {
  struct Case {
    uint32_t nameCode;
    const char* name;
  };
  const Case cases[] = {{0, "NONE"},    {1, "PARKING"}, {9, "NW_PARKING"},
                        {10, "GATE"},   {11, "DOCK"},   {13, "GATE_B"},
                        {24, "GATE_M"}, {36, "GATE_Y"}, {63, "63"}};
  // The same struct is reused here, with nameCode holding a type code. Type 0 has an empty name,
  // while 12 lies just past the last named type and prints as digits.
  const Case types[] = {
      {0, ""}, {2, "RAMP_GA_SMALL"}, {7, "RAMP_MIL_COMBAT"}, {11, "DOCK_GA"}, {12, "12"}};
  for (const Case& c : cases) {
    for (const Case& t : types) {
      // Name 13 with type 2 builds 0x28D: 0x0D for the name, 0x80 for push back 2 (RIGHT) and
      // 0x200 for the type. Crossing all names with all types shows that neither field leaks into
      // the other.
      Blob parkings = TaxiwayList(
          0x1B, 1,
          TaxiwayParking(c.nameCode | t.nameCode << 8 | 2u << 6, 1.0f, 1.0f, kLat45, kLonW120));
      std::string children = AirportChildren(RunAirport(parkings));
      std::string expected = std::string("  <TaxiwayParking index=\"0\"\n    type=\"") + t.name +
                             "\"\n    name=\"" + c.name + "\"\n";
      // Only the start of the element is compared, since the attributes in between do not depend
      // on the codes under test. The push back comes last and is looked up separately.
      EXPECT_EQ(children.substr(0, expected.size()), expected);
      EXPECT_NE(children.find("    pushBack=\"RIGHT\"/>\n\n"), std::string::npos);
    }
  }
}

TEST(TaxiwayNetwork, PointsSetTheExtentAndEveryPointsRecordResetsIt) {
  // A record is 8 bytes, a 6-byte header and a 16-bit count, plus 12 bytes a point. The three
  // records therefore start at 0, 32 and 76, the offsets passed to Sub below.
  std::vector<uint8_t> bytes =
      Blob()
          .Append(TaxiwayList(0x1A, 2,
                              Blob()
                                  .Append(TaxiwayPoint(1, 0, kLat45, kLonE060))
                                  .Append(TaxiwayPoint(1, 0, kLat22_5, kLonW105))))
          .Append(TaxiwayList(0x1A, 3,
                              Blob()
                                  .Append(TaxiwayPoint(1, 0, kLat33_75, kLonW112_5))
                                  .Append(TaxiwayPoint(1, 0, kLatS45, kLonW120))
                                  .Append(TaxiwayPoint(1, 0, kLat45, kLonE000))))
          .Append(TaxiwayList(0x1A, 0, Blob()))
          .bytes();
  CXmlOutput xml;
  xml.OpenInMemory();
  CConsole console = CConsole::InMemory();
  ByteView file(bytes.data(), bytes.size());
  CRunContext run(file, xml, console, "kit.xml");
  // The section object is built directly, without walking an airport, so that the extent can be
  // read from its members after each call.
  CAirportSection airport(run, SectionEntry{});

  airport.WriteTaxiwayPoints(*file.Sub(0, 8 + 2 * 12));
  // Raw latitude grows southward, so the minimum is the northern edge: N45 is the smaller value
  // and N22.5 the larger.
  EXPECT_EQ(airport.m_nMinLat, kLat45);
  EXPECT_EQ(airport.m_nMaxLat, kLat22_5);
  EXPECT_EQ(airport.m_nMinLon, kLonW105);
  EXPECT_EQ(airport.m_nMaxLon, kLonE060);

  // The later record counts alone.
  airport.WriteTaxiwayPoints(*file.Sub(32, 8 + 3 * 12));
  EXPECT_EQ(airport.m_nMinLat, kLat45);
  EXPECT_EQ(airport.m_nMaxLat, kLatS45);
  EXPECT_EQ(airport.m_nMinLon, kLonW120);
  // This is the check that proves the reset. The first record reached E060, which is larger than
  // any longitude in the second, so a merged extent would still show it here. The other three
  // limits would come out the same either way.
  EXPECT_EQ(airport.m_nMaxLon, kLonE000);

  // No points: an empty extent that holds no position.
  size_t before = xml.Document().size();
  airport.WriteTaxiwayPoints(*file.Sub(76, 8));
  // Both maxima are 0 and the minima sit at the far ends of the raw ranges, S90 and E180. With
  // each minimum above its maximum, no position can lie between them.
  EXPECT_EQ(airport.m_nMaxLat, 0u);
  EXPECT_EQ(airport.m_nMaxLon, 0u);
  EXPECT_EQ(airport.m_nMinLat, 0x20000000u);
  EXPECT_EQ(airport.m_nMinLon, 0x30000000u);
  EXPECT_EQ(xml.Document().size(), before);
  EXPECT_EQ(console.CapturedOut(), "");
}

// Every path has its own start and end, so the text shows which record was written and when.
// Waiting paths keep their file order and are released by the next names record or, failing that,
// at the end of the airport. Names that came earlier do not release them.
TEST(TaxiwayOrder, PathsWaitForTheNextNamesRecord) {
  Blob first = TaxiwayPaths({NamedPath(0, 1)});
  Blob second = TaxiwayPaths({NamedPath(2, 3), NamedPath(3, 4)});
  Blob names = TaxiNames({"A"});
  const std::string nameText = "  <TaxiName index=\"0\" name=\"A\"/>\n\n";
  // A sub-record that is passed over stands in for any other child.
  Blob other = kit::Record(0x19, Blob().Zeros(4));
  // An outline record with zero counts is enough to open an Aprons element. The waiting paths must
  // come after its closing tag, or they would be nested inside it.
  Blob outline = kit::Record(0x37, Blob().U8(0).U16(0));

  struct Case {
    const char* what;
    Blob subrecords;
    std::string expected;
  };
  const Case cases[] = {
      {"paths then names", Blob().Append(first).Append(names), nameText + NamedPathText(0, 1)},
      {"two path records wait together", Blob().Append(first).Append(second).Append(names),
       nameText + NamedPathText(0, 1) + NamedPathText(2, 3) + NamedPathText(3, 4)},
      {"no names after the paths", Blob().Append(first).Append(other), NamedPathText(0, 1)},
      {"paths after names wait for the end",
       Blob().Append(names).Append(second).Append(other).Append(first),
       nameText + NamedPathText(2, 3) + NamedPathText(3, 4) + NamedPathText(0, 1)},
      {"an open Aprons element closes before the waiting paths",
       Blob().Append(first).Append(outline), "  <Aprons>\n  </Aprons>\n\n" + NamedPathText(0, 1)},
  };
  for (const Case& c : cases) {
    kit::KitRun run = RunAirport(c.subrecords);
    EXPECT_EQ(AirportChildren(run), c.expected) << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
  }
}

// A list is written whole or not at all: entries that fit in front of the damage are dropped too.
// The damage stays within its own sub-record, and the walk goes on to the next one.
TEST(TaxiwayDamage, AListThatRunsPastItsSubrecordIsNotWritten) {
  Blob point = TaxiwayPoint(1, 0, kLat45, kLonW120);
  Blob spot = TaxiwayParking(0x0000A10C, 1.0f, 2.0f, kLat45, kLonW120);
  // A stored path takes 20 bytes, so in the paths case below a count of 2 needs 40 bytes while
  // only 30 follow it. Names take 8 bytes each, so the second name there is 6 bytes short.
  Blob path = Blob().U16(0).U16(1).U8(1).Zeros(15);

  struct Case {
    const char* what;
    Blob subrecord;
    const char* list;
  };
  const Case cases[] = {
      {"three points announced, two stored",
       TaxiwayList(0x1A, 3, Blob().Append(point).Append(point)), "taxiway point list"},
      {"a count of 0xFFFF over one point", TaxiwayList(0x1A, 0xFFFF, point), "taxiway point list"},
      // The second spot announces 3 airline codes, but only one follows.
      {"airline codes past the sub-record",
       TaxiwayList(0x1B, 2,
                   Blob()
                       .Append(spot)
                       .Append(TaxiwayParking(0x03000000, 1.0f, 2.0f, kLat45, kLonW120))
                       .Str("AB", false)
                       .Zeros(2)),
       "taxiway parking list"},
      {"a spot's fixed part past the sub-record",
       TaxiwayList(0x1B, 2, Blob().Append(spot).Zeros(12)), "taxiway parking list"},
      {"names", TaxiwayList(0x1D, 2, Blob().Str("N1", false).Zeros(6).Str("N2", false)),
       "taxiway name list"},
      {"paths", TaxiwayList(0x1C, 2, Blob().Append(path).Zeros(10)), "taxiway path list"},
  };
  for (const Case& c : cases) {
    kit::BglFile file;
    kit::AirportSpec airport;
    // The names record after it is still written, and lets a waiting path
    // record be written after it.
    airport.subrecords = Blob().Append(c.subrecord).Append(TaxiNames({"A"}));
    kit::AddAirports(file, {airport});
    // The built bytes are kept because the expected message needs the file offset at which the
    // damaged sub-record landed.
    std::vector<uint8_t> bytes = file.Build();
    kit::KitRun run = kit::Decompile(bytes);

    EXPECT_EQ(ErrorLines(run),
              fmt::format(FMT_COMPILE("Error: {} at 0x{:x} runs past the end of its sub-record\n"),
                          c.list, OffsetOf(bytes, c.subrecord)))
        << c.what;
    EXPECT_EQ(AirportChildren(run), "  <TaxiName index=\"0\" name=\"A\"/>\n\n") << c.what;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.what;
    // A reported error gives exit code 2 even though the document itself is complete and well
    // formed.
    EXPECT_EQ(run.exitCode, 2) << c.what;
  }
}

TEST(TaxiwayDamage, ASubrecordTooShortForItsCountEndsTheAirportsWalk) {
  struct Case {
    uint16_t id;
    const char* record;
  };
  // A path record is checked where it stands, not when it is written after
  // the names, so the names after it are not written either.
  const Case cases[] = {{0x1A, "taxiway point record"},
                        {0x1B, "taxiway parking record"},
                        {0x1C, "taxiway path record"},
                        {0x1D, "taxiway name record"}};
  for (const Case& c : cases) {
    // Header and one byte make 7 bytes, one short of the 8 that the header and the 16-bit count
    // need. Unlike a list that overruns, this stops the walk through the airport's sub-records.
    Blob stub = kit::Record(c.id, Blob().U8(1));
    kit::BglFile file;
    kit::AirportSpec airport;
    airport.subrecords = Blob().Append(stub).Append(TaxiNames({"A"}));
    kit::AddAirports(file, {airport});
    std::vector<uint8_t> bytes = file.Build();
    kit::KitRun run = kit::Decompile(bytes);

    EXPECT_EQ(ErrorLines(run),
              fmt::format(FMT_COMPILE("Error: {} at 0x{:x} has an invalid size of 7 bytes\n"),
                          c.record, OffsetOf(bytes, stub)));
    // The intact names record behind the stub is missing from the output, which shows that the
    // walk ended. The XML check that follows confirms the airport element was still closed.
    EXPECT_EQ(AirportChildren(run), "") << c.record;
    EXPECT_EQ(kit::XmlProblem(run.document), "") << c.record;
  }
}

}  // namespace
}  // namespace morvane
