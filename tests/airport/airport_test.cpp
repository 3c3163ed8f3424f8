// The airport record, its starts, frequencies, helipads and deletions, and
// the joins with the name list and the airport summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "airport/airport_section.h"
#include "kit/airport_kit.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"
#include "kit/taxiway_kit.h"
#include "navaids/ndb_section.h"
#include "objects/object_section.h"
#include "waypoints/waypoint_section.h"
#include "xref/airport_summary.h"
#include "xref/name_list.h"

namespace morvane {
namespace {

using kit::AirportSpec;
using kit::BglFile;
using kit::Blob;
using kit::NameListSpec;

// Raw positions in whole steps of 2^24: latitude 90 - 5.625 n degrees,
// longitude 7.5 m - 180 degrees, so that the expected texts are exact.
constexpr uint32_t Raw(uint32_t n) { return n << 24; }

// A file with the given name list, airport summary records and one airport
// subsection per entry of `subsections`.
std::vector<uint8_t> AirportFile(const std::vector<NameListSpec>& names,
                                 const std::vector<Blob>& summaries,
                                 const std::vector<std::vector<AirportSpec>>& subsections) {
  // Section 39 holds the name list, 44 the airport summary and 3 the airports. The middle value of
  // a subsection is its record count, so it has to agree with the blob that follows it; a name
  // list goes in as one record, however many entries it has.
  BglFile file;
  file.Section(39, {{0, 1, kit::NameListRecord(names)}});
  // Without summaries the file has no section 44 at all, which is how most tests here keep
  // Services out of the expected text.
  if (!summaries.empty()) {
    file.Section(44, {{0, static_cast<uint32_t>(summaries.size()), Blob().Append(summaries)}});
  }
  std::vector<kit::Subsection> airports;
  for (const auto& records : subsections) {
    Blob data;
    for (const AirportSpec& a : records) data.Append(kit::AirportRecord(a));
    airports.push_back({0, static_cast<uint32_t>(records.size()), data});
  }
  file.Section(3, airports);
  return file.Build();
}

// exitCode: 0 for a clean run, 2 when the run reports a problem.
kit::KitRun Decompiled(const std::vector<uint8_t>& bytes, int exitCode = 0) {
  // The checks are EXPECT, not ASSERT, so a wrong exit code still lets the caller compare the body
  // and the console. The document has to be well-formed XML even after damaged input, because
  // elements already opened are closed all the same.
  kit::KitRun r = kit::Decompile(bytes);
  EXPECT_EQ(r.exitCode, exitCode);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  return r;
}

// The file offset of the first copy of `piece` in `file`.
uint32_t OffsetIn(const std::vector<uint8_t>& file, const Blob& piece) {
  // Searching for the bytes spares the tests any knowledge of where the kit places its sections.
  // The piece has to be long enough to occur nowhere earlier in the file; when it is not found the
  // check fails and the result is the file's size.
  auto it = std::search(file.begin(), file.end(), piece.bytes().begin(), piece.bytes().end());
  EXPECT_NE(it, file.end());
  return static_cast<uint32_t>(it - file.begin());
}

// Gives file offsets the form they have in the console messages: lower case and without leading
// zeros. At most "0x", eight digits and the terminator are written, 11 of the 16 bytes.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// What a run with airports only prints when nothing is wrong. Tests of damaged input append their
// problem line to it, so the comparison also proves that no second problem is reported.
const std::string kProgress =
    "Analyzing file kit.bgl\n"
    "File contains airport data\n"
    "Disassembling airport section ...\n";

// Raw(8) is 90 - 5.625 * 8 = 45 degrees north and Raw(32) is 7.5 * 32 - 180 = 60 degrees east, the
// position that PlainAirport expects. Change both together.
AirportSpec Airport(const std::string& ident, Blob subrecords = Blob()) {
  AirportSpec a;
  a.ident = ident;
  a.rawLat = Raw(8);
  a.rawLon = Raw(32);
  a.subrecords = std::move(subrecords);
  return a;
}

// The lines of an airport without tower at Raw(8), Raw(32), with the kit's
// default places, the given name and `children` inside.
std::string PlainAirport(const std::string& ident, const std::string& children = "",
                         const std::string& name = "Airport") {
  // The line ends are plain LF, as in the text that Body() returns, although the document itself
  // has CR LF. The values have to agree with the defaults of the kit's name list and with the
  // position set in Airport().
  return "<Airport ident=\"" + ident +
         "\"\n"
         "  region=\"Region\"\n  country=\"Country\"\n"
         "  state=\"State\"\n  city=\"City\"\n"
         "  name=\"" +
         name +
         "\"\n"
         "  lat=\"N45 0.00000\"\n"
         "  lon=\"E060 0.00000\"\n"
         "  alt=\"0.00M\"\n"
         "  magvar=\"0.00\">\n\n" +
         children + "</Airport>\n\n";
}

// One long airport covers the packed fields of its sub-records, and a bare one after it shows that
// nothing of the first, such as its tower or services, carries over. The children come out in
// stored order, with the tower before them and the services from the summary after them.
TEST(Airport, TwoAirportsWithEveryChildOfTheirOwn) {
  const std::string longName(50, 'N');
  Blob subs;
  // The start's 0x11 holds the type in its high half (1, RUNWAY) and the designator in its low
  // half (1, LEFT). In the helipads' flags the low half is the type, 0x10 is transparent and 0x20
  // is closed: 0x31 is type H with both, 0x2F is type 15 and closed. The records 0x19 and 0x05 are
  // to leave neither an element nor a problem line.
  subs.Append(kit::StartRecord(9, 0x11, Raw(15), Raw(8), -2500, 90.25f))
      .Append(kit::ComRecord(6, 118500000, "Tower & <Ground>"))
      .Append(kit::ComRecord(0, 122800000, "", false))
      .Append(kit::Record(0x19, Blob().Zeros(4)))
      .Append(kit::Record(0x05, Blob().Zeros(2)))
      .Append(kit::HelipadRecord(4, 0x31, Raw(8), Raw(8), 1500, 20.5f, 10.0f, 45.0f))
      .Append(kit::HelipadRecord(3, 0x05, Raw(15), Raw(24), 0, 8.0f, 8.0f, 0.0f))
      .Append(kit::HelipadRecord(23, 0x2F, Raw(8), Raw(32), -1500, 30.0f, 15.0f, 359.99f))
      .Append(kit::DeleteAirportRecord(
          0x21, 1, 0, 2,
          Blob().U8(1).U8(36).U8(0).U8(0xF2).U32(0x67D130B0).U32(0xD0000000u | 121500000)))
      .Append(kit::DeleteAirportRecord(0xFF, 3, 3, 3))
      .Append(kit::DeleteAirportRecord(0, 0, 2, 0,
                                       Blob().U8(27).U8(3).U8(1).U8(0).U8(4).U8(9).U8(7).U8(0)))
      .Append(kit::ComRecord(13, 123450000, longName, false));
  // Altitudes are stored in millimetres and written in metres: -1500 gives -1.50M and the tower's
  // 12340 gives 12.34M. Raw(7) gives 50.625 degrees north and 127.5 degrees west, and the tower's
  // Raw(24) is longitude 0, which is written as east.
  AirportSpec first = Airport("KMVN", subs);
  first.rawLat = Raw(7);
  first.rawLon = Raw(7);
  first.altitudeMm = -1500;
  first.magvar = -15.5f;
  first.tower = true;
  first.towerRawLat = Raw(8);
  first.towerRawLon = Raw(24);
  first.towerAltitudeMm = 12340;
  AirportSpec second = Airport("KX2");

  // The summary packs two bits for each fuel, from the lowest up: 0x01002003 has 3 (YES) in the
  // first pair, 2 (PRIOR_REQUEST) in the seventh and 1 (UNKNOWN) in the thirteenth. The six bits
  // of 0xFC000000 lie above these pairs and must give no Fuel line. The names carry characters
  // that need escaping, and a byte E9 that becomes C3 A9 in UTF-8.
  std::vector<uint8_t> bytes =
      AirportFile({{"KMVN", "K1", "United States", "Wash & \"Coast\"", "Caf\xE9", "Morvane Field"},
                   {"KX2", "K2", "Canada", "", "Hope", "O'Brien Strip"}},
                  {kit::AirportSummaryRecord("KMVN", 0xFC000000u | 0x01002003u),
                   kit::AirportSummaryRecord("KX2", 0)},
                  {{first, second}});
  kit::KitRun r = Decompiled(bytes);

  // In the deletions, 0x21 sets bits 0 and 5, approaches and runways, and its single runway is
  // still listed. With 0xFF the three counts of 3 have no entries behind them, and neither a child
  // nor a problem is expected. A deleted frequency has its type in the top four bits: 0x67D130B0
  // is type 6, TOWER, and 131150000 Hz, written as 131.150.
  EXPECT_EQ(r.Body(),
            "<Airport ident=\"KMVN\"\n"
            "  region=\"K1\"\n  country=\"United States\"\n"
            "  state=\"Wash &amp; &quot;Coast&quot;\"\n  city=\"Caf\xC3\xA9\"\n"
            "  name=\"Morvane Field\"\n"
            "  lat=\"N50 37.50000\"\n"
            "  lon=\"W127 30.00000\"\n"
            "  alt=\"-1.50M\"\n"
            "  magvar=\"-15.50\">\n\n"
            "  <Tower\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"E000 0.00000\"\n"
            "    alt=\"12.34M\"/>\n\n"
            "  <Start type=\"RUNWAY\"\n"
            "    number=\"9\" designator=\"LEFT\"\n"
            "    lat=\"N05 37.50000\"\n    lon=\"W120 0.00000\"\n"
            "    alt=\"-2.50M\"\n    heading=\"90.25\"/>\n\n"
            "  <Com type=\"TOWER\"\n"
            "    frequency=\"118.500\"\n"
            "    name=\"Tower &amp; &lt;Ground&gt;\"/>\n\n"
            "  <Com type=\"\"\n"
            "    frequency=\"122.800\"\n"
            "    name=\"\"/>\n\n"
            "  <Helipad type=\"H\"\n"
            "    lat=\"N45 0.00000\"\n    lon=\"W120 0.00000\"\n"
            "    alt=\"1.50M\"\n    heading=\"45.00\"\n"
            "    length=\"20.50M\"\n    width=\"10.00M\"\n"
            "    surface=\"ASPHALT\"\n"
            "    closed=\"TRUE\"\n"
            "    transparent=\"TRUE\"/>\n\n"
            "  <Helipad type=\"5\"\n"
            "    lat=\"N05 37.50000\"\n    lon=\"E000 0.00000\"\n"
            "    alt=\"0.00M\"\n    heading=\"0.00\"\n"
            "    length=\"8.00M\"\n    width=\"8.00M\"\n"
            "    surface=\"\"\n"
            "    transparent=\"FALSE\"/>\n\n"
            "  <Helipad type=\"15\"\n"
            "    lat=\"N45 0.00000\"\n    lon=\"E060 0.00000\"\n"
            "    alt=\"-1.50M\"\n    heading=\"359.99\"\n"
            "    length=\"30.00M\"\n    width=\"15.00M\"\n"
            "    surface=\"TARMAC\"\n"
            "    closed=\"TRUE\"\n"
            "    transparent=\"FALSE\"/>\n\n"
            "  <DeleteAirport\n"
            "    deleteAllApproaches=\"TRUE\"\n"
            "    deleteAllRunways=\"TRUE\"\n"
            "    >\n"
            "    <DeleteRunway\n"
            "      number=\"36\"\n"
            "      designator=\"RIGHT\"\n"
            "      surface=\"GRASS\"/>\n"
            "    <DeleteFrequency\n"
            "      type=\"TOWER\"\n"
            "      frequency=\"131.150\"/>\n"
            "    <DeleteFrequency\n"
            "      type=\"13\"\n"
            "      frequency=\"121.500\"/>\n"
            "  </DeleteAirport>\n\n"
            "  <DeleteAirport\n"
            "    deleteAllApproaches=\"TRUE\"\n"
            "    deleteAllApronLights=\"TRUE\"\n"
            "    deleteAllAprons=\"TRUE\"\n"
            "    deleteAllFrequencies=\"TRUE\"\n"
            "    deleteAllHelipads=\"TRUE\"\n"
            "    deleteAllRunways=\"TRUE\"\n"
            "    deleteAllStarts=\"TRUE\"\n"
            "    deleteAllTaxiways=\"TRUE\"\n"
            "    >\n"
            "  </DeleteAirport>\n\n"
            "  <DeleteAirport\n"
            "    >\n"
            "    <DeleteStart\n"
            "      type=\"RUNWAY\"\n"
            "      number=\"27\"\n"
            "      designator=\"CENTER\"/>\n"
            "    <DeleteStart\n"
            "      type=\"7\"\n"
            "      number=\"4\"\n"
            "      designator=\"0x9\"/>\n"
            "  </DeleteAirport>\n\n"
            "  <Com type=\"13\"\n"
            "    frequency=\"123.450\"\n"
            "    name=\"" +
                longName +
                "\"/>\n\n"
                "  <Services>\n"
                "    <Fuel type=\"73\"\n"
                "      availability=\"YES\"/>\n"
                "    <Fuel type=\"JET\"\n"
                "      availability=\"PRIOR_REQUEST\"/>\n"
                "    <Fuel type=\"JET5\"\n"
                "      availability=\"UNKNOWN\"/>\n"
                "  </Services>\n\n"
                "</Airport>\n\n"
                "<Airport ident=\"KX2\"\n"
                "  region=\"K2\"\n  country=\"Canada\"\n"
                "  state=\"\"\n  city=\"Hope\"\n"
                "  name=\"O'Brien Strip\"\n"
                "  lat=\"N45 0.00000\"\n"
                "  lon=\"E060 0.00000\"\n"
                "  alt=\"0.00M\"\n"
                "  magvar=\"0.00\">\n\n"
                "</Airport>\n\n");
  // Nothing but progress lines: unnamed codes, such as frequency type 13 or helipad type 5, are
  // written as numbers or left empty and do not count as problems.
  EXPECT_EQ(r.out, kProgress);
  // The document's own line ends are CR LF, blank lines included.
  EXPECT_NE(r.document.find("  magvar=\"-15.50\">\r\n\r\n  <Tower\r\n"), std::string::npos);
}

TEST(Airport, NameListEntriesServeOneAirportEach) {
  // Only the names differ between the two KMVN entries, so the name in the output tells which
  // entry an airport was given.
  NameListSpec first{"KMVN"}, second{"KMVN"}, other{"KX2"};
  first.name = "First";
  second.name = "Second";
  // The third KMVN finds no entry left: it and the airport after it in its
  // subsection are not written; the next subsection is.
  std::vector<uint8_t> bytes = AirportFile(
      {first, second, other}, {},
      {{Airport("KMVN"), Airport("KMVN"), Airport("KMVN"), Airport("KX2")}, {Airport("KX2")}});
  kit::KitRun r = Decompiled(bytes, 2);
  // First and Second go out in list order. The single KX2 comes from the second subsection: the
  // one in the first subsection is never reached and so has not used up the KX2 entry.
  EXPECT_EQ(r.Body(), PlainAirport("KMVN", "", "First") + PlainAirport("KMVN", "", "Second") +
                          PlainAirport("KX2"));
  EXPECT_EQ(r.out, kProgress + "Error: airport record without namelist cannot be disassembled\n");
}

// Airports find their entry wherever it stands in the name list: in the
// reverse order of the list, each still takes its own, and entries of the
// same identifier in list order.
TEST(Airport, FindTheirNameListEntriesInAnyOrder) {
  // The airports below are stored as KCC, KBB, KBB, KAA, which is neither the list's order nor an
  // exact reversal of its names: B1 still has to be taken before B2.
  NameListSpec a{"KAA"}, b1{"KBB"}, c{"KCC"}, b2{"KBB"};
  a.name = "A";
  b1.name = "B1";
  c.name = "C";
  b2.name = "B2";
  kit::KitRun r = Decompiled(AirportFile(
      {a, b1, c, b2}, {}, {{Airport("KCC"), Airport("KBB"), Airport("KBB"), Airport("KAA")}}));
  EXPECT_EQ(r.Body(), PlainAirport("KCC", "", "C") + PlainAirport("KBB", "", "B1") +
                          PlainAirport("KBB", "", "B2") + PlainAirport("KAA", "", "A"));
  EXPECT_EQ(r.out, kProgress);
}

// KX2 has its entry but stands after KAAA in the same subsection, so it is lost as well. The run
// still ends with 2 and not 1, because a document was written and only part of the input was left
// out.
TEST(Airport, AMissingNameListEntryWritesNothingOfTheAirport) {
  kit::KitRun r = Decompiled(AirportFile({{"KX2"}}, {}, {{Airport("KAAA"), Airport("KX2")}}), 2);
  EXPECT_EQ(r.Body(), "");
  EXPECT_EQ(r.out, kProgress + "Error: airport record without namelist cannot be disassembled\n");
}

TEST(Airport, SummaryEntriesJoinInFileOrder) {
  // The services expected from 0x3, the lowest pair of bits: fuel 73, YES.
  const std::string fuel73 =
      "  <Services>\n    <Fuel type=\"73\"\n      availability=\"YES\"/>\n"
      "  </Services>\n\n";
  // The services expected from 0xC, the next pair up, which is 3 shifted left by two: fuel 87,
  // YES.
  const std::string fuel87 =
      "  <Services>\n    <Fuel type=\"87\"\n      availability=\"YES\"/>\n"
      "  </Services>\n\n";
  // Two summaries share the identifier KMVN, and their different fuels show which one each airport
  // received. The other two tell a summary of 0 from one that is not 0 but names no fuel.
  kit::KitRun r = Decompiled(AirportFile(
      {{"KMVN"}, {"KMVN"}, {"KX2"}, {"KX3"}},
      {kit::AirportSummaryRecord("KMVN", 0x3), kit::AirportSummaryRecord("KMVN", 0xC),
       kit::AirportSummaryRecord("KX2", 0xFC000000u), kit::AirportSummaryRecord("KX3", 0)},
      {{Airport("KMVN"), Airport("KMVN"), Airport("KX2"), Airport("KX3")}}));
  // The summary of KX2 has bits set only above the fuel pairs, which still opens an empty Services
  // element; the summary of KX3 is 0 and gives none.
  EXPECT_EQ(r.Body(), PlainAirport("KMVN", fuel73) + PlainAirport("KMVN", fuel87) +
                          PlainAirport("KX2", "  <Services>\n  </Services>\n\n") +
                          PlainAirport("KX3"));
}

// A foreign record stands between two good airports, with a further subsection behind it. The
// airport before it and the next subsection are written; the airport right after it is not.
TEST(Airport, RecordsOtherThanAirportsEndTheSubsection) {
  struct Case {
    uint16_t id;
    const char* message;
  } cases[] = {
      {0x3C,
       "Error: this file contains FS X specific code that cannot be analyzed by this program"},
      {0x07, "Error: unexpected ID for airport record"},
  };
  for (const Case& c : cases) {
    BglFile file;
    Blob first = kit::AirportRecord(Airport("KMVN"));
    // The 60 bytes and the 6 of the header make this record longer than the 52-byte fixed part of
    // an airport, so it is its ID that is refused and not its size.
    Blob foreign = kit::Record(c.id, Blob().Zeros(60));
    Blob after = kit::AirportRecord(Airport("KX2"));
    // KX2 has an entry here, so its absence from the output can only come from the subsection
    // having ended, not from a missing name.
    file.Section(39, {{0, 1, kit::NameListRecord({{"KMVN"}, {"KX2"}, {"KX3"}})}});
    file.Section(3, {{0, 3, Blob().Append(first).Append(foreign).Append(after)},
                     {0, 1, kit::AirportRecord(Airport("KX3"))}});
    kit::KitRun r = Decompiled(file.Build(), 2);
    EXPECT_EQ(r.Body(), PlainAirport("KMVN") + PlainAirport("KX3")) << c.id;
    EXPECT_EQ(r.out, kProgress + c.message + "\n") << c.id;
  }
}

// A damaged sub-record ends the walk over the airport's sub-records; the
// airport is still closed and the services still follow. A deletion list
// cut short ends only that record's deletions.
TEST(Airport, DamagedSubrecordsEndTheWalkButCloseTheAirport) {
  // The same good frequency stands before and after each damaged record. The first copy must be
  // written; the second shows whether the walk went on.
  const Blob com = kit::ComRecord(5, 121900000, "Ground");
  const std::string comLines =
      "  <Com type=\"GROUND\"\n    frequency=\"121.900\"\n    name=\"Ground\"/>\n\n";
  // With the 6 bytes of its header this record has 10 bytes, the size given in the message.
  Blob shortStart = kit::Record(0x11, Blob().Zeros(4));
  // Two frequencies are announced but only one entry of 4 bytes is stored. The fixed part ends at
  // byte 12, where the list begins, so the second entry would need bytes 16 to 19 of a record that
  // ends at 16.
  Blob shortDeletion = kit::DeleteAirportRecord(0, 0, 0, 2, Blob().U32(0x67D130B0));
  // In most rows the whole record is bad and the message points at its first byte; in the last
  // only a list inside it is, and the offset is 12. The row "header cut" has just two bytes, so
  // the four bytes of its size are read from the ID and size of the frequency behind it, which
  // gives a value far beyond the airport.
  struct Case {
    const char* what;
    Blob damaged;
    std::string children;  // written from the damaged record on
    std::string message;   // after "Error: ", with %s for its file offset
    size_t messageOffset;  // from the damaged sub-record's first byte
  } cases[] = {
      {"size 0", Blob().U16(0x11).U32(0).Zeros(24), "",
       "airport sub-record at %s has an invalid size of 0 bytes", 0},
      {"size 3", Blob().U16(0x12).U32(3).Zeros(24), "",
       "airport sub-record at %s has an invalid size of 3 bytes", 0},
      {"past the airport", Blob().U16(0x12).U32(400).Zeros(24), "",
       "airport sub-record at %s runs past the end of its airport", 0},
      {"header cut", Blob().U16(0x12), "",
       "airport sub-record at %s runs past the end of its airport", 0},
      {"start shorter than its layout", shortStart, "",
       "start record at %s has an invalid size of 10 bytes", 0},
      {"runway shorter than its layout", kit::Record(0x04, Blob().Zeros(34)), "",
       "runway at %s has an invalid size of 40 bytes", 0},
      {"frequency shorter than its layout", kit::Record(0x12, Blob().Zeros(4)), "",
       "frequency record at %s has an invalid size of 10 bytes", 0},
      {"approach shorter than its layout", kit::Record(0x24, Blob().Zeros(20)), "",
       "approach at %s has an invalid size of 26 bytes", 0},
      {"helipad shorter than its layout", kit::Record(0x26, Blob().Zeros(29)), "",
       "helipad record at %s has an invalid size of 35 bytes", 0},
      {"edge lights shorter than their layout", kit::Record(0x31, Blob().Zeros(17)), "",
       "apron edge lights record at %s has an invalid size of 23 bytes", 0},
      {"deletion shorter than its layout", kit::Record(0x33, Blob().Zeros(5)), "",
       "airport deletion record at %s has an invalid size of 11 bytes", 0},
      {"outline shorter than its layout", kit::Record(0x37, Blob().Zeros(2)), "",
       "apron outline record at %s has an invalid size of 8 bytes", 0},
      {"deletions past the record", shortDeletion,
       "  <DeleteAirport\n    >\n  </DeleteAirport>\n\n" + comLines,
       "frequency deletion list at %s runs past the end of its airport deletion record", 12},
  };
  for (const Case& c : cases) {
    AirportSpec a = Airport("KMVN", Blob().Append(com).Append(c.damaged).Append(com));
    Blob record = kit::AirportRecord(a);
    std::vector<uint8_t> bytes = AirportFile(
        {{"KMVN"}, {"KX2"}}, {kit::AirportSummaryRecord("KMVN", 0x3)}, {{a, Airport("KX2")}});
    // The sub-records of an airport without tower begin 52 bytes into its record. The damaged one
    // follows the first frequency, hence its size, and messageOffset leads on to the list within
    // it.
    uint32_t at =
        OffsetIn(bytes, record) + 52 + static_cast<uint32_t>(com.size() + c.messageOffset);
    kit::KitRun r = Decompiled(bytes, 2);
    // The fuel from summary 0x3 has to follow whatever the damage, and KX2 has to be written after
    // it: a bad sub-record costs its airport the remaining sub-records, but never the next
    // airport.
    EXPECT_EQ(r.Body(),
              PlainAirport("KMVN", comLines + c.children +
                                       "  <Services>\n    <Fuel type=\"73\"\n"
                                       "      availability=\"YES\"/>\n  </Services>\n\n") +
                  PlainAirport("KX2"))
        << c.what;
    std::string message = c.message;
    message.replace(message.find("%s"), 2, Hex(at));
    EXPECT_EQ(r.out, kProgress + "Error: " + message + "\n") << c.what;
  }
}

// Here the airport record itself is damaged. Without a sound size the start of the next record is
// unknown, so the subsection ends there, and KMVN, already written, is kept.
TEST(Airport, DamagedAirportRecordsEndTheSubsection) {
  struct Case {
    const char* what;
    // Zero leaves the size as the kit wrote it. An airport without children has 52 bytes, so 40 is
    // less than the fixed part and 53 is one byte more than the subsection still holds.
    uint32_t size;     // written into the KX2 record's size field
    std::string tail;  // bytes of the subsection after the KMVN record
    const char* message;
  };
  Blob kx2 = kit::AirportRecord(Airport("KX2"));
  Case cases[] = {
      {"below the header", 40, "", "airport record at %s has an invalid size of 40 bytes"},
      {"past the subsection", 53, "", "airport record at %s runs past the end of its subsection"},
      {"header cut", 0, "\x03", "airport record at %s runs past the end of its subsection"},
  };
  for (const Case& c : cases) {
    Blob second = kx2;
    if (c.size) second.Put32(2, c.size);
    Blob data = kit::AirportRecord(Airport("KMVN"));
    uint32_t secondAt = static_cast<uint32_t>(data.size());
    // A row with a tail puts that single byte in the place of the second airport, too little for
    // even an ID and a size.
    if (c.tail.empty()) {
      data.Append(second);
    } else {
      data.Str(c.tail, false);
    }
    BglFile file;
    // Both airports are named, so that the error about KX2 is about its size and not about a
    // missing name.
    file.Section(39, {{0, 1, kit::NameListRecord({{"KMVN"}, {"KX2"}})}});
    file.Section(3, {{0, 2, data}});
    std::vector<uint8_t> bytes = file.Build();
    uint32_t at = OffsetIn(bytes, data) + secondAt;
    kit::KitRun r = Decompiled(bytes, 2);
    EXPECT_EQ(r.Body(), PlainAirport("KMVN")) << c.what;
    std::string message = c.message;
    message.replace(message.find("%s"), 2, Hex(at));
    EXPECT_EQ(r.out, kProgress + "Error: " + message + "\n") << c.what;
  }
}

// A sign group goes to the first airport whose taxiway points' extent holds
// it, both bounds included, in the order of the object list; an airport
// without taxiway points takes none, whatever its position.
TEST(Airport, SignGroupsInsideTheTaxiwayPointExtent) {
  // Raw latitudes grow southwards, so Raw(9) + 1 is just south of Raw(9) and Raw(8) - 1 just north
  // of Raw(8). MAX and MIN lie on corners of KMVN's extent; SOUTH, WEST, EAST and NORTH miss it by
  // a single raw unit, the smallest step there is.
  struct Group {
    const char* label;
    uint32_t rawLat, rawLon;
  } groups[] = {
      {"MAX", Raw(9), Raw(33)},         {"MIN", Raw(8), Raw(32)},
      {"SOUTH", Raw(9) + 1, Raw(32)},   {"WEST", Raw(8), Raw(32) - 1},
      {"EAST", Raw(8), Raw(33) + 1},    {"NORTH", Raw(8) - 1, Raw(33)},
      {"MID", Raw(8) + 5, Raw(32) + 5},
  };
  Blob objects;
  for (const Group& g : groups) {
    kit::SignSpec sign;
    sign.label = g.label;
    objects.Append(kit::SignGroup(g.rawLat, g.rawLon, {sign}, 0));
  }
  // Builds the taxiway point list of one airport from pairs of raw latitude and longitude, with
  // the count taken from the pairs.
  auto points = [](std::vector<std::pair<uint32_t, uint32_t>> latLon) {
    Blob entries;
    for (auto [lat, lon] : latLon) entries.Append(kit::TaxiwayPoint(1, 0, lat, lon));
    return kit::TaxiwayList(0x1A, static_cast<uint32_t>(latLon.size()), entries);
  };
  // KMVN's points span Raw(8)..Raw(9) by Raw(32)..Raw(33); KX2's reach one
  // step further north and south; KX3 lies on the west group but has no
  // points.
  AirportSpec kx3 = Airport("KX3");
  kx3.rawLat = Raw(8);
  kx3.rawLon = Raw(32) - 1;
  BglFile file;
  file.Section(37, {{0, static_cast<uint32_t>(std::size(groups)), objects}});
  // KMVN's two points are opposite corners, and neither coincides with MAX or MIN: only a box
  // around all the points, not nearness to one of them, can give it these signs.
  kit::AddAirports(file,
                   {Airport("KMVN", points({{Raw(9), Raw(32)}, {Raw(8), Raw(33)}})),
                    Airport("KX2", points({{Raw(8) - 1, Raw(32)}, {Raw(9) + 1, Raw(33)}})), kx3});
  // WEST and EAST lie outside both extents, and KX3 has no points.
  kit::KitRun r = Decompiled(file.Build(), 2);

  std::vector<std::string> got;
  std::istringstream lines(r.Body());
  // Keeps just the airport and label lines, in document order, so that the list shows under which
  // airport each sign was written.
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("<Airport ident=") || line.starts_with("    label=")) got.push_back(line);
  }
  // MAX, MIN and MID also lie within KX2's wider extent, but KMVN comes first and takes them. That
  // leaves SOUTH and NORTH for KX2, in the order of the object list and not of latitude.
  EXPECT_EQ(got, (std::vector<std::string>{"<Airport ident=\"KMVN\"", "    label=\"MAX\"/>",
                                           "    label=\"MIN\"/>", "    label=\"MID\"/>",
                                           "<Airport ident=\"KX2\"", "    label=\"SOUTH\"/>",
                                           "    label=\"NORTH\"/>", "<Airport ident=\"KX3\""}));
  // Signs left over are a warning, not an error, yet the line still makes the exit code 2. The two
  // counted in it are WEST and EAST.
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("\nWarning: 2 taxiway sign groups not written: no decompiled airport's "
                      "taxiway points surround them\n"))
      << r.out;
}

