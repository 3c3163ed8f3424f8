// Damaged files: the bundled sample cut short, with size fields of 0 and of
// huge values, inflated counts, offsets past the end and a record of the
// newer format. Whatever the damage, the run must report it with its file
// offset, write a well-formed document, leave no file but its own, and still
// write every section that the damage does not touch exactly as it writes
// them from the intact file.
//
// The cases are derived from the sample's own container layout, so they
// grow with the sample: every subsection and block gets its cuts, every
// first and last record its bad sizes.
#include <fmt/compile.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_view.h"
#include "bytes/damage.h"
#include "container/bgl_section.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"
#include "kit/sample.h"

namespace morvane {
namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// ---------------------------------------------------------------------------
// The container layout of a built file, read with the tool's own view.

struct Area {
  uint32_t type;
  uint32_t entryOffset;  // of its subsection or block entry
  uint32_t offset;       // of its data
  uint32_t size;
};

struct Section {
  uint32_t type;
  uint32_t entryOffset;
  uint32_t tableOffset;
  uint32_t tableEnd;
};

struct Layout {
  std::vector<Section> sections;
  std::vector<Area> areas;
};

Layout ReadLayout(const std::vector<uint8_t>& bytes) {
  ByteView file(bytes.data(), bytes.size());
  Layout layout;
  uint32_t count = file.Get(BglHeader::kSectionCount);
  for (uint32_t s = 0; s < count; ++s) {
    uint32_t at = static_cast<uint32_t>(BglHeader::kLength + s * SectionEntry::kLength);
    uint32_t type = file.Get(SectionEntry::kType, at);
    uint32_t n = file.Get(SectionEntry::kSubsectionCount, at);
    uint32_t table = file.Get(SectionEntry::kSubsectionOffset, at);
    if (type == 32 || type == 35) {
      uint32_t blocks = table + n * static_cast<uint32_t>(SubsectionGroupEntry::kLength);
      uint32_t end = blocks;
      for (uint32_t g = 0; g < n; ++g) {
        uint32_t group = table + g * static_cast<uint32_t>(SubsectionGroupEntry::kLength);
        uint32_t first = file.Get(SubsectionGroupEntry::kFirstBlock, group);
        uint32_t number = file.Get(SubsectionGroupEntry::kBlockCount, group);
        for (uint32_t b = first; b < first + number; ++b) {
          uint32_t entry = blocks + b * static_cast<uint32_t>(SubsectionBlockEntry::kLength);
          layout.areas.push_back({type, entry, file.Get(SubsectionBlockEntry::kOffset, entry),
                                  file.Get(SubsectionBlockEntry::kSize, entry)});
          end = std::max(end, entry + static_cast<uint32_t>(SubsectionBlockEntry::kLength));
        }
      }
      layout.sections.push_back({type, at, table, end});
    } else {
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t entry = table + i * static_cast<uint32_t>(SubsectionEntry::kLength);
        layout.areas.push_back({type, entry, file.Get(SubsectionEntry::kOffset, entry),
                                file.Get(SubsectionEntry::kSize, entry)});
      }
      layout.sections.push_back(
          {type, at, table, table + n * static_cast<uint32_t>(SubsectionEntry::kLength)});
    }
  }
  return layout;
}

// The top-level elements that a section's records end up in: its own, and
// the airports for the sections whose records the airport writer takes.
const std::map<uint32_t, std::set<std::string>> kElementsOfSection = {
    {3, {"Airport"}},         {19, {"Vor", "Airport"}},
    {23, {"Ndb", "Airport"}}, {24, {"Marker"}},
    {32, {"Boundary"}},       {34, {"Waypoint", "Airport"}},
    {35, {"Geopol"}},         {37, {"SceneryObject", "Airport"}},
    {39, {"Airport"}},        {43, {"ModelData"}},
    {44, {"Airport"}},        {46, {"ExclusionRectangle"}},
};

std::set<std::string> ElementsOf(uint32_t type) {
  auto it = kElementsOfSection.find(type);
  return it == kElementsOfSection.end() ? std::set<std::string>{} : it->second;
}

// Section types whose records open with a RecordHeader (u16 id, u32 size),
// and the object section, whose records carry a u16 size at the same place.
const std::set<uint32_t> kRecordHeaderSections = {3, 19, 23, 24, 32, 34, 44};
constexpr uint32_t kObjectSection = 37;
constexpr size_t kObjectSizeField = 2;  // u16

