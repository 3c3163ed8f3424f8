#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "container/run_context.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "navaids/vor_section.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {
namespace {

using kit::Blob;

// Positions whose raw values are exact: N47 48.75000 / W121 52.50000 and
// N45 0.00000 / W120 0.00000.
const uint32_t kLat = kit::RawLat(47.8125);
// The fractions are chosen to give whole hundredths of a minute: 0.8125 * 60 = 48.75 and 0.875 *
// 60 = 52.5.
const uint32_t kLon = kit::RawLon(-121.875);
const uint32_t kLat45 = kit::RawLat(45.0);
const uint32_t kLon120 = kit::RawLon(-120.0);

// Sets just what the tests vary most; region K1, the 113.900 frequency and the remaining values
// are StationSpec defaults, which PlainVor repeats in its text.
kit::StationSpec Vor(uint8_t type, uint8_t flags, const std::string& ident) {
  kit::StationSpec s;
  s.type = type;
  s.flags = flags;
  s.ident = ident;
  s.rawLat = kLat;
  s.rawLon = kLon;
  return s;
}

// The Vor element of Vor(1, 0, ident) with no sub-records.
std::string PlainVor(const std::string& ident) {
  // Flags 0 leave bit 0 clear, which gives nav FALSE and dmeOnly TRUE. The dme attribute does not
  // come from the flags: it says whether a DME sub-record was found, so it is FALSE here.
  return "<Vor\n"
         "  lat=\"N47 48.75000\"\n"
         "  lon=\"W121 52.50000\"\n"
         "  alt=\"0.00M\"\n"
         "  type=\"TERMINAL\"\n"
         "  frequency=\"113.900\"\n"
         "  magvar=\"0.00\"\n"
         "  region=\"K1\"\n"
         "  ident=\"" +
         ident +
         "\"\n"
         "  name=\"\"\n"
         "  nav=\"FALSE\"\n"
         "  dmeOnly=\"TRUE\"\n"
         "  dme=\"FALSE\">\n"
         "</Vor>\n";
}

// The navaid handler over one buffer that stands for one subsection at
// file offset 0.
class NavaidRun {
 public:
  // The order matters: the output is opened before the run context that writes to it is made, and
  // the context exists before the section that works in it.
  explicit NavaidRun(const Blob& data) : bytes_(data) {
    xml_.OpenInMemory();
    run_ = std::make_unique<CRunContext>(File(), xml_, console_, "t.xml");
    section_ = std::make_unique<CNavaidSection>(*run_, SectionEntry{});
  }

  // Walks the whole buffer once. With index true the ILS records are collected and nothing is
  // written; with false the VORs are written. The count is the declared number of records and may
  // differ from what the buffer holds.
  void Pass(bool index, uint32_t count) {
    section_->m_bIndexPass = index;
    section_->ProcessSubsection(0, count, File());
  }
  std::string Document() const { return kit::Unix(xml_.Document()); }
  const std::string& Out() const { return console_.CapturedOut(); }
  const std::string& Err() const { return console_.CapturedErr(); }
  CRunContext& Run() { return *run_; }

 private:
  // The view points into bytes_, and so do the views kept in the ILS list, so the buffer must stay
  // unchanged for as long as the object is used.
  ByteView File() const { return ByteView(bytes_.bytes().data(), bytes_.size()); }

