// The name list and the airport summary: the entries they hand to the
// airport writer, and how damaged records are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/bgl_section.h"
#include "kit/airport_kit.h"
#include "xref/airport_summary.h"
#include "xref/name_list.h"

namespace morvane {
namespace {

using kit::Blob;

// The record placed at file offset 0x1000, so that messages show file
// offsets, run through one handler in its index pass.
constexpr uint32_t kBase = 0x1000;

// Runs one handler over a record when constructed, so a test only has to look at the run's lists
// and the captured console afterwards. The subsection is handed over with the number 1 even when
// the blob holds several records, as the airport summary tests do.
template <class Section>
struct Harness {
  explicit Harness(const Blob& record)
      : bytes(record.bytes()),
        console(CConsole::InMemory()),
        run(ByteView(bytes.data(), bytes.size(), kBase), out, console, "x.xml"),
        section(run, SectionEntry{}) {
    // The in-memory output is opened before the handler runs, as the run already refers to it.
    out.OpenInMemory();
    section.ProcessSubsection(0, 1, run.fileData);
  }
  // The order of the members matters: they are constructed in this order, whatever the initializer
  // list says. The run takes a view of the bytes and uses the output and the console, and the
  // section uses the run, so each must come after what it needs.
  std::vector<uint8_t> bytes;
  CConsole console;
  CXmlOutput out;
  CRunContext run;
  Section section;
};

// Lower-case digits without padding, the form in which the messages print offsets.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// An entry's texts as plain strings, so that whole lists can be compared with == and a mismatch is
// printed field by field through the operator below.
struct Names {
  std::string ident, region, country, state, city, name;
  bool operator==(const Names&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Names& n) {
  return o << n.ident << "|" << n.region << "|" << n.country << "|" << n.state << "|" << n.city
           << "|" << n.name;
}

// Copies the texts out of the entries, so the comparison is of contents and the result does not
// depend on the record's bytes.
std::vector<Names> Entries(const CEntryBuckets<CNameListEntry>& list) {
  std::vector<Names> v;
  for (const auto& e : list.Left()) {
    v.push_back({e.m_strIdent, std::string(e.m_pszRegion), std::string(e.m_pszCountry),
                 std::string(e.m_pszState), std::string(e.m_pszCity), std::string(e.m_pszName)});
  }
  return v;
}

// The sound record that the tests then damage. Each of its string lists has two strings, index 0
// for KMVN and index 1 for CYX2.
Blob TwoAirports() {
  return kit::NameListRecord({{"KMVN", "K1", "US", "WA", "Seattle", "Morvane Field"},
                              {"CYX2", "C2", "CA", "BC", "Hope", "Hope Strip"}});
}

// Offsets inside the record built by TwoAirports.
uint32_t Field32(const Blob& b, Field<uint32_t> field) {
  // Reads four bytes, lowest first. The top byte is widened before the shift because a byte of
  // 0x80 or more, shifted by 24 as an int, would not fit.
  const auto& v = b.bytes();
  const size_t at = field.offset;
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}
// The table's place is read from the record and not assumed; entries follow one another at a fixed
// length, so entry 1 lies one kLength after entry 0.
size_t IdentEntry(const Blob& b, size_t i) {
  return Field32(b, NameListRecord::kIdentTable) + i * NameListIcaoEntry::kLength;
}

TEST(NameList, OneEntryPerIdentifierWithItsFiveStrings) {
  Blob record = TwoAirports();
  // The state index sits in bits 4-15: 0x0015 selects state 1. The first
  // airport shares the second's city.
  record.Put16(IdentEntry(record, 1) + NameListIcaoEntry::kState.offset, 0x0015);
  record.Put16(IdentEntry(record, 0) + NameListIcaoEntry::kCity.offset, 1);
  Harness<CNameListSection> h(record);
  // State index: 0x0015 >> 4 = 1, which gives BC; the 5 in the low four bits must not take part.
  EXPECT_EQ(Entries(h.run.nameList),
            (std::vector<Names>{{"KMVN", "K1", "US", "WA", "Hope", "Morvane Field"},
                                {"CYX2", "C2", "CA", "BC", "Hope", "Hope Strip"}}));
  EXPECT_EQ(h.console.CapturedOut(), "");

  // A count of 0 gives an empty list even though the tables behind it are still filled.
  Blob empty = TwoAirports();
  empty.Put16(NameListRecord::kIdentCount.offset, 0);
  EXPECT_TRUE(Harness<CNameListSection>(empty).run.nameList.empty());
}

// Strings that cannot be found read as empty texts, with a console line;
// the entry is still made, so that its airport is written.
TEST(NameList, StringsOutsideTheirListAreEmpty) {
  // The expected message is a function of the damaged record, since the offsets it names depend on
  // where the builder put the tables.
  struct Case {
    const char* what;
    void (*damage)(Blob& r);
    std::vector<Names> entries;
    std::string (*message)(const Blob& r);
  } cases[] = {
      {"region index past the list",
       [](Blob& r) { r.Put8(IdentEntry(r, 1) + NameListIcaoEntry::kRegion.offset, 5); },
       {{"KMVN", "K1", "US", "WA", "Seattle", "Morvane Field"},
        {"CYX2", "", "CA", "BC", "Hope", "Hope Strip"}},
       [](const Blob& r) {
         // The address is that of the entry holding the bad index, not of the region list. Only
         // this entry loses its region.
         return "Error: name list entry at " + Hex(kBase + IdentEntry(r, 1)) +
                " names region 5 of a list of 2\n";
       }},
      {"country table outside the record",
       [](Blob& r) { r.Put32(NameListRecord::kCountryList.offset, 0xFFF0); },
       {{"KMVN", "K1", "", "WA", "Seattle", "Morvane Field"},
        {"CYX2", "C2", "", "BC", "Hope", "Hope Strip"}},
       [](const Blob&) {
         // The table's offset counts from the start of the record, so the message shows 0x1000 +
         // 0xFFF0 = 0x10ff0. Both entries lose their country, but the table is reported once.
         return "Error: name list country table at " + Hex(kBase + 0xFFF0) +
                " runs past the end of its name list record\n";
       }},
      {"name string past the record",
       [](Blob& r) {
         // The second name's table value points at the record's last byte,
         // which is not a zero.
         size_t table = Field32(r, NameListRecord::kNameList);
         // Offsets in the table count from the end of its two four-byte values, at table + 8.
         // Adding the stored value gives table + 8 + (size - table - 9) = size - 1, the last byte,
         // and the X there leaves the string without an end inside the record.
         r.Put32(table + 4, static_cast<uint32_t>(r.size() - table - 8 - 1));
         r.Put8(r.size() - 1, 'X');
       },
       {{"KMVN", "K1", "US", "WA", "Seattle", "Morvane Field"},
        {"CYX2", "C2", "CA", "BC", "Hope", ""}},
       [](const Blob& r) {
         return "Error: name list name string at " +
                Hex(kBase + static_cast<uint32_t>(r.size()) - 1) +
                " runs past the end of its name list record\n";
       }},
  };
  for (const Case& c : cases) {
    Blob record = TwoAirports();
    c.damage(record);
    Harness<CNameListSection> h(record);
    EXPECT_EQ(Entries(h.run.nameList), c.entries) << c.what;
    EXPECT_EQ(h.console.CapturedOut(), c.message(record)) << c.what;
  }
}

// The strings of a list may lie in any order of their offsets, and one may
// begin inside another. TwoAirports' name strings are "Morvane Field" at 0
// and "Hope Strip" at 14 of their area.
TEST(NameList, StringsAreFoundWhateverTheOrderOfTheirOffsets) {
  // "Morvane Field" takes 13 characters and a zero, hence 14 for the second string. Offset 8 skips
  // "Morvane " and leaves "Field"; 22 is 8 into "Hope Strip" and leaves "ip". A string thus runs
  // to its zero byte, not to the next offset.
  struct Case {
    const char* what;
    uint32_t first, second;  // the offsets of name 0 and name 1
    std::string firstName, secondName;
  } cases[] = {
      {"in order", 0, 14, "Morvane Field", "Hope Strip"},
      {"the other way round", 14, 0, "Hope Strip", "Morvane Field"},
      {"the second inside the first", 0, 8, "Morvane Field", "Field"},
      {"the first inside the second, after it", 22, 14, "ip", "Hope Strip"},
      {"both at one offset", 5, 5, "ne Field", "ne Field"},
  };
  for (const Case& c : cases) {
    Blob record = TwoAirports();
    const size_t table = Field32(record, NameListRecord::kNameList);
    record.Put32(table, c.first);
    record.Put32(table + 4, c.second);
    Harness<CNameListSection> h(record);
    EXPECT_EQ(Entries(h.run.nameList),
              (std::vector<Names>{{"KMVN", "K1", "US", "WA", "Seattle", c.firstName},
                                  {"CYX2", "C2", "CA", "BC", "Hope", c.secondName}}))
        << c.what;
    EXPECT_EQ(h.console.CapturedOut(), "") << c.what;
  }
}

// Three identifiers announced over a table of two: the whole table is refused, so not even the two
// sound entries are made.
TEST(NameList, RecordsCutShortAddNothing) {
  Blob tooMany = TwoAirports();
  tooMany.Put16(NameListRecord::kIdentCount.offset, 3);
  Harness<CNameListSection> table(tooMany);
  EXPECT_TRUE(table.run.nameList.empty());
  EXPECT_EQ(table.console.CapturedOut(), "Error: name list identifier table at " +
                                             Hex(kBase + IdentEntry(tooMany, 0)) +
                                             " runs past the end of its name list record\n");

  // 41 bytes are too few for the fixed part of the record, so it is reported before any table is
  // looked for.
  Harness<CNameListSection> header(Blob().Zeros(41));
  EXPECT_TRUE(header.run.nameList.empty());
  EXPECT_EQ(header.console.CapturedOut(),
            "Error: name list record at 0x1000 runs past the end of its subsection\n");
}

// KX2 has no fuel and gets no entry, but the walk goes on past it. KX3 carries 8 extra bytes at
// its end, so a record longer than the known fields must be accepted.
TEST(AirportSummary, RecordsWithFuelBecomeEntriesInOrder) {
  Blob records =
      Blob()
          .Append(kit::AirportSummaryRecord("KMVN", 0x3))
          .Append(kit::AirportSummaryRecord("KX2", 0))
          .Append(kit::Record(
              0x2C, Blob().Zeros(14).U32(kit::IdentField("KX3")).Zeros(16).U32(0x2000).Zeros(8)));
  Harness<CAirportSummarySection> h(records);
  std::vector<std::pair<std::string, uint32_t>> got;
  for (const auto& e : h.run.airportSummaryList.Left()) {
    got.push_back({e.m_strIdent, e.m_pRecord.FileOffset()});
  }
  // Two records of 44 bytes lie before KX3, which puts it at 0x1000 + 88.
  EXPECT_EQ(got,
            (std::vector<std::pair<std::string, uint32_t>>{{"KMVN", kBase}, {"KX3", kBase + 88}}));
  EXPECT_EQ(h.console.CapturedOut(), "");
  EXPECT_TRUE(Harness<CAirportSummarySection>(Blob()).run.airportSummaryList.empty());
}

// The entry made before the damage stays and KX3 behind it is not reached, since the bad size
// gives no way to find the next record.
TEST(AirportSummary, ADamagedRecordEndsTheWalk) {
  struct Case {
    const char* what;
    // The second record starts at 0x1000 + 44 = 0x102c. A size of 40 would end just before the
    // fuel word, which lies at 40 to 43, and 200 is more than the 88 bytes that remain.
    uint32_t size;  // of the second record
    const char* message;
  } cases[] = {
      {"size 0", 0, "Error: airport summary record at 0x102c has an invalid size of 0 bytes\n"},
      {"shorter than its fields", 40,
       "Error: airport summary record at 0x102c has an invalid size of 40 bytes\n"},
      {"past the subsection", 200,
       "Error: airport summary record at 0x102c runs past the end of its subsection\n"},
  };
  for (const Case& c : cases) {
    Blob second = kit::AirportSummaryRecord("KX2", 0x3);
    second.Put32(2, c.size);
    Harness<CAirportSummarySection> h(Blob()
                                          .Append(kit::AirportSummaryRecord("KMVN", 0x3))
                                          .Append(second)
                                          .Append(kit::AirportSummaryRecord("KX3", 0x3)));
    ASSERT_EQ(h.run.airportSummaryList.size(), 1u) << c.what;
    EXPECT_EQ(h.run.airportSummaryList.Left().front().m_strIdent, "KMVN");
    EXPECT_EQ(h.console.CapturedOut(), c.message) << c.what;
  }
}

}  // namespace
}  // namespace morvane