// Where the first sub-record of a record starts, for the records whose
// sub-records the section's own output pass walks: every airport and
// boundary, the VORs that are not ILS stations (byte 6 is not 4) and the
// NDBs that belong to no airport (bits 11 to 31 at 36 are 0).
struct SubrecordStart {
  uint32_t type;
  size_t offset;
  bool (*walked)(ByteView record);
};
const SubrecordStart kFirstSubrecord[] = {
    {3, 52, [](ByteView) { return true; }},
    {19, 40, [](ByteView r) { return r.U8(6) != 4; }},
    {23, 40, [](ByteView r) { return (r.U32(36) >> 11) == 0; }},
    {32, 32, [](ByteView) { return true; }},
};

// Sections that write one top-level element per record, in record order.
const std::map<uint32_t, std::string> kOneElementPerRecord = {{3, "Airport"}, {24, "Marker"}};

// The top-level elements of a document body by name, each with its text
// up to the next top-level element.
std::map<std::string, std::vector<std::string>> TopLevelElements(const std::string& body) {
  std::map<std::string, std::vector<std::string>> elements;
  std::vector<std::string>* current = nullptr;
  size_t pos = 0;
  while (pos < body.size()) {
    size_t end = body.find('\n', pos);
    end = end == std::string::npos ? body.size() : end + 1;
    std::string_view line(body.data() + pos, end - pos);
    if (line.size() > 1 && line[0] == '<' && line[1] != '/') {
      size_t n = 1;
      while (n < line.size() && IsNameChar(line[n])) ++n;
      current = &elements[std::string(line.substr(1, n - 1))];
      current->emplace_back();
    }
    if (current) current->back().append(line);
    pos = end;
  }
  return elements;
}

// ---------------------------------------------------------------------------
// The table of damages.

struct Damage {
  std::string name;
  std::vector<uint8_t> bytes;
  // 2: the document is written and the damage reported; 1: no document.
  int exitCode = 2;
  std::set<std::string> touched;  // top-level elements that may differ from the intact run
  // A console line must name an offset in [lo, hi] (hexadecimal), or hold `line`.
  bool wantsOffset = false;
  uint32_t lo = 0;
  uint32_t hi = 0;
  std::string line;
  // The first `kept` elements of `keptKind` stand before the damage in its
  // own subsection and must still be written as from the intact file.
  std::string keptKind;
  size_t kept = 0;
};

std::string Hex(uint32_t v) { return fmt::format(FMT_COMPILE("0x{:x}"), v); }

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

class DamageTable {
 public:
  explicit DamageTable(const std::vector<uint8_t>& sample)
      : sample_(sample), layout_(ReadLayout(sample)) {}

  std::vector<Damage> Build() {
    Truncations();
    RecordSizes();
    NewerFormatIds();
    OffsetsPastTheEnd();
    InflatedCounts();
    return std::move(cases_);
  }

 private:
  Damage& Add(std::string name, std::set<std::string> touched) {
    Damage& d = cases_.emplace_back();
    d.name = std::move(name);
    d.bytes = sample_;
    d.touched = std::move(touched);
    return d;
  }
  static void WantOffset(Damage& d, uint32_t lo, uint32_t hi) {
    d.wantsOffset = true;
    d.lo = lo;
    d.hi = hi;
  }

  // Cut the file at `at`: every section with a table or data beyond the
  // cut may lose records; a cut inside the header or section table rejects
  // the file.
  void Truncate(const std::string& name, uint32_t at, const Area* inside) {
    std::set<std::string> touched;
    for (const Section& s : layout_.sections) {
      bool cut = s.tableEnd > at;
      for (const Area& a : layout_.areas) {
        if (a.type == s.type && a.offset + a.size > at) cut = true;
      }
      if (cut) touched.merge(ElementsOf(s.type));
    }
    Damage& d = Add(name, touched);
    d.bytes.resize(at);
    if (at < BglHeader::kLength + layout_.sections.size() * SectionEntry::kLength) {
      d.exitCode = 1;
      d.line = std::string(
                   "Error: BGL is not of a type that can be disassembled by this program: "
                   "kit.bgl: ") +
               (at < BglHeader::kLength ? "too short for a header" : "a damaged header");
    } else if (inside) {
      WantOffset(d, inside->offset, inside->offset);
    }
  }