  // Members are destroyed in reverse order, so the section and the run context go before the
  // output, the console and the bytes they use. Keep this order when adding members.
  Blob bytes_;
  CConsole console_ = CConsole::InMemory();
  CXmlOutput xml_;
  std::unique_ptr<CRunContext> run_;
  std::unique_ptr<CNavaidSection> section_;
};

// A pass can write several elements side by side, which is not a complete XML document. Wrapping
// them in one root lets the same check be used on them.
std::string Fragment(const std::string& doc) { return kit::XmlProblem("<r>\n" + doc + "</r>\n"); }

// A file without airports: only the output pass runs, and the ILS between
// the stations is written nowhere.
TEST(Vor, WritesStationsWithTheirDmeAndPassesOverIls) {
  // Bit 0 set means nav TRUE and dmeOnly FALSE; with the DME sub-record below, dme becomes TRUE as
  // well.
  kit::StationSpec vorDme = Vor(3, 0x01, "MVN");
  vorDme.altitudeMm = 3500;
  vorDme.magvar = -15.25f;
  vorDme.range = 1000.0f;   // not written for a VOR
  vorDme.airport = "KMVN";  // region stays K1
  vorDme.subrecords.Append({
      kit::DmeRecord({kLat45, kLon120, 3500, 1852.0f}),
      kit::StationNameRecord("Morvane & <Co>"),
  });
  kit::StationSpec ils = Vor(4, 0, "IMVN");
  ils.airport = "KMVN";
  // The same flag as the first station but no DME sub-record, so dme stays FALSE. This also shows
  // the other ending: no blank line follows "</Vor>" when there is no Dme element.
  kit::StationSpec unnamed = Vor(5, 0x01, "UNN");
  unnamed.frequencyHz = 108000000;
  kit::StationSpec dmeOnly = Vor(2, 0x00, "DMO");
  dmeOnly.altitudeMm = -1500;
  dmeOnly.region = "CY";
  // Name and DME come in the opposite order to the first station, and the output has the same
  // shape. The DME range is in metres: 3704 / 1852 = 2.00N.
  dmeOnly.subrecords.Append(
      {kit::StationNameRecord("DME ONLY"), kit::DmeRecord({kLat, kLon, -1500, 3704.0f})});

  kit::BglFile file;
  file.Section(19, {{0, 4,
                     Blob().Append({kit::StationRecord(vorDme), kit::StationRecord(ils),
                                    kit::StationRecord(unnamed), kit::StationRecord(dmeOnly)})}});
  kit::KitRun run = kit::Decompile(file.Build());

  // The altitude format differs between the two elements: the station's 3500 mm is 3.50M, while
  // the same value in its Dme is 3.500 with three decimals and no unit.
  EXPECT_EQ(run.Body(),
            "<Vor\n"
            "  lat=\"N47 48.75000\"\n"
            "  lon=\"W121 52.50000\"\n"
            "  alt=\"3.50M\"\n"
            "  type=\"HIGH\"\n"
            "  frequency=\"113.900\"\n"
            "  magvar=\"-15.25\"\n"
            "  region=\"K1\"\n"
            "  ident=\"MVN\"\n"
            "  name=\"Morvane &amp; &lt;Co&gt;\"\n"
            "  nav=\"TRUE\"\n"
            "  dmeOnly=\"FALSE\"\n"
            "  dme=\"TRUE\">\n"
            "  <Dme\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"W120 0.00000\"\n"
            "    alt=\"3.500\"\n"
            "    range=\"1.00N\" />\n"
            "</Vor>\n"
            "\n"
            "<Vor\n"
            "  lat=\"N47 48.75000\"\n"
            "  lon=\"W121 52.50000\"\n"
            "  alt=\"0.00M\"\n"
            "  type=\"VOT\"\n"
            "  frequency=\"108.000\"\n"
            "  magvar=\"0.00\"\n"
            "  region=\"K1\"\n"
            "  ident=\"UNN\"\n"
            "  name=\"\"\n"
            "  nav=\"TRUE\"\n"
            "  dmeOnly=\"FALSE\"\n"
            "  dme=\"FALSE\">\n"
            "</Vor>\n"
            "<Vor\n"
            "  lat=\"N47 48.75000\"\n"
            "  lon=\"W121 52.50000\"\n"
            "  alt=\"-1.50M\"\n"
            "  type=\"LOW\"\n"
            "  frequency=\"113.900\"\n"
            "  magvar=\"0.00\"\n"
            "  region=\"CY\"\n"
            "  ident=\"DMO\"\n"
            "  name=\"DME ONLY\"\n"
            "  nav=\"FALSE\"\n"
            "  dmeOnly=\"TRUE\"\n"
            "  dme=\"TRUE\">\n"
            "  <Dme\n"
            "    lat=\"N47 48.75000\"\n"
            "    lon=\"W121 52.50000\"\n"
            "    alt=\"-1.500\"\n"
            "    range=\"2.00N\" />\n"
            "</Vor>\n"
            "\n");
  // No airport section, so no index pass: the ILS is passed over and counted.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.out.find("File contains VOR/ILS data\n"), std::string::npos);
  EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
  EXPECT_TRUE(
      run.out.ends_with("\nWarning: 1 ILS stations not written: no decompiled runway names them\n"))
      << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

TEST(Vor, WarnsOfSurplusRecordsUnknownPartsAndTypes) {
  // Type 7 is unknown, and a glide slope has no place in a VOR. Neither stops the record: the
  // element is written with an empty type, and the name after the unknown sub-record is still
  // read.
  kit::StationSpec odd = Vor(7, 0, "ODD");
  odd.subrecords.Append({kit::GlideSlopeRecord({}), kit::StationNameRecord("AFTER")});
  NavaidRun run(Blob().Append({kit::StationRecord(Vor(1, 0, "ONE")), kit::StationRecord(odd),
                               kit::StationRecord(Vor(1, 0, "TRE"))}));
  // One record is declared and three are present, so the second and third each bring a warning.
  run.Pass(false, 1);

  std::string odds = PlainVor("ODD");
  // Builds the expected text by cutting the 8 letters of TERMINAL and swapping the 7 characters of
  // name="" for the name that was read.
  odds.replace(odds.find("TERMINAL"), 8, "");
  odds.replace(odds.find("name=\"\""), 7, "name=\"AFTER\"");
  EXPECT_EQ(run.Document(), PlainVor("ONE") + odds + PlainVor("TRE"));
  // The order shows the steps: the surplus warning comes before the record's sub-records are
  // looked at. The type error is missing here because it goes to the error stream.
  EXPECT_EQ(run.Out(),
            "Warning: more records in Navaid section than expected\n"
            "Internal Error: unknown subrecord in VOR\n"
            "Warning: more records in Navaid section than expected\n");
  EXPECT_EQ(run.Err(), "Error: unknown VOR Type\n");
}

// A foreign record gets the section's own line whatever its size field
// holds.
TEST(Vor, IllegalRecordEndsTheSubsection) {
  // The same foreign id with three sizes: 46, which is correct (6 + 40), then 0, then 4000, which
  // runs past the subsection. The id must be judged before the size, or the last two would get a
  // size message instead.
  const Blob foreign[] = {kit::Record(0x17, Blob().Zeros(40)), Blob().U16(0x17).U32(0).Zeros(40),
                          Blob().U16(0x17).U32(4000).Zeros(40)};
  for (const Blob& record : foreign) {
    // Joins the low two bytes of the size field, so a failure shows 46, 0 or 4000 and tells which
    // record it was.
    SCOPED_TRACE(record.bytes()[2] | record.bytes()[3] << 8);
    Blob first = kit::StationRecord(Vor(1, 0, "ONE"));
    Blob data = Blob().Append(first).Append(record);
    data.Append(kit::StationRecord(Vor(1, 0, "TWO")));
    kit::BglFile file;
    file.Section(19, {{0, 3, data}, {0, 1, kit::StationRecord(Vor(1, 0, "TRE"))}});
    std::vector<uint8_t> bytes = file.Build();

    // The foreign record's file offset: where the subsection's data lies in
    // the file, plus the first record.
    auto at = std::search(bytes.begin(), bytes.end(), data.bytes().begin(), data.bytes().end());
    ASSERT_NE(at, bytes.end());
    char line[64];
    // The offset is padded to 16 places in upper-case hex, and %X takes an unsigned int, hence the
    // cast.
    std::snprintf(line, sizeof line, "Error: ilegal record in navaid section at %16X\n",
                  static_cast<unsigned>(at - bytes.begin() + first.size()));

    kit::KitRun run = kit::Decompile(bytes);
    // "TWO" stands after the foreign record and is lost, while "TRE" is in the next subsection and
    // is still written.
    EXPECT_EQ(run.Body(), PlainVor("ONE") + PlainVor("TRE"));
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("invalid size"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("runs past"), std::string::npos) << run.out;
  }
}

// Damaged records end the walk of their subsection; damaged sub-records end
// the walk of their record, which is still written with what was read.
TEST(Vor, DamageIsReportedWhereItLies) {
  Blob good = kit::StationRecord(Vor(1, 0, "ONE"));  // 40 bytes at offset 0
  kit::StationSpec named = Vor(1, 0, "TWO");
  named.subrecords.Append(kit::StationNameRecord("N"));  // 8 bytes at 40
  // 6 + 14 = 20 bytes, a complete sub-record by its own size but too short for a DME.
  Blob shortDme = kit::Record(0x16, Blob().Zeros(14));
  Blob ilsHeader = kit::StationRecord(Vor(4, 0, "IMVN"));
  // An ILS has a longer fixed part than a VOR: 56 bytes against 40. A size of 50 would pass for a
  // VOR, so this case shows that the limit depends on the type.
  ilsHeader.bytes().resize(50);
  ilsHeader.Put32(2, 50);

  // The second record starts at 40 = 0x28. In "TWO" the 8-byte name follows the 40-byte header, so
  // the damaged sub-record lies at 40 + 40 + 8 = 88 = 0x58. With the header cut after three bytes
  // the type cannot be read, which is why that message says "VOR/ILS".
  struct Case {
    const char* what;
    Blob record;
    std::string written;
    const char* message;
  } cases[] = {
      {"record size 0", Blob().U16(0x13).U32(0).U8(1).U8(0).Zeros(34), "",
       "Error: VOR record at 0x28 has an invalid size of 0 bytes\n"},
      {"record smaller than its header", Blob().U16(0x13).U32(30).U8(1).U8(0).Zeros(34), "",
       "Error: VOR record at 0x28 has an invalid size of 30 bytes\n"},
      {"ILS smaller than its header", ilsHeader, "",
       "Error: ILS record at 0x28 has an invalid size of 50 bytes\n"},
      {"record past the subsection", Blob().U16(0x13).U32(400).U8(1).U8(0).Zeros(34), "",
       "Error: VOR record at 0x28 runs past the end of its subsection\n"},
      {"record header cut", Blob().U16(0x13).U8(1), "",
       "Error: VOR/ILS record at 0x28 runs past the end of its subsection\n"},
      {"DME too short", kit::StationRecord([&] {
         // Works on a copy of named, so each case starts with the good name "N" followed by its
         // own damaged part.
         kit::StationSpec s = named;
         s.subrecords.Append(shortDme);
         return s;
       }()),
       PlainVor("TWO"), "Error: DME sub-record at 0x58 has an invalid size of 20 bytes\n"},
      {"sub-record past the record", kit::StationRecord([&] {
         kit::StationSpec s = named;
         s.subrecords.Append(Blob().U16(0x16).U32(100).Zeros(18));
         return s;
       }()),
       PlainVor("TWO"), "Error: VOR sub-record at 0x58 runs past the end of its VOR record\n"},
      {"sub-record size 0", kit::StationRecord([&] {
         kit::StationSpec s = named;
         s.subrecords.Append(Blob().U16(0x19).U32(0));
         return s;
       }()),
       PlainVor("TWO"), "Error: VOR sub-record at 0x58 has an invalid size of 0 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string written = c.written;
    // The name precedes the damage, so it has already been read and must appear in the element.
    if (!written.empty()) written.replace(written.find("name=\"\""), 7, "name=\"N\"");
    // A damaged record ends the walk: the record after it is not written.
    // (A cut header can only stand at the end of the subsection.)
    bool endsWalk = written.empty();
    Blob data = Blob().Append(good).Append(c.record);
    // Fewer than 6 bytes is the cut header. Anything appended would fill it up and turn it into a
    // different case.
    if (c.record.size() >= 6) data.Append(good);
    NavaidRun run(data);
    run.Pass(false, 3);
    // Damage in the record itself leaves just the first VOR. Damage in a sub-record leaves all
    // three, since the walk goes on by the record's own size.
    EXPECT_EQ(run.Document(), PlainVor("ONE") + written + (endsWalk ? "" : PlainVor("ONE")));
    EXPECT_EQ(run.Out(), c.message);
    EXPECT_EQ(Fragment(run.Document()), "");
  }
}

TEST(Ils, IndexPassCollectsEveryIlsAndWritesNothing) {
  kit::StationSpec owned = Vor(4, 0, "IMVN");
  owned.airport = "KMVN";
  // Without an airport it is still collected. Here the list takes in each ILS, unlike the NDB
  // list, which takes only records that name an airport.
  kit::StationSpec unowned = Vor(4, 0, "IZRO");
  Blob a = kit::StationRecord(owned), b = kit::StationRecord(unowned);
  NavaidRun run(Blob().Append({a, kit::StationRecord(Vor(1, 0, "VOR")), b}));
  run.Pass(true, 3);
  EXPECT_EQ(run.Document(), "");
  EXPECT_EQ(run.Out(), "");

  std::vector<CIlsListEntry> list = run.Run().ilsList.Left();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.front().m_strIdent, "IMVN");
  EXPECT_EQ(list.front().m_strAirport, "KMVN");
  EXPECT_EQ(list.front().m_pRecord.FileOffset(), 0u);
  EXPECT_EQ(list.front().m_pRecord.size(), a.size());
  EXPECT_EQ(list.back().m_strIdent, "IZRO");
  EXPECT_EQ(list.back().m_strAirport, "");
  // The VOR between the two is 40 bytes long, so the second ILS starts at the first one's size
  // plus 40.
  EXPECT_EQ(list.back().m_pRecord.FileOffset(), a.size() + 40);

  // The output pass writes the VOR only.
  run.Pass(false, 3);
  EXPECT_EQ(run.Document(), PlainVor("VOR"));
}

TEST(Ils, WritesItsGlideSlopeAndDmeInTheirOwnForms) {
  // 0x05 sets bits 0 and 2; bit 2 is what gives backCourse TRUE.
  kit::StationSpec ils = Vor(4, 0x05, "IMVN");  // back course; bit 0 not read
  ils.altitudeMm = -3500;
  ils.frequencyHz = 109900000;
  ils.range = 1852.0f;
  ils.magvar = 2.5f;
  ils.heading = 359.75f;
  ils.width = 4.5f;
  // The order is deliberate: the DME comes before the glide slope, but GlideSlope is written
  // first, so the output order is fixed. Of the two names the last one counts. The unknown
  // sub-record stays silent here, whereas a VOR reports one.
  ils.subrecords.Append({
      kit::StationNameRecord("FIRST"),
      kit::DmeRecord({kLat45, kLon120, 3500, 1852.0f}),
      kit::Record(0x30, Blob().Zeros(4)),  // unknown: passed over without a word
      kit::GlideSlopeRecord({kLat, kLon120, 3500, 3704.0f, 3.25f}),
      kit::StationNameRecord("LAST"),
  });
  NavaidRun run(kit::StationRecord(ils));
  run.Pass(true, 1);
  ASSERT_EQ(run.Run().ilsList.size(), 1u);
  // The last argument selects the runway end: 0 gives end="SECONDARY".
  WriteIls(run.Run(), run.Run().ilsList.Left().front(), 0);

  // The Dme differs from the one inside a Vor: here 3500 mm is 3.50M and 1852 m is 1.0N, there
  // they are 3.500 and 1.00N.
  EXPECT_EQ(run.Document(),
            "    <Ils end=\"SECONDARY\" ident=\"IMVN\"\n"
            "      lat=\"N47 48.75000\"\n"
            "      lon=\"W121 52.50000\"\n"
            "      alt=\"-3.50M\"\n"
            "      frequency=\"109.900\"\n"
            "      range=\"1.0N\"\n"
            "      magvar=\"2.50\"\n"
            "      backCourse=\"TRUE\"\n"
            "      heading=\"359.75\"\n"
            "      width=\"4.50\"\n"
            "      name=\"LAST\">\n"
            "      <GlideSlope\n"
            "        lat=\"N47 48.75000\"\n"
            "        lon=\"W120 0.00000\"\n"
            "        alt=\"3.50M\"\n"
            "        pitch=\"3.25\"\n"
            "        range=\"2.0N\"/>\n"
            "      <Dme\n"
            "        lat=\"N45 0.00000\"\n"
            "        lon=\"W120 0.00000\"\n"
            "        alt=\"3.50M\"\n"
            "        range=\"1.0N\"/>\n"
            "    </Ils>\n"
            "\n");
  EXPECT_EQ(run.Out(), "");
}

TEST(Ils, ShortGlideSlopeIsReportedAndTheIlsStillClosed) {
  kit::StationSpec ils = Vor(4, 0, "IMVN");
  // 6 + 18 = 24 bytes is too short for a glide slope. The name behind it is never reached, because
  // the walk of this record ends at the damage.
  ils.subrecords.Append({kit::Record(0x15, Blob().Zeros(18)), kit::StationNameRecord("GONE")});
  NavaidRun run(kit::StationRecord(ils));
  run.Pass(true, 1);
  WriteIls(run.Run(), run.Run().ilsList.Left().front(), 1);
  std::string doc = run.Document();
  EXPECT_EQ(doc.find("GlideSlope"), std::string::npos);
  // The name is empty and the closing tag follows at once, so the element stays complete although
  // its sub-records were cut short.
  EXPECT_NE(doc.find("      name=\"\">\n    </Ils>\n\n"), std::string::npos) << doc;
  // 0x38 is 56, the length of the ILS fixed part, where the first sub-record starts. The message
  // appears once, although both the index pass and WriteIls have handled the record.
  EXPECT_EQ(run.Out(), "Error: glide slope sub-record at 0x38 has an invalid size of 24 bytes\n");
  EXPECT_EQ(Fragment(doc), "");
}

}  // namespace
}  // namespace morvane
