#include <gtest/gtest.h>

#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"
#include "navaids/ndb_section.h"

namespace morvane {
namespace {

using kit::Blob;
using kit::NdbSpec;

// The top-level element of an NDB built from the default NdbSpec.
std::string DefaultNdb(const std::string& name) {
  // These values mirror the defaults of NdbSpec, so a changed default has to be changed here too.
  // The name goes in as it stands, without XML escaping, so pass only text that needs none.
  return "<Ndb\n"
         "  lat=\"N45 0.00000\"\n"
         "  lon=\"W090 0.00000\"\n"
         "  alt=\"0.0000M\"\n"
         "  type=\"MH\"\n"
         "  frequency=\"350.000\"\n"
         "  range=\"25.0N\"\n"
         "  magvar=\"0.00\"\n"
         "  region=\"K1\"\n"
         "  ident=\"MV\"\n"
         "  name=\"" +
         name + "\"/>\n\n";
}

// Unlike the marker helper, this one leaves the exit code to the caller, because it also serves
// tests whose records bring up errors or warnings.
kit::KitRun DecompileNdbs(const Blob& records, uint32_t count) {
  kit::KitRun r = kit::Decompile(kit::BglFile().Section(23, {{0, count, records}}).Build());
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  return r;
}

// Writes one record through the airport form and returns the document.
std::string AirportNdb(const Blob& record) {
  kit::RecordRun rr(record);
  CNdbListEntry entry;
  // The buffer holds a single record, so the view of the whole file is also the view of that
  // record. The entry's airport name stays unset; the element is written without it.
  entry.m_pRecord = rr.run.fileData;
  WriteAirportNdb(rr.run, entry);
  return rr.Document();
}

TEST(NdbSection, WritesStandAloneNdbsAtTopLevel) {
  NdbSpec named;
  named.type = 3;
  // Millimetres become metres with four decimals at top level: 12340 gives 12.3400M.
  named.altitudeMm = 12340;
  named.magvar = -17.5f;
  named.name = "Mvn Beacon";
  NdbSpec unnamed;
  unnamed.type = 0;
  // Hertz become kilohertz with three decimals: 1750500 gives 1750.500.
  unnamed.frequencyHz = 1750500;
  unnamed.rawLat = kit::RawLat(-11.25);
  unnamed.rawLon = kit::RawLon(22.5);
  unnamed.altitudeMm = -5000;  // below sea level
  // Zero range and empty region are still written, as 0.0N and region="". An attribute is not
  // dropped for lack of a value.
  unnamed.rangeM = 0.0f;
  unnamed.magvar = 3.25f;
  unnamed.ident = "AB1";
  unnamed.region = "";

  kit::KitRun r =
      DecompileNdbs(Blob().Append(kit::NdbRecord(named)).Append(kit::NdbRecord(unnamed)), 2);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.Body(),
            "<Ndb\n"
            "  lat=\"N45 0.00000\"\n"
            "  lon=\"W090 0.00000\"\n"
            "  alt=\"12.3400M\"\n"
            "  type=\"HH\"\n"
            "  frequency=\"350.000\"\n"
            "  range=\"25.0N\"\n"
            "  magvar=\"-17.50\"\n"
            "  region=\"K1\"\n"
            "  ident=\"MV\"\n"
            "  name=\"Mvn Beacon\"/>\n\n"
            "<Ndb\n"
            "  lat=\"S11 15.00000\"\n"
            "  lon=\"E022 30.00000\"\n"
            "  alt=\"-5.0000M\"\n"
            "  type=\"COMPASS_POINT\"\n"
            "  frequency=\"1750.500\"\n"
            "  range=\"0.0N\"\n"
            "  magvar=\"3.25\"\n"
            "  region=\"\"\n"
            "  ident=\"AB1\"\n"
            "  name=\"\"/>\n\n");
  EXPECT_EQ(kit::SectionMessages(r.out), "");
}

TEST(NdbSection, WritesAirportNdbsOneLevelDeeperWithTwoDecimalAltitude) {
  NdbSpec ndb;
  ndb.type = 2;
  // The same 12340 mm that gives 12.3400M at top level gives 12.34M here.
  ndb.altitudeMm = 12340;
  ndb.airport = "KMVN";
  // Covers the XML escapes and the character set: the single byte E9 must come out as the UTF-8
  // pair C3 A9. Keep that byte last in the literal, since a hex escape swallows any hex digits
  // that follow it.
  ndb.name = "R&D <\"1\"> caf\xE9";
  EXPECT_EQ(AirportNdb(kit::NdbRecord(ndb)),
            "  <Ndb\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"W090 0.00000\"\n"
            "    alt=\"12.34M\"\n"
            "    type=\"H\"\n"
            "    frequency=\"350.000\"\n"
            "    range=\"25.0N\"\n"
            "    magvar=\"0.00\"\n"
            "    region=\"K1\"\n"
            "    ident=\"MV\"\n"
            "    name=\"R&amp;D &lt;&quot;1&quot;&gt; caf\xC3\xA9\"/>\n\n");
}

TEST(NdbSection, TypeLineOfBothForms) {
  struct Case {
    uint16_t code;
    const char* topLevel;
    const char* nested;
  } cases[] = {
      {0, "  type=\"COMPASS_POINT\"", "    type=\"COMPASS_POINT\""},
      {1, "  type=\"MH\"", "    type=\"MH\""},
      {2, "  type=\"H\"", "    type=\"H\""},
      {3, "  type=\"HH\"", "    type=\"HH\""},
      // Unknown types write the same two-space line in both forms.
      {4, "  type=\"\"", "  type=\"\""},
      {0xFFFF, "  type=\"\"", "  type=\"\""},
  };
  for (const Case& c : cases) {
    NdbSpec ndb;
    ndb.type = c.code;
    std::vector<std::string> top = kit::Lines(DecompileNdbs(kit::NdbRecord(ndb), 1).Body());
    std::vector<std::string> nested = kit::Lines(AirportNdb(kit::NdbRecord(ndb)));
    // Ten attribute lines, reduced to nine plus the opening, and the blank line after the element
    // must add up to 12; the type line is at index 4. Asserting the size first keeps the lookups
    // below in range.
    ASSERT_EQ(top.size(), 12u) << c.code;
    ASSERT_EQ(nested.size(), 12u) << c.code;
    EXPECT_EQ(top[4], c.topLevel) << c.code;
    EXPECT_EQ(nested[4], c.nested) << c.code;
  }
}

TEST(NdbSection, IndexPassCollectsAirportNdbsAndOutputPassSkipsThem) {
  // The default region K1 is set and no airport, so the index pass must leave this record alone
  // and the output pass must write it.
  NdbSpec standAlone;  // region only
  standAlone.name = "Alone";
  // The airport field alone decides ownership. This record has an empty region and the smallest
  // mark of an airport used here, yet it must be collected like the one that names KMVN.
  NdbSpec bit11;  // region 0, airport bits 0x800
  bit11.region = "";
  bit11.airport = "_";
  NdbSpec owned;
  owned.airport = "KMVN";
  owned.name = "Owned";
  Blob records = Blob()
                     .Append(kit::NdbRecord(standAlone))
                     .Append(kit::NdbRecord(bit11))
                     .Append(kit::NdbRecord(owned));
  kit::RecordRun rr(records);
  SectionEntry entry;
  entry.type = 23;
  CNdbSection section(rr.run, entry);

  // The flag has to be set before the walk, since ProcessSubsection takes its mode from it. The
  // same section object and the same bytes serve both passes.
  section.m_bIndexPass = true;
  section.ProcessSubsection(0, 3, rr.run.fileData);
  EXPECT_EQ(rr.Document(), "");
  ASSERT_EQ(rr.run.airportNdbList.size(), 2u);
  // The two references below point into this vector, so it has to outlive them.
  std::vector<CNdbListEntry> left = rr.run.airportNdbList.Left();
  const CNdbListEntry& first = left.front();
  const CNdbListEntry& second = left.back();
  EXPECT_EQ(first.m_strAirport, "_");
  // The records start at file offset 0, so the second one lies exactly one stand-alone record
  // further on. This shows that an entry refers to the record's place in the file.
  EXPECT_EQ(first.m_pRecord.FileOffset(), kit::NdbRecord(standAlone).size());
  EXPECT_EQ(second.m_strAirport, "KMVN");
  EXPECT_EQ(second.m_pRecord.size(), kit::NdbRecord(owned).size());

  section.m_bIndexPass = false;
  section.ProcessSubsection(0, 3, rr.run.fileData);
  EXPECT_EQ(rr.Document(), DefaultNdb("Alone"));
  // Still two entries: the output pass skips the airport records without collecting them a second
  // time.
  EXPECT_EQ(rr.run.airportNdbList.size(), 2u);
  EXPECT_EQ(rr.Out(), "");
}

TEST(NdbSection, SubRecordsOfTheName) {
  // Sub-records start 40 bytes into the record, at 0x5C + 0x28 = 0x84.
  struct Case {
    const char* what;
    Blob subrecords;
    const char* name;
    const char* messages;
  } cases[] = {
      {"last name counts, others reported",
       Blob()
           .Append(kit::Record(0x05, Blob().Zeros(2)))
           .Append(kit::NameRecord(0x19, "First"))
           .Append(kit::NameRecord(0x19, "Last")),
       "Last", "Error: unknown subrecord in NDB\n"},
      {"size 0 ends the walk", Blob().Append(kit::NameRecord(0x19, "First")).U16(0x19).U32(0),
       "First", "Error: NDB sub-record at 0x90 has an invalid size of 0 bytes\n"},
      {"name past its record", Blob().U16(0x19).U32(100).Str("Cut"), "",
       "Error: NDB sub-record at 0x84 runs past the end of its NDB record\n"},
      {"name without zero byte", Blob().U16(0x19).U32(9).Str("Abc", false), "Abc", ""},
  };
  for (const Case& c : cases) {
    NdbSpec damaged;
    damaged.subrecords = c.subrecords;
    NdbSpec next;
    next.name = "Next";
    kit::KitRun r =
        DecompileNdbs(Blob().Append(kit::NdbRecord(damaged)).Append(kit::NdbRecord(next)), 2);
    // Sub-record damage costs no more than the rest of that record's sub-records. The NDB itself
    // is written with the name read so far, and the record after it follows as usual.
    EXPECT_EQ(r.Body(), DefaultNdb(c.name) + DefaultNdb("Next")) << c.what;
    EXPECT_EQ(kit::SectionMessages(r.out), c.messages) << c.what;
  }
}

TEST(NdbSection, DamagedRecordEndsItsSubsectionOnly) {
  // NDB data starts at 0x80 (two sections); the second record at 0xA8.
  NdbSpec good;
  // The data offset depends on the file's layout. It is 0x5C with one section and one subsection,
  // and 0x80 with a second section, so adding either to the file below moves the offsets in the
  // expected messages.
  Blob bad = kit::NdbRecord(good);
  // A good record is 40 bytes (0xA8 - 0x80), all of it fixed part, so a size of 30 is refused. A
  // size of 400 reaches beyond the subsection although the record's own bytes are intact.
  struct Case {
    const char* what;
    Blob second;
    const char* message;
  } cases[] = {
      {"foreign id", Blob(bad).Put16(0, 0x99),
       "Error: ilegal record in NDB section at               A8\n"},
      // The id is the first thing looked at: a foreign record's size means nothing.
      {"foreign id, size 0", Blob(bad).Put16(0, 0x99).Put32(2, 0),
       "Error: ilegal record in NDB section at               A8\n"},
      {"foreign id, size past the subsection", Blob(bad).Put16(0, 0x18).Put32(2, 400),
       "Error: ilegal record in NDB section at               A8\n"},
      {"size 0", Blob(bad).Put32(2, 0),
       "Error: NDB record at 0xa8 has an invalid size of 0 bytes\n"},
      {"size below the fixed part", Blob(bad).Put32(2, 30),
       "Error: NDB record at 0xa8 has an invalid size of 30 bytes\n"},
      {"past the subsection", Blob(bad).Put32(2, 400),
       "Error: NDB record at 0xa8 runs past the end of its subsection\n"},
  };
  for (const Case& c : cases) {
    NdbSpec third;
    third.name = "Third";
    Blob ndbs = Blob().Append(kit::NdbRecord(good)).Append(c.second).Append(kit::NdbRecord(third));
    kit::MarkerSpec marker;
    kit::KitRun r = kit::Decompile(kit::BglFile()
                                       .Section(23, {{0, 3, ndbs}})
                                       .Section(24, {{0, 1, kit::MarkerRecord(marker)}})
                                       .Build());
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.what;
    // Just the first NDB appears. "Third" is missing because the walk stopped before it, while the
    // marker shows that the next section is still processed after the error.
    EXPECT_EQ(r.Body(), DefaultNdb("") +
                            "<Marker\n"
                            "  lat=\"N45 0.00000\"\n"
                            "  lon=\"W090 0.00000\"\n"
                            "  alt=\"0.0000M\"\n"
                            "  type=\"INNER\"\n"
                            "  heading=\"0.0\"\n"
                            "  />\n")
        << c.what;
    EXPECT_EQ(kit::SectionMessages(r.out), c.message) << c.what;
  }
}

TEST(NdbSection, WarnsOncePerSurplusRecordAndWritesThemAll) {
  NdbSpec ndb;
  // Three records against a declared count of 1 give two warnings, one for each record beyond the
  // count. The count does not limit the walk, so all three elements are written.
  kit::KitRun r = DecompileNdbs(
      Blob().Append(kit::NdbRecord(ndb)).Append(kit::NdbRecord(ndb)).Append(kit::NdbRecord(ndb)),
      1);
  EXPECT_EQ(r.Body(), DefaultNdb("") + DefaultNdb("") + DefaultNdb(""));
  EXPECT_EQ(kit::SectionMessages(r.out),
            "Warning: more records in NDB section than expected\n"
            "Warning: more records in NDB section than expected\n");
}

}  // namespace
}  // namespace morvane