  void Truncations() {
    Truncate("cut inside the header", 30, nullptr);
    if (!layout_.sections.empty()) {
      Truncate("cut inside the section table", BglHeader::kLength + SectionEntry::kLength / 2,
               nullptr);
    }
    for (const Area& a : layout_.areas) {
      if (a.size == 0) continue;
      std::set<uint32_t> points = {a.offset, a.offset + a.size / 2, a.offset + a.size - 1};
      for (uint32_t p : points) {
        Truncate(fmt::format(FMT_COMPILE("cut at 0x{:x}, inside the data of section {} at 0x{:x}"),
                             p, a.type, a.offset),
                 p, &a);
      }
    }
  }

  // The records of an area, walked by their size fields.
  std::vector<uint32_t> RecordsOf(const Area& a, size_t sizeField, bool wide) const {
    ByteView file(sample_.data(), sample_.size());
    std::vector<uint32_t> records;
    uint32_t pos = a.offset;
    while (pos + sizeField + (wide ? 4 : 2) <= a.offset + a.size) {
      uint32_t size = wide ? file.U32(pos + sizeField) : file.U16(pos + sizeField);
      records.push_back(pos);
      if (size == 0) break;
      pos += size;
    }
    return records;
  }

  bool FirstAreaOfItsSection(const Area& a) const {
    for (const Area& other : layout_.areas) {
      if (other.type == a.type) return &other == &a;
    }
    return false;
  }

  void BadSize(const std::string& what, uint32_t type, uint32_t at, size_t sizeField, bool wide) {
    std::set<std::string> touched = ElementsOf(type);
    Damage& zero =
        Add(fmt::format(FMT_COMPILE("{} at 0x{:x} of section {} with size 0"), what, at, type),
            touched);
    if (wide) {
      Put32(zero.bytes, at + sizeField, 0);
    } else {
      Put16(zero.bytes, at + sizeField, 0);
    }
    WantOffset(zero, at, at);
    Damage& huge =
        Add(fmt::format(FMT_COMPILE("{} at 0x{:x} of section {} with a huge size"), what, at, type),
            touched);
    if (wide) {
      Put32(huge.bytes, at + sizeField, 0xFFFFFFF0u);
    } else {
      Put16(huge.bytes, at + sizeField, 0xFFFF);
    }
    WantOffset(huge, at, at);
  }

  void RecordSizes() {
    ByteView file(sample_.data(), sample_.size());
    for (const Area& a : layout_.areas) {
      bool wide = kRecordHeaderSections.count(a.type) != 0;
      if (!wide && a.type != kObjectSection) continue;
      size_t sizeField = wide ? RecordHeader::kSize.offset : kObjectSizeField;
      std::vector<uint32_t> records = RecordsOf(a, sizeField, wide);
      if (records.empty()) continue;
      // An object record may be followed by an attached object of another
      // layout, so only the first object record is sure to be one.
      std::set<size_t> chosen = {0, wide ? records.size() - 1 : 0};
      for (size_t k : chosen) {
        uint32_t r = records[k];
        // A u16 size of 0xFFFF must really run past the record's area.
        if (!wide && r + 0xFFFFu <= a.offset + a.size) continue;
        BadSize("record", a.type, r, sizeField, wide);
        auto kept = kOneElementPerRecord.find(a.type);
        if (kept == kOneElementPerRecord.end() || !FirstAreaOfItsSection(a)) continue;
        for (Damage* d : {&cases_[cases_.size() - 2], &cases_.back()}) {
          d->keptKind = kept->second;
          d->kept = k;
        }
      }
      for (const SubrecordStart& sub : kFirstSubrecord) {
        if (sub.type != a.type) continue;
        for (uint32_t r : records) {
          uint32_t size = file.Get(RecordHeader::kSize, r);
          std::optional<ByteView> record = file.Sub(r, size);
          if (!record || size < sub.offset + RecordHeader::kLength || !sub.walked(*record))
            continue;
          BadSize("first sub-record", a.type, r + static_cast<uint32_t>(sub.offset),
                  RecordHeader::kSize.offset, true);
          break;
        }
      }
    }
  }

  // An airport record with the id of the newer format's airports, and an
  // object of a newer kind: reported, and the rest of that subsection is
  // passed over.
  void NewerFormatIds() {
    struct NewerId {
      uint32_t type;
      uint16_t id;
      const char* line;
    };
    const NewerId kNewer[] = {
        {3, 0x3C,
         "Error: this file contains FS X specific code that cannot be analyzed by this program"},
        {kObjectSection, 8,
         "This file contains FS X specific code that cannot be analyzed by this program"},
    };
    for (const NewerId& n : kNewer) {
      for (const Area& a : layout_.areas) {
        if (a.type != n.type || a.size < RecordHeader::kLength) continue;
        Damage& d = Add(fmt::format(FMT_COMPILE("record at 0x{:x} of section {} with id 0x{:x}"),
                                    a.offset, a.type, n.id),
                        ElementsOf(a.type));
        Put16(d.bytes, a.offset + RecordHeader::kId.offset, n.id);
        d.line = n.line;
      }
    }
  }