// Entries of the lists that name the airport leave them once it is written;
// the others stay for later airports. Sign groups need taxiway points.
TEST(Airport, TakesItsOwnEntriesOutOfTheLists) {
  // The section is run on its own, over a buffer that holds nothing but one airport record, so the
  // lists can be filled by hand and looked at afterwards. A whole run would show only the
  // document.
  Blob record = kit::AirportRecord(Airport("KMVN"));
  CConsole console = CConsole::InMemory();
  CXmlOutput out;
  out.OpenInMemory();
  CRunContext run(ByteView(record.bytes().data(), record.size()), out, console, "x.xml");
  // KMVN stands twice and not first, so the entry taken has to be found by its identifier, and one
  // KMVN has to be left.
  for (const char* ident : {"KX2", "KMVN", "KMVN"}) {
    CNameListEntry e;
    e.m_strIdent = ident;
    run.nameList.Add(e);
  }
  // Unlike names and summaries, NDB and waypoint entries are all taken by the airport they name:
  // both KMVN entries go, although KX2 stands between them.
  for (const char* airport : {"KMVN", "KX2", "KMVN"}) {
    run.airportNdbList.Add(CNdbListEntry{airport, {}});
    run.airportWaypointList.Add(CWaypointListEntry{airport, {}});
  }
  for (const char* ident : {"KMVN", "KMVN"}) {
    run.airportSummaryList.Add(CAirportSummaryEntry{ident, {}});
  }
  // This airport has no taxiway points, so whatever position the entry has, it must still be in
  // the list at the end.
  run.objectList.Add(CObjectListEntry{});

  CAirportSection section(run, SectionEntry{});
  // Offset 0 and a count of 1: the whole buffer serves as the subsection.
  section.ProcessSubsection(0, 1, run.fileData);

  // ASSERT stops the test here when the size is wrong, because front() on an empty list would be
  // undefined. Two entries remain, KX2 and the second KMVN.
  ASSERT_EQ(run.nameList.size(), 2u);
  EXPECT_EQ(run.nameList.Left().front().m_strIdent, "KX2");
  ASSERT_EQ(run.airportNdbList.size(), 1u);
  EXPECT_EQ(run.airportNdbList.Left().front().m_strAirport, "KX2");
  ASSERT_EQ(run.airportWaypointList.size(), 1u);
  EXPECT_EQ(run.airportWaypointList.Left().front().m_strAirport, "KX2");
  // One of the two KMVN summaries is used by the one airport; the other stays for a later airport
  // of the same identifier.
  EXPECT_EQ(run.airportSummaryList.size(), 1u);
  EXPECT_EQ(run.objectList.size(), 1u);
  std::string document = kit::Unix(out.Document());
  EXPECT_TRUE(document.ends_with("</Airport>\n\n")) << document;
}

}  // namespace
}  // namespace morvane
