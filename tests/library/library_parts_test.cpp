// The pieces of a library run: CSV fields, the coordinates of the airport
// table, following a document for its counts and airports, finding the
// scenery files of a tree, the report, and the safe writing of a table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "kit/run_kit.h"
#include "kit/sample.h"
#include "library/csv.h"
#include "library/document_census.h"
#include "library/library_index.h"
#include "library/library_run.h"
#include "library/row_spool.h"
#include "library/scenery_files.h"
#include "library/table_file.h"
#include "markup/document_reader.h"
#include "output/platform.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Fields with a comma, a quote, a line feed or a carriage return are put in quotes, with inner
// quotes doubled; others, among them an apostrophe and UTF-8 bytes, come out byte for byte.
TEST(Csv, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    const char* field;
    const char* written;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Smith's Field", "Smith's Field"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::string row;
    AppendCsvField(row, c.field);
    EXPECT_EQ(row, c.written) << c.field;
  }
  // CsvRow joins with commas and ends the row with CR LF; an empty field is nothing between two
  // commas.
  EXPECT_EQ(CsvRow({"a", "", "b,c"}), "a,,\"b,c\"\r\n");
}

// Text that a spreadsheet would run as a formula is kept as text; numbers
// keep their signs.
TEST(Csv, TextCellsAreNeverFormulas) {
  // An apostrophe goes in front of a text that begins with '=', '+', '-', '@', a tab or a carriage
  // return. Further in, the same characters do nothing, as "a=b" and " =x" show. Quoting is
  // applied as well where the field needs it, with the apostrophe inside the quotes.
  struct Case {
    const char* field;
    const char* written;
  } cases[] = {
      {"=1+2", "'=1+2"},
      {"+33", "'+33"},
      {"-x", "'-x"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=HYPERLINK(\"u\",\"c\")", "\"'=HYPERLINK(\"\"u\"\",\"\"c\"\")\""},
      {"a=b", "a=b"},
      {" =x", " =x"},
      {"'x", "'x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string row;
    AppendCsvText(row, c.field);
    EXPECT_EQ(row, c.written) << c.field;
  }
  std::string number;
  // A number goes through AppendCsvField, which adds no apostrophe. CsvRow below takes its cells
  // as text, so there even "-1" gets one.
  AppendCsvField(number, "-33.500000");
  EXPECT_EQ(number, "-33.500000");
  EXPECT_EQ(CsvRow({"=a", "-1"}), "'=a,'-1\r\n");
}

// The value is the degrees plus the minutes / 60, negative for S and W, rounded to six decimals:
// S33 56.4 gives -(33 + 0.94) = -33.940000. A result that rounds to zero loses its minus sign, so
// S00 0.00001 reads 0.000000. Sixty minutes are accepted and carry into the degrees; a negative
// minute, a missing part or trailing text gives no value.
TEST(AirportTable, CoordinatesInDecimalDegrees) {
  struct Case {
    const char* text;
    const char* degrees;  // nullptr: not a coordinate
  } cases[] = {
      {"N47 30.00000", "47.500000"},
      {"S33 56.40000", "-33.940000"},
      {"E007 15.00000", "7.250000"},
      {"W122 15.00000", "-122.250000"},
      {"W180 0.00000", "-180.000000"},
      {"N00 0.00000", "0.000000"},
      {"S00 0.00000", "0.000000"},
      {"S00 0.00001", "0.000000"},
      {"N47 60.00000", "48.000000"},
      {"N47 0.00001", "47.000000"},
      {"N47 0.00004", "47.000001"},
      {"", nullptr},
      {"X47 30.00000", nullptr},
      {"N47", nullptr},
      {"N 30.0", nullptr},
      {"N47 30.0x", nullptr},
      {"N47 -3.0", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = CoordinateDegrees(c.text);
    if (c.degrees) {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(*got, c.degrees) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
    }
  }
}

// A document in this program's form: an airport with two runways (one with
// an Ils child) and an NDB and waypoint of its own, then top-level
// elements of each counted kind.
const std::string kDocument =
    "<?xml version=\"1.0\"?>\r\n\r\n"
    "<!-- lib/a.bgl disassembled by Morvane Tue Dec 22 10:00:00 2026 -->\r\n\r\n"
    "<FSData version=\"9.0\"\r\n"
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\r\n"
    "xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\r\n\r\n"
    "<Airport ident=\"KAB1\"\r\n"
    "  region=\"K7\"\r\n  country=\"Chile\"\r\n"
    "  state=\"\"\r\n  city=\"A &amp; B\"\r\n"
    "  name=\"&quot;Big&quot; Field, North\"\r\n"
    "  lat=\"S33 30.00000\"\r\n  lon=\"W070 15.00000\"\r\n"
    "  alt=\"-1.50M\"\r\n  magvar=\"0.00\">\r\n\r\n"
    "  <Tower\r\n    lat=\"S33 30.00000\"\r\n    lon=\"W070 15.00000\"\r\n    "
    "alt=\"0.00M\"/>\r\n\r\n"
    "  <Runway\r\n    lat=\"S33 30.00000\">\r\n"
    "    <Ils\r\n      ident=\"IAB\"/>\r\n"
    "  </Runway>\r\n\r\n"
    "  <Runway\r\n    lat=\"S33 30.00000\"/>\r\n\r\n"
    "  <Ndb\r\n    ident=\"AB\"/>\r\n\r\n"
    "  <Waypoint\r\n    waypointIdent=\"W1\">\r\n  </Waypoint>\r\n\r\n"
    "</Airport>\r\n\r\n"
    "<Vor\r\n  ident=\"V1\">\r\n</Vor>\r\n\r\n"
    "<Ndb\r\n  ident=\"N1\"/>\r\n\r\n"
    "<Marker\r\n  ident=\"M1\"/>\r\n\r\n"
    "<Waypoint\r\n  waypointIdent=\"W2\">\r\n</Waypoint>\r\n\r\n"
    "<Boundary\r\n  name=\"B\">\r\n</Boundary>\r\n\r\n"
    "<Geopol\r\n  type=\"COASTLINE\">\r\n</Geopol>\r\n\r\n"
    "<Geopol\r\n  type=\"BOUNDARY\">\r\n</Geopol>\r\n\r\n"
    "<ExclusionRectangle\r\n  latitudeMinimum=\"N01 0.00000\"/>\r\n\r\n"
    "<SceneryObject\r\n  lat=\"N01 0.00000\">\r\n  <Trigger>\r\n"
    "    <SceneryObject\r\n      lat=\"N01 0.00000\"/>\r\n  </Trigger>\r\n</SceneryObject>\r\n\r\n"
    "<ModelData\r\n  sourceFile=\"a_00.mdl\"/>\r\n\r\n"
    "<Airport ident=\"KAB2\"\r\n  name=\"Two\"\r\n  lat=\"N47 30.00000\"\r\n"
    "  lon=\"E007 15.00000\"\r\n  alt=\"132.00M\"\r\n  magvar=\"0.00\">\r\n\r\n"
    "</Airport>\r\n\r\n"
    "\r\n</FSData>\r\n";

// The census gets the text in pieces and has to carry a half-read tag, name or entity from one
// Feed to the next, so the results must not depend on the piece size.
TEST(DocumentCensus, CountsElementsAtAnyDepthAndReadsAirports) {
  // The whole document at once, then pieces of 1, 7 and 64 bytes; with 1 a cut falls between any
  // two bytes.
  for (size_t piece : {kDocument.size(), size_t{1}, size_t{7}, size_t{64}}) {
    FileResult result;
    CDocumentCensus census(result);
    for (size_t at = 0; at < kDocument.size(); at += piece) {
      census.Feed(std::string_view(kDocument).substr(at, piece));
    }
    EXPECT_TRUE(census.Finish());
    // Airport, Vor, Ndb, Marker, Waypoint, Boundary, Geopol,
    // ExclusionRectangle, SceneryObject, ModelData.
    std::array<uint64_t, 10> counts = {2, 1, 2, 1, 2, 1, 2, 1, 2, 1};
    // The second Ndb and the second Waypoint are the airport's own, and the second SceneryObject
    // sits inside the Trigger of the first.
    EXPECT_EQ(result.counts, counts) << piece;
    ASSERT_EQ(result.airports.size(), 2u) << piece;
    const AirportRow& a = result.airports[0];
    EXPECT_EQ(a.ident, "KAB1");
    EXPECT_EQ(a.region, "K7");
    EXPECT_EQ(a.country, "Chile");
    EXPECT_EQ(a.state, "");
    // The document writes the ampersand here, and the quotes in the name, as entities; the row
    // holds the plain characters.
    EXPECT_EQ(a.city, "A & B");
    EXPECT_EQ(a.name, "\"Big\" Field, North");
    EXPECT_EQ(a.lat, "-33.500000");
    EXPECT_EQ(a.lon, "-70.250000");
    // The unit letter M is dropped; the sign and the decimals stay as written.
    EXPECT_EQ(a.alt, "-1.50");
    EXPECT_EQ(a.runways, 2u);
    const AirportRow& b = result.airports[1];
    EXPECT_EQ(b.ident, "KAB2");
    // An attribute the airport does not have reads as empty, just like one that is given empty.
    EXPECT_EQ(b.region, "");
    EXPECT_EQ(b.lat, "47.500000");
    EXPECT_EQ(b.lon, "7.250000");
    EXPECT_EQ(b.alt, "132.00");
    EXPECT_EQ(b.runways, 0u);
  }
}

// What an airport's DeleteAirport children delete: the single deletions
// counted by kind, the kinds deleted whole named; deletions of another
// element than the airport's own children are not the airport's.
TEST(DocumentCensus, ReadsTheDeletionsOfEachAirport) {
  // The first airport spreads its deletions over three DeleteAirport elements, which add up. The
  // DeleteStart inside its Runway must not be counted, and the second airport has to start from
  // zero again.
  const std::string document =
      "<FSData>\r\n"
      "<Airport ident=\"KAB1\" lat=\"N1 0.0\" lon=\"E1 0.0\" alt=\"0.00M\">\r\n"
      "  <DeleteAirport\r\n    deleteAllRunways=\"TRUE\"\r\n    deleteAllTaxiways=\"TRUE\"\r\n"
      "    >\r\n"
      "    <DeleteRunway number=\"36\" designator=\"NONE\" surface=\"ASPHALT\"/>\r\n"
      "    <DeleteStart type=\"RUNWAY\" number=\"36\" designator=\"NONE\"/>\r\n"
      "    <DeleteStart type=\"RUNWAY\" number=\"18\" designator=\"NONE\"/>\r\n"
      "  </DeleteAirport>\r\n"
      "  <DeleteAirport>\r\n"
      "    <DeleteFrequency type=\"TOWER\" frequency=\"118.100\"/>\r\n"
      "  </DeleteAirport>\r\n"
      "  <DeleteAirport deleteAllStarts=\"TRUE\"/>\r\n"
      "  <Runway number=\"18\"><DeleteStart/></Runway>\r\n"
      "</Airport>\r\n"
      "<Airport ident=\"KAB2\" lat=\"N1 0.0\" lon=\"E1 0.0\" alt=\"0.00M\"/>\r\n"
      "</FSData>\r\n";
  for (size_t piece : {document.size(), size_t{1}, size_t{5}}) {
    FileResult result;
    CDocumentCensus census(result);
    for (size_t at = 0; at < document.size(); at += piece) {
      census.Feed(std::string_view(document).substr(at, piece));
    }
    EXPECT_TRUE(census.Finish());
    ASSERT_EQ(result.airports.size(), 2u) << piece;
    const AirportRow& a = result.airports[0];
    EXPECT_EQ(a.deletedRunways, 1u) << piece;
    EXPECT_EQ(a.deletedStarts, 2u) << piece;
    EXPECT_EQ(a.deletedFrequencies, 1u) << piece;
    // The kinds are joined over the DeleteAirport elements: Runways and Taxiways from the first,
    // Starts from the third, which has no children.
    EXPECT_EQ(a.deletesAll, "Runways Taxiways Starts") << piece;
    EXPECT_EQ(a.runways, 1u) << piece;
    const AirportRow& b = result.airports[1];
    EXPECT_EQ(b.deletedRunways + b.deletedStarts + b.deletedFrequencies, 0u) << piece;
    EXPECT_EQ(b.deletesAll, "") << piece;
  }
}

// Markup that is no element, and elements in their rarer forms, fed in
// pieces of every size.
TEST(DocumentCensus, SeesOnlyTheElementsOfTheMarkup) {
  // The texts try what a scanner could mistake for an element. A '>' right after the opening of a
  // comment does not close it, so the Vor that follows is not counted; the same holds for an
  // instruction. A counted name has to match whole, so Vortex and Airports count for nothing.
  struct Case {
    const char* name;
    std::string text;
    // Airport, Vor, Ndb, Marker, Waypoint, Boundary, Geopol,
    // ExclusionRectangle, SceneryObject, ModelData.
    std::array<uint64_t, 10> counts;
    // An airport gets its row when it ends: one left open is counted but has no row, and neither
    // has an airport inside another. Runways count as direct children, so the runway within a
    // runway and the one after the end tag leave A at 2.
    std::vector<std::pair<std::string, uint64_t>> airports;  // ident, runways
    // What Finish() returns: false when the text stops inside a tag or a comment, true when merely
    // an element is left open. A tag that is cut short is not counted.
    bool complete;
  } cases[] = {
      {"comment",
       "<!-- <Vor> <Airport ident=\"X\"> - -> --->\r\n<Ndb/>",
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       {},
       true},
      {"comment-that-opens-with-its-end",
       "<!--> <Vor/> --><Ndb/>",
       {0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
       {},
       true},
      {"instruction",
       "<?xml version=\"1.0\"?><?pi <Vor/> ?><?> <Vor/> ?><Marker/>",
       {0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
       {},
       true},
      {"declarations", "<!DOCTYPE x><!><!-><!-x><Vor/>", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, true},
      {"no-element",
       "<>< Vor/><Geopol\r\n  type=\"x\"/>",
       {0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
       {},
       true},
      {"like-counted-names",
       "<Vortex/><Airports/><ModelDatas/><ExclusionRectangleOfTheField/>",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {},
       true},
      {"self-closing-airports",
       "<Airport ident=\"A\"/><Airport/><Airport\r\n  ident=\"B\" />",
       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {{"A", 0}, {"", 0}, {"B", 0}},
       true},
      {"runways-of-the-airport-only",
       "<Airport ident=\"A\" name=\"a/b\"><Runway/><Runway>\r\n<Runway/></Runway>"
       "<Airport ident=\"B\"/></Airport ><Runway/>",
       {2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {{"A", 2}},
       true},
      {"nested-counted",
       "<SceneryObject><Trigger><SceneryObject/></Trigger></SceneryObject>",
       {0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
       {},
       true},
      {"ends-inside-a-tag", "<Vor/><Ndb ident=\"x\"", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, false},
      {"ends-inside-a-comment", "<Vor/><!-- x --", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, false},
      {"airport-left-open",
       "<Airport ident=\"A\"><Runway/>",
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {},
       true},
  };
  for (const Case& c : cases) {
    // Every size from 1 to the whole text, so that a cut falls at each position at least once:
    // size k puts its first cut after k bytes.
    for (size_t piece = 1; piece <= c.text.size(); ++piece) {
      FileResult result;
      CDocumentCensus census(result);
      for (size_t at = 0; at < c.text.size(); at += piece) {
        census.Feed(std::string_view(c.text).substr(at, piece));
      }
      EXPECT_EQ(census.Finish(), c.complete) << c.name << " " << piece;
      EXPECT_EQ(result.counts, c.counts) << c.name << " " << piece;
      std::vector<std::pair<std::string, uint64_t>> airports;
      for (const AirportRow& a : result.airports) airports.emplace_back(a.ident, a.runways);
      EXPECT_EQ(airports, c.airports) << c.name << " " << piece;
    }
  }
}

// The airports' pictures are named as the run that draws them names them:
// after the document, one name per identifier, of the top-level airports
// that have an end tag.
TEST(DocumentCensus, NamesThePicturesOfTheTopLevelAirports) {
  // Of the five airports, the one closed in its own tag gets no picture. The ampersand of an
  // identifier becomes '_', the second KAB1 gets the suffix _2, and an empty identifier is
  // replaced by the word airport.
  const std::string text =
      "<FSData>\r\n<Airport ident=\"KAB1\">\r\n</Airport>\r\n"
      "<Airport ident=\"K&amp;1\"></Airport>\r\n<Airport ident=\"KAB1\"></Airport>\r\n"
      "<Airport ident=\"KAB9\"/>\r\n<Airport ident=\"\"></Airport>\r\n</FSData>\r\n";
  FileResult result;
  CDocumentCensus census(result);
  census.NamePictures("sub/ap");
  census.Feed(text);
  EXPECT_TRUE(census.Finish());
  std::vector<std::string> pictures;
  for (const AirportRow& a : result.airports) pictures.push_back(a.picture);
  std::vector<std::string> expected = {"sub/ap_KAB1.svg", "sub/ap_K_1.svg", "sub/ap_KAB1_2.svg", "",
                                       "sub/ap_airport.svg"};
  EXPECT_EQ(pictures, expected);
}

// The sample's document in pieces of many sizes: the same counts and rows
// as in one piece, and the counts the document reader sees.
TEST(DocumentCensus, FollowsTheSampleInPiecesOfAnySize) {
  // CDocumentReader serves as a second, separate reading of the same text: the census of the whole
  // document is compared with it, and the censuses in pieces are then compared with that one.
  kit::KitRun run = kit::Decompile(kit::BuildSample());
  const std::string& doc = run.document;
  std::array<uint64_t, 10> counts{};
  std::vector<std::string> idents;
  CDocumentReader reader(
      [&](const XmlElement& e) {
        // The sums follow the order of kCountedElements, which has to be the order of
        // FileResult::counts for the comparison below.
        for (size_t k = 0; k < kCountedElements.size(); ++k)
          counts[k] += e.name == kCountedElements[k];
        // This relies on each airport of the sample having an ident attribute.
        if (e.name == "Airport") idents.push_back(*e.Find("ident"));
      },
      nullptr);
  reader.Feed(doc);
  ASSERT_TRUE(reader.Finish());
  // Without an airport in the sample the comparisons of the rows below would prove nothing.
  ASSERT_GT(counts[0], 0u);

  FileResult whole;
  CDocumentCensus one(whole);
  one.Feed(doc);
  EXPECT_TRUE(one.Finish());
  EXPECT_EQ(whole.counts, counts);
  std::vector<std::string> wholeIdents;
  for (const AirportRow& a : whole.airports) wholeIdents.push_back(a.ident);
  EXPECT_EQ(wholeIdents, idents);

  for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{13}, size_t{100}, size_t{4099}}) {
    FileResult result;
    CDocumentCensus census(result);
    // Pieces of growing sizes from `step` on, so that every kind of cut
    // comes up.
    size_t size = step;
    // `at` moves on by the size just fed before the size changes; the other order would skip or
    // repeat text. Step 1 gives 1, 2, 3 up to 97 and then 1 again; step 13 gives 13, 26 and so on
    // to 104, then 20.
    for (size_t at = 0; at < doc.size(); at += size, size = size % 97 + step) {
      census.Feed(std::string_view(doc).substr(at, size));
    }
    EXPECT_TRUE(census.Finish());
    EXPECT_EQ(result.counts, whole.counts) << step;
    ASSERT_EQ(result.airports.size(), whole.airports.size()) << step;
    for (size_t i = 0; i < whole.airports.size(); ++i) {
      const AirportRow& a = result.airports[i];
      const AirportRow& b = whole.airports[i];
      // Comparing the written rows compares the table's columns at once; the file name is the same
      // on both sides and plays no part.
      EXPECT_EQ(AirportTableRow(a, "f"), AirportTableRow(b, "f")) << step << " " << i;
    }
  }
}

// Every field of a row, to compare rows whole.
std::vector<std::string> Fields(const AirportRow& r) {
  return {r.ident,
          r.region,
          r.country,
          r.state,
          r.city,
          r.name,
          r.lat,
          r.lon,
          r.alt,
          r.picture,
          std::to_string(r.runways)};
}

// Rows come back from the spool as they went in, in order: those kept in
// it, then those still held; a spool that cannot be made keeps them held.
// No file of the spool is left in its folder.
TEST(RowSpool, GivesBackEachFilesRowsInOrder) {
  // Two results take turns with one spool, so the rows of each have to be found again among those
  // of the other.
  const std::string dir = kit::ScratchDir("row-spool");
  // Values that a careless format would break: a NUL byte inside the state, quotes, a comma and a
  // line end in the name, and a runway count of 2 to the power of 40, which needs more than 32
  // bits.
  const AirportRow a{"KAB1",
                     "K7",
                     "Chile",
                     std::string("a\0b", 3),
                     "Santiago",
                     "O'Hare \"North\",\r\n",
                     "-33.500000",
                     "-70.250000",
                     "1.50",
                     uint64_t{1} << 40,
                     "field_KAB1.svg",
                     0,
                     0,
                     0,
                     ""};
  // The name alone is longer than kHeldBytes, so this row is over that size whatever else is held.
  AirportRow big{"KBIG", "", "", "", "", std::string(CRowSpool::kHeldBytes + 5, 'n'), "", "", "", 0,
                 "",     0,  0,  0,  ""};
  AirportRow c{"KC", "R", "", "", "", "", "1.000000", "2.000000", "", 2, "", 0, 0, 0, ""};
  for (bool made : {true, false}) {
    SCOPED_TRACE(made);
    {
      // The folder "missing" does not exist, so in the second round no spool file can be made
      // there and the rows have to stay in their results.
      CRowSpool spool(made ? dir : dir + "/missing");
      FileResult one, two;
      one.airports.push_back(a);
      spool.Keep(one);
      two.airports.push_back(big);
      spool.Keep(two);
      one.airports.push_back(c);
      one.airports.push_back(big);
      spool.Keep(one);
      one.airports.push_back(a);  // held
      EXPECT_EQ(spool.Used(), made);
      // A spool that was made has taken all but the row added after the last Keep; otherwise the
      // result still holds a, c, big and a.
      EXPECT_EQ(one.airports.size(), made ? 1u : 4u);

      std::vector<std::vector<std::string>> got;
      std::string error;
      auto take = [&](const AirportRow& row) {
        got.push_back(Fields(row));
        return true;
      };
      EXPECT_TRUE(spool.ForEach(one, take, error));
      EXPECT_EQ(got, (std::vector<std::vector<std::string>>{Fields(a), Fields(c), Fields(big),
                                                            Fields(a)}));
      got.clear();
      EXPECT_TRUE(spool.ForEach(two, take, error));
      EXPECT_EQ(got, std::vector<std::vector<std::string>>{Fields(big)});
      EXPECT_EQ(error, "");

      // A row that says stop ends the reading there, without an error.
      size_t calls = 0;
      // The callback accepts the first row and refuses the second, so there are two calls. The
      // empty error is what tells such a stop from a failed read, as ForEach returns false here.
      EXPECT_FALSE(spool.ForEach(
          one, [&](const AirportRow&) { return ++calls < 2; }, error));
      EXPECT_EQ(calls, 2u);
      EXPECT_EQ(error, "");
    }
    // Checked after the inner block has ended, so that the spool's destructor has run.
    EXPECT_TRUE(fs::is_empty(kit::Path(dir)));
  }
}

// Headers and rows come from separate functions that have to agree on their columns. The flag adds
// area, area_title and layer at the end, so the columns before them keep their places.
TEST(IndexTables, HeaderAndRows) {
  EXPECT_EQ(IndexHeader(),
            "file,status,exit,document,Airport,Vor,Ndb,Marker,Waypoint,Boundary,Geopol,"
            "ExclusionRectangle,SceneryObject,ModelData,problems,first_problem\r\n");
  EXPECT_EQ(AirportHeader(),
            "ident,region,country,state,city,name,lat,lon,alt,runways,file,in_effect\r\n");
  EXPECT_EQ(IndexHeader(true),
            "file,status,exit,document,Airport,Vor,Ndb,Marker,Waypoint,Boundary,Geopol,"
            "ExclusionRectangle,SceneryObject,ModelData,problems,first_problem,area,area_title,"
            "layer\r\n");
  EXPECT_EQ(AirportHeader(true),
            "ident,region,country,state,city,name,lat,lon,alt,runways,file,in_effect,area,"
            "area_title,layer\r\n");
  FileResult r;
  r.file = "a,b/c.bgl";
  r.document = "a,b/c.xml";
  r.exitCode = 2;
  r.status = FileStatus::kPartial;
  r.counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  r.problems = 3;
  r.firstProblem = "Error: \"x\" at 0x10";
  // The file names are quoted for their comma and the message for its quotes, which are doubled;
  // the status is written as a word, the exit code as a number.
  EXPECT_EQ(IndexRow(r),
            "\"a,b/c.bgl\",partial,2,\"a,b/c.xml\",1,2,3,4,5,6,7,8,9,10,3,"
            "\"Error: \"\"x\"\" at 0x10\"\r\n");
  AirportRow a{"KAB1",
               "K7",
               "Chile",
               "",
               "Santiago",
               "O'Hare \"North\"",
               "-33.500000",
               "-70.250000",
               "1.50",
               3,
               {},
               0,
               0,
               0,
               {}};
  // This form ends after the file and writes no in_effect value. The picture and the deletions of
  // the row have no column in the table.
  EXPECT_EQ(AirportTableRow(a, "x.bgl"),
            "KAB1,K7,Chile,,Santiago,\"O'Hare \"\"North\"\"\",-33.500000,-70.250000,1.50,3,"
            "x.bgl\r\n");
  r.area = "012";
  r.areaTitle = "=Addon, \"One\"";
  r.layer = -3;
  // The fuller form takes the file from the result and the in_effect word from the caller. The
  // title begins with '=', so it gets the apostrophe as well as the quotes, while latitude,
  // longitude and layer are written as numbers and keep a bare minus. The area is copied as it
  // stands, with its leading zero.
  EXPECT_EQ(AirportTableRow(a, r, true, "undefined"),
            "KAB1,K7,Chile,,Santiago,\"O'Hare \"\"North\"\"\",-33.500000,-70.250000,1.50,3,"
            "\"a,b/c.bgl\",undefined,012,\"'=Addon, \"\"One\"\"\",-3\r\n");
  EXPECT_EQ(IndexRow(r, true),
            "\"a,b/c.bgl\",partial,2,\"a,b/c.xml\",1,2,3,4,5,6,7,8,9,10,3,"
            "\"Error: \"\"x\"\" at 0x10\",012,\"'=Addon, \"\"One\"\"\",-3\r\n");
}

// The name has to end in .bgl in any mix of case, and a bare ".bgl" is enough. JoinPath is checked
// for each system, as what counts as a separator differs.
TEST(SceneryFiles, ExtensionInAnyCase) {
  struct Case {
    const char* name;
    bool scenery;
  } cases[] = {{"a.bgl", true},   {"A.BGL", true}, {"b.Bgl", true},      {".bgl", true},
               {"a.bg", false},   {"abgl", false}, {"a.bgl.xml", false}, {"bgl", false},
               {"a.bglx", false}, {"a_bgl", false}};
  for (const Case& c : cases) EXPECT_EQ(HasSceneryExtension(c.name), c.scenery) << c.name;
#ifdef _WIN32
  EXPECT_EQ(JoinPath("lib", "a\\b.bgl"), "lib\\a\\b.bgl");
  EXPECT_EQ(JoinPath("lib/", "a.bgl"), "lib/a.bgl");
  EXPECT_EQ(JoinPath("C:\\scn\\", "a.bgl"), "C:\\scn\\a.bgl");
  // No separator goes after a bare drive: "D:a.bgl" is relative to the current folder of that
  // drive, whereas one with a backslash would start at its root.
  EXPECT_EQ(JoinPath("D:", "a.bgl"), "D:a.bgl");
#else
  EXPECT_EQ(JoinPath("lib", "a/b.bgl"), "lib/a/b.bgl");
  EXPECT_EQ(JoinPath("lib/", "a.bgl"), "lib/a.bgl");
  EXPECT_EQ(JoinPath("/", "a.bgl"), "/a.bgl");
  EXPECT_EQ(JoinPath("lib\\", "a.bgl"), "lib\\/a.bgl");  // a backslash is a letter of a name here
#endif
}

// Links to folders and FIFOs: POSIX systems.
#ifndef _WIN32
TEST(SceneryFiles, WalksTheTreeInPathOrderWithoutFollowingFolderLinks) {
  // One of these folders is named like a scenery file: it has to be walked, not listed.
  std::string dir = kit::ScratchDir("walk");
  for (const char* sub : {"a", "a/b", "a.bgl", "z", "empty"})
    fs::create_directories(dir + "/" + sub);
  // Three bytes in each file, so that the sizes in the listing can be checked, also for the file
  // reached through a link.
  std::vector<uint8_t> some = {1, 2, 3};
  for (const char* f : {"top.bgl", "a/z.bgl", "a/b/c.BGL", "a.bgl/x.bgl", "z/Up.Bgl",
                        "a/readme.txt", "a/b/c.xml", "z/bgl"}) {
    kit::WriteFile(dir + "/" + f, some);
  }
  // The link leads from a/b to a, so a walk that followed it would come round to a/b/loop again
  // and again.
  fs::create_directory_symlink("..", dir + "/a/b/loop");            // back up the tree
  fs::create_directory_symlink(dir + "/a", dir + "/z/a-link.bgl");  // a folder named like a file
  fs::create_symlink("../top.bgl", dir + "/z/alias.bgl");           // a file through a link
  fs::create_symlink("missing.bgl", dir + "/z/dangling.bgl");
  // Opening a FIFO for reading normally waits until something opens it for writing, so a run that
  // took it for a scenery file could hang.
  ASSERT_EQ(mkfifo((dir + "/z/pipe.bgl").c_str(), 0600), 0);

  SceneryListing listing = FindSceneryFiles(dir);
  EXPECT_EQ(listing.error, "");
  std::vector<std::string> names;
  for (const SceneryFile& f : listing.files) {
    names.push_back(f.relative);
    EXPECT_EQ(f.problem, "") << f.relative;
  }
  // The order goes name by name along the path: folder a comes before a.bgl, though '.' (0x2E) is
  // below '/' (0x2F) and a sort of the whole strings would put a.bgl/x.bgl first. Within z a
  // capital U comes before a small a. The folder links, the dangling link and the FIFO are left
  // out without an error.
  std::vector<std::string> expected = {"a/b/c.BGL", "a/z.bgl",  "a.bgl/x.bgl",
                                       "top.bgl",   "z/Up.Bgl", "z/alias.bgl"};
  EXPECT_EQ(names, expected);
  for (const SceneryFile& f : listing.files) EXPECT_EQ(f.size, 3u) << f.relative;

  SceneryListing missing = FindSceneryFiles(dir + "/none");
  EXPECT_EQ(missing.error,
            "Error: unable to read folder " + dir + "/none: No such file or directory");
}

#endif

// A clean file gets no line of its own. "(and 2 more)" is the number of problems less the one
// shown, so it appears for 3 and not for 1. The last line counts the files by status.
TEST(Report, EachFileThatWasNotCleanThenTheCounts) {
  std::vector<FileResult> results(5);
  const char* names[] = {"a.bgl", "b/c.bgl", "d.bgl", "e.bgl", "f.bgl"};
  FileStatus statuses[] = {FileStatus::kOk, FileStatus::kPartial, FileStatus::kFailed,
                           FileStatus::kOtherKind, FileStatus::kPartial};
  for (size_t i = 0; i < results.size(); ++i) {
    results[i].file = names[i];
    results[i].status = statuses[i];
  }
  results[1].problems = 3;
  results[1].firstProblem = "Error: unexpected ID for airport record";
  results[2].problems = 1;
  results[2].firstProblem = "Error: unable to open output file d.xml: not a regular file";
  results[3].problems = 1;
  results[3].firstProblem =
      "Error: BGL is not of a type that can be disassembled by this program: e.bgl: empty file";
  results[4].problems = 1;
  results[4].firstProblem = "Warning: x";

  std::vector<std::string> all = ReportLines(results, {true, true, true, true, true}, false);
  std::vector<std::string> expected = {
      "partial b/c.bgl: Error: unexpected ID for airport record (and 2 more)",
      "failed d.bgl: Error: unable to open output file d.xml: not a regular file",
      "other-kind e.bgl: Error: BGL is not of a type that can be disassembled by this program: "
      "e.bgl: empty file",
      "partial f.bgl: Warning: x",
      "5 scenery files: 1 clean, 2 with problems, 1 not decompiled, 1 not of this kind",
  };
  EXPECT_EQ(all, expected);

  // Two files are done here, so the other three are neither listed nor counted by status; the
  // total stays 5 and the last line gives them as not done.
  std::vector<std::string> interrupted =
      ReportLines(results, {true, true, false, false, false}, true);
  std::vector<std::string> expectedInterrupted = {
      "partial b/c.bgl: Error: unexpected ID for airport record (and 2 more)",
      "5 scenery files: 1 clean, 1 with problems, 0 not decompiled, 0 not of this kind, 3 not "
      "done (interrupted)",
  };
  EXPECT_EQ(interrupted, expectedInterrupted);
}

// The names in a folder, to see that no temporary file stayed.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  // The directory iterator gives the names in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TableFile, ReplacesOnlyItsOwnTables) {
  // An existing file passes as one of ours by its header: the older table begins with all of it,
  // while "ident,na" has just a part and is refused without force. A folder is refused even with
  // force.
  const std::string header = "ident,name\r\n";
  const std::string table = header + "KAB1,One\r\n";
  // These bytes are put in a file named t.csv, so a scenery file has to be known by its content
  // and not by its name; force does not lift that refusal.
  const std::vector<uint8_t> scenery = {0x01, 0x02, 0x92, 0x19, 0x38, 0, 0, 0};
  const std::string theirs = "ident;name\r\nmine\r\n";
  struct Case {
    const char* name;
    int before;  // 0 none, 1 an older table, 2 someone else's, 3 a scenery file,
                 // 4 a folder, 5 a link to nowhere, 6 a table of ours cut short
    bool force;
    const char* reason;  // nullptr: written
  } cases[] = {
      {"new", 0, false, nullptr},
      {"older", 1, false, nullptr},
      {"theirs", 2, false, "it was not written by Morvane (--force replaces it)"},
      {"theirs-forced", 2, true, nullptr},
      {"scenery", 3, false, "it is a scenery file"},
      {"scenery-forced", 3, true, "it is a scenery file"},
      {"folder", 4, true, "not a regular file"},
      {"dangling", 5, false, nullptr},
      {"short", 6, false, "it was not written by Morvane (--force replaces it)"},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    if (c.before == 5) continue;  // the Windows build's library cannot make links
#endif
    std::string dir = kit::ScratchDir(std::string("table-") + c.name);
    std::string path = dir + "/t.csv";
    std::string before;
    switch (c.before) {
      case 1:
        before = header + "OLD,Old\r\n";
        break;
      case 2:
        before = theirs;
        break;
      case 3:
        before.assign(scenery.begin(), scenery.end());
        break;
      case 6:
        before = "ident,na";
        break;
    }
    // For a new table, a folder and a link `before` is empty, so no file is written in their
    // place.
    if (!before.empty()) kit::WriteFile(path, std::vector<uint8_t>(before.begin(), before.end()));
    if (c.before == 4) fs::create_directory(path);
    if (c.before == 5) fs::create_symlink("nowhere.csv", path);

    // The callback writes just the rows, since WriteTableFile puts the header in front of them
    // itself.
    std::string error = WriteTableFile(
        path, header, [&](CTableFile& file) { file.Write(table.substr(header.size())); }, c.force);
    if (c.reason) {
      EXPECT_EQ(error, "Error: unable to open output file " + path + ": " + c.reason) << c.name;
      // After a refusal the old content has to be there byte for byte; a folder has none to read.
      if (c.before != 4) {
        EXPECT_EQ(kit::ReadFile(path), before) << c.name;
      }
    } else {
      EXPECT_EQ(error, "") << c.name;
      EXPECT_EQ(kit::ReadFile(path), table) << c.name;
      // A link is replaced by a regular file and not written through.
      EXPECT_FALSE(fs::is_symlink(path)) << c.name;
    }
    // A single name in the folder shows that no temporary file stayed and that nowhere.csv, the
    // target of the link, was not created.
    EXPECT_EQ(Names(dir), std::vector<std::string>{"t.csv"}) << c.name;
  }
}

}  // namespace
}  // namespace morvane