  void OffsetsPastTheEnd() {
    uint32_t past = static_cast<uint32_t>(sample_.size()) + 0x100;
    for (const Area& a : layout_.areas) {
      bool block = a.type == 32 || a.type == 35;
      Damage& d = Add(fmt::format(FMT_COMPILE("{} entry at 0x{:x} pointing past the end"),
                                  block ? "block" : "subsection", a.entryOffset),
                      ElementsOf(a.type));
      Put32(d.bytes,
            a.entryOffset +
                (block ? SubsectionBlockEntry::kOffset.offset : SubsectionEntry::kOffset.offset),
            past);
      WantOffset(d, a.entryOffset, a.entryOffset);
    }
    // The name list's string lists and identifier table, each moved past
    // the end of its record.
    constexpr size_t kNameListOffsets[] = {18, 22, 26, 30, 34, 38};
    for (const Area& a : layout_.areas) {
      if (a.type != 39 || a.size < 42) continue;
      for (size_t field : kNameListOffsets) {
        Damage& d =
            Add(fmt::format(FMT_COMPILE("name list at 0x{:x} with the offset at {} past its end"),
                            a.offset, field),
                ElementsOf(39));
        Put32(d.bytes, a.offset + field, a.size + 0x40);
        WantOffset(d, a.offset, a.offset + a.size + 0x40);
      }
    }
  }

  void InflatedCounts() {
    for (const Section& s : layout_.sections) {
      Damage& d =
          Add(fmt::format(FMT_COMPILE("section {} with a subsection count of 0x10000000"), s.type),
              ElementsOf(s.type));
      Put32(d.bytes, s.entryOffset + SectionEntry::kSubsectionCount.offset, 0x10000000);
      WantOffset(d, s.tableOffset, s.tableOffset);
    }
    for (const Area& a : layout_.areas) {
      if (a.type == 39 && a.size >= 18) {
        Damage& d =
            Add(fmt::format(FMT_COMPILE("name list at 0x{:x} with 0xffff identifiers"), a.offset),
                ElementsOf(39));
        Put16(d.bytes, a.offset + 16, 0xFFFF);
        WantOffset(d, a.offset, a.offset + a.size);
      }
      if (a.type == 43) {
        Damage& d = Add(
            fmt::format(FMT_COMPILE("model subsection at 0x{:x} with 0x10000000 models"), a.offset),
            ElementsOf(43));
        Put32(d.bytes, a.entryOffset + SubsectionEntry::kCount.offset, 0x10000000);
        WantOffset(d, a.offset, a.offset + a.size);
      }
    }
  }

  const std::vector<uint8_t>& sample_;
  Layout layout_;
  std::vector<Damage> cases_;
};

// ---------------------------------------------------------------------------

std::vector<std::string> ConsoleErrors(const std::string& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool NamesOffsetIn(const std::vector<std::string>& lines, uint32_t lo, uint32_t hi) {
  for (const std::string& line : lines) {
    if (line.rfind("Error: ", 0) != 0) continue;
    for (size_t at = line.find(" 0x"); at != std::string::npos; at = line.find(" 0x", at + 1)) {
      uint32_t v = static_cast<uint32_t>(std::stoul(line.substr(at + 3), nullptr, 16));
      if (v >= lo && v <= hi) return true;
    }
  }
  return false;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

void CheckDamages(const std::vector<uint8_t>& sample, std::string_view scratch) {
  std::string dir = kit::ScratchDir(scratch);
  const std::string output = dir + "/damaged.xml";

  kit::KitRun intact = kit::Decompile(sample, output);
  ASSERT_EQ(intact.exitCode, 0) << intact.out << intact.err;
  ASSERT_EQ(kit::XmlProblem(intact.document), "");
  ASSERT_EQ(intact.out.find("Error"), std::string::npos) << intact.out;
  const auto intactElements = TopLevelElements(intact.Body());

  std::vector<Damage> cases = DamageTable(sample).Build();
  ASSERT_FALSE(cases.empty());
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kit::KitRun r = kit::Decompile(c.bytes, output);
    EXPECT_EQ(r.exitCode, c.exitCode);
    std::vector<std::string> lines = ConsoleErrors(r.out + r.err);
    if (!c.line.empty()) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << r.out << r.err;
    }
    if (c.wantsOffset) {
      EXPECT_TRUE(NamesOffsetIn(lines, c.lo, c.hi))
          << "no console line names an offset from " << Hex(c.lo) << " to " << Hex(c.hi) << ":\n"
          << r.out;
    }
    for (const std::string& f : FilesIn(dir)) {
      EXPECT_EQ(f.rfind("damaged_", 0), 0u) << "file written beside the document: " << f;
    }
    if (c.exitCode == 1) {
      EXPECT_EQ(r.document, "");
      continue;
    }
    EXPECT_EQ(kit::XmlProblem(r.document), "") << r.document;
    auto elements = TopLevelElements(r.Body());
    if (c.kept > 0) {
      const std::vector<std::string>& before = intactElements.at(c.keptKind);
      const std::vector<std::string>& after = elements[c.keptKind];
      ASSERT_GE(after.size(), c.kept) << r.Body();
      for (size_t k = 0; k < c.kept; ++k) EXPECT_EQ(after[k], before[k]) << c.keptKind << " " << k;
    }
    std::set<std::string> kinds;
    for (const auto& [kind, list] : intactElements) kinds.insert(kind);
    for (const auto& [kind, list] : elements) kinds.insert(kind);
    for (const std::string& kind : kinds) {
      if (c.touched.count(kind)) continue;
      auto a = intactElements.find(kind);
      auto b = elements.find(kind);
      EXPECT_TRUE(a != intactElements.end() && b != elements.end() && a->second == b->second)
          << "the " << kind << " elements differ from the intact run";
    }
  }
}

TEST(DamagedFiles, BundledSample) { CheckDamages(kit::BuildSample(), "damaged-sample"); }

// Three airports in one subsection, so that a damaged airport has
// neighbours in its own subsection as well.
TEST(DamagedFiles, AirportsWithNeighbours) {
  kit::AirportSpec first;
  first.tower = true;
  first.subrecords = kit::Record(0x19, kit::Blob().Zeros(10));
  kit::AirportSpec second;
  second.ident = "KSEA";
  kit::AirportSpec third;
  third.ident = "KBFI";
  kit::BglFile file;
  kit::AddAirports(file, {first, second, third});
  CheckDamages(file.Build(), "damaged-airports");
}

// The input name goes into the document's comment; a name that a comment
// cannot hold as typed must not break the document.
TEST(DamagedFiles, InputNamesKeepTheCommentWellFormed) {
  struct Case {
    std::string name;
    std::string comment;
  } cases[] = {
      {"scn/ap-1.bgl", "scn/ap-1.bgl"},
      {"nav--v2.bgl", "nav- -v2.bgl"},
      {"a---b.bgl", "a- - -b.bgl"},
      {"caf\xC3\xA9.bgl", "caf\xC3\xA9.bgl"},
      {"caf\xE9.bgl", "caf?.bgl"},
      {"tab\there.bgl", "tab?here.bgl"},
      {"\xED\xA0\x80\xEF\xBF\xBF.bgl", "??????.bgl"},
  };
  for (const Case& c : cases) {
    kit::KitRun r = kit::Decompile(kit::BglFile().Build(), "kit.xml", c.name);
    EXPECT_EQ(r.exitCode, 2);  // a file without sections: the warning
    EXPECT_NE(r.document.find("<!-- " + c.comment + " disassembled by Morvane "), std::string::npos)
        << r.document;
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.name;
  }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// A file cut short inside its last subsection still gives the records that
// lie whole before the cut, as the file holding only those records does.
TEST(DamagedFiles, AFileCutShortKeepsTheRecordsBeforeTheCut) {
  kit::MarkerSpec first, second;
  first.ident = "AB";
  second.ident = "CD";
  second.type = 2;
  std::vector<uint8_t> whole =
      kit::BglFile()
          .Section(
              24,
              {{0, 2,
                kit::Blob().Append(kit::MarkerRecord(first)).Append(kit::MarkerRecord(second))}})
          .Build();
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 10);
  std::vector<uint8_t> firstOnly =
      kit::BglFile().Section(24, {{0, 1, kit::MarkerRecord(first)}}).Build();

  kit::KitRun r = kit::Decompile(cut);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.Body(), kit::Decompile(firstOnly).Body());
  EXPECT_NE(r.Body(), "");
  EXPECT_NE(r.out.find("past the end of the file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("marker record at 0x"), std::string::npos) << r.out;
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

}  // namespace
}  // namespace morvane
