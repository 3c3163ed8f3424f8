#include "run/driver.h"

#include <fmt/compile.h>
#include <gtest/gtest.h>

#include <functional>

#include "container/bgl_section.h"
#include "kit/bgl_builder.h"
#include "kit/raw_bgl.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;

// The document around an empty body; the placeholder takes the input name as the run was given it.
// The time stamp is 24 characters long, a width that the test on real files relies on to skip it.
constexpr char kFrame[] =
    "<?xml version=\"1.0\"?>\r\n\r\n"
    "<!-- {} disassembled by Morvane Tue Dec 22 10:00:00 2026 -->\r\n\r\n"
    "<FSData version=\"9.0\"\r\n"
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\r\n"
    "xsi:noNamespaceSchemaLocation=\"bglcomp.xsd\">\r\n\r\n"
    "\r\n</FSData>\r\n";

// A dot starts an extension only inside the last path component and not as its first character. So
// pkg.old/scenery keeps the dot of its folder, .bgl becomes .bgl.xml, and a dot at the very end is
// replaced: scenery. gives scenery.xml.
TEST(OutputName, TakesTheExtensionOfTheLastComponentOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x.y.bgl", "x.y.xml"},
      {"C:\\scn\\ap.bgl", "C:\\scn\\ap.xml"},
      {"data", "data.xml"},
      {".bgl", ".bgl.xml"},
      {"pkg.old/scenery", "pkg.old/scenery.xml"},
      {"dir/.hidden", "dir/.hidden.xml"},
      {"a/b.c/d.bgl", "a/b.c/d.xml"},
      {"scenery.", "scenery.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(DeriveOutputName(c.in), c.out) << c.in;
  // The stem is cut by the same rule: ap.xml loses its extension, while the dot in pkg.old is left
  // alone.
  EXPECT_EQ(OutputStem("out/ap.xml"), "out/ap");
  EXPECT_EQ(OutputStem("pkg.old/doc"), "pkg.old/doc");
}

TEST(Program, WithoutArgumentsPrintsUsageOnly) {
  kit::KitRun r = kit::RunProgram({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Usage: Morvane [options] <inputfile> [<outputfile>]\n");
}

// Why a file is not decompiled, from its first bytes alone.
TEST(Header, TellsWhyAFileIsNotOfThisKind) {
  std::vector<uint8_t> valid = BglFile().Build();  // no section
  // The cases below cut, extend and patch this file at fixed offsets, so its length is settled
  // before they are checked.
  ASSERT_EQ(valid.size(), 56u);
  // Changes a copy, so that every case starts from the same valid file.
  auto with = [&](std::function<void(std::vector<uint8_t>&)> change) {
    std::vector<uint8_t> bytes = valid;
    change(bytes);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string_view problem;
  };
  // The order of the tests shows in the short inputs: four bytes with a wrong magic are named by
  // their magic, and only a matching start is called too short. The header size is at byte 4,
  // where 0x38 is 56. The section count is the little-endian word at byte 20: one entry needs 56 +
  // 20 = 76 bytes, so 75 is damaged. Setting byte 23 to 0xff announces 0xff000000 entries, whose
  // total size no longer fits in 32 bits.
  const Case cases[] = {
      {"no section", valid, ""},
      {"one section, its entry there", with([](auto& b) { b[20] = 1, b.resize(76); }), ""},
      {"empty", {}, "empty file"},
      {"one byte", {0x01}, "too short for a header"},
      {"three bytes of the magic", {0x01, 0x02, 0x92}, "too short for a header"},
      {"the magic and nothing more", {0x01, 0x02, 0x92, 0x19}, "too short for a header"},
      {"one byte short of the header", with([](auto& b) { b.resize(55); }),
       "too short for a header"},
      {"the first word of the earlier header",
       {0x01, 0x00, 0x92, 0x19},
       "an older generation of the format"},
      {"second magic word wrong", with([](auto& b) { b[3] = 0x18; }), "not a BGL file"},
      {"first magic word wrong", with([](auto& b) { b[1] = 0x03; }), "not a BGL file"},
      {"text", {'<', '?', 'x', 'm', 'l', '>'}, "not a BGL file"},
      {"header size 57", with([](auto& b) { b[4] = 0x39; }), "a damaged header"},
      {"header size 0", with([](auto& b) { b[4] = 0; }), "a damaged header"},
      {"section entry cut short", with([](auto& b) { b[20] = 1, b.resize(75); }),
       "a damaged header"},
      {"section count past any file", with([](auto& b) { b[23] = 0xff; }), "a damaged header"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeaderProblem(ByteView(c.bytes.data(), c.bytes.size())), c.problem) << c.what;
  }
}

TEST(Program, RejectsFilesItCannotRead) {
  std::string dir = kit::ScratchDir("rejects");
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> wrongSize = BglFile().Build();
  wrongSize[4] = 57;
  std::vector<uint8_t> tableOutside = BglFile().Build();
  tableOutside[20] = 3;  // three section entries announced, none present
  // The magic and a correct header size of 56, then the end: the length is what fails here, not a
  // field.
  std::vector<uint8_t> shortFile = {0x01, 0x02, 0x92, 0x19, 0x38, 0, 0, 0};
  Case cases[] = {
      {"wrong-size.bgl", wrongSize, "a damaged header"},
      {"table-outside.bgl", tableOutside, "a damaged header"},
      {"short.bgl", shortFile, "too short for a header"},
      {"empty.bgl", {}, "empty file"},
  };
  for (const Case& c : cases) {
    std::string in = dir + "/" + c.name;
    kit::WriteFile(in, c.bytes);
    kit::KitRun r = kit::RunProgram({in});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    // The output stops at the program line, since the file is turned down before the line that
    // says it is being analyzed.
    EXPECT_EQ(r.out, "Program Morvane  version 2006-12-30\n") << c.name;
    EXPECT_EQ(r.err, "Error: BGL is not of a type that can be disassembled by this program: " + in +
                         ": " + c.reason + "\n")
        << c.name;
    // No output name was given, so the place to look is the name that the program would derive
    // from the input.
    EXPECT_FALSE(kit::FileExists(DeriveOutputName(in))) << c.name;
  }

  kit::KitRun missing = kit::RunProgram({dir + "/missing.bgl"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Error: unable to open input file " + dir +
                             "/missing.bgl: No such file or directory\n");

  std::string in = dir + "/ok.bgl";
  // A valid input, so that the failure can only come from opening the output.
  kit::WriteFile(in, BglFile().Build());
  kit::KitRun noDir = kit::RunProgram({in, dir + "/no/such/dir/out.xml"});
  EXPECT_EQ(noDir.exitCode, 1);
  EXPECT_EQ(noDir.err, "Error: unable to open output file " + dir +
                           "/no/such/dir/out.xml: No such file or directory\n");
}

TEST(Program, FileWithoutKnownSectionsGivesTheFrameAlone) {
  std::string dir = kit::ScratchDir("frame");
  std::string in = dir + "/plain.bgl";
  Blob unknown;
  unknown.U32(7);
  // Type 26 has no handler, so its data is passed over; the run still writes the frame, warns and
  // ends with code 2.
  kit::WriteFile(in, BglFile().Section(26, {{1, 1, unknown}}).Build());
  // An earlier document of this program is replaced, not appended to.
  std::string earlier =
      "<?xml version=\"1.0\"?>\r\n\r\n"
      "<!-- old.bgl disassembled by Morvane Mon Jan  1 10:00:00 2024 -->\r\n\r\n" +
      std::string(5000, 'x');
  // The old text is longer than the new document, so a file that was not cut to its new length
  // would fail the comparison of the tail.
  kit::WriteFile(dir + "/plain.xml", std::vector<uint8_t>(earlier.begin(), earlier.end()));
  kit::KitRun r = kit::RunProgram({in, dir + "/plain.xml"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Program Morvane  version 2006-12-30\nAnalyzing file " + in +
                       "\nWarning: no section of this file can be disassembled by this program\n");
  EXPECT_EQ(r.err, "");
  std::string doc = kit::ReadFile(dir + "/plain.xml");
  // The time stamp differs; compare around it.
  std::string expected = fmt::format(kFrame, in);
  size_t stamp = expected.find("Tue Dec");
  // The substr calls below throw when they start past the end, so a document that is too short
  // must stop the test here.
  ASSERT_GT(doc.size(), stamp + 24);
  EXPECT_EQ(doc.substr(0, stamp), expected.substr(0, stamp));
  EXPECT_EQ(doc.substr(stamp + 24), expected.substr(stamp + 24));
  // The blanks after the weekday and before the year show that the skipped 24 characters have the
  // shape of a time stamp.
  EXPECT_EQ(doc[stamp + 3], ' ');
  EXPECT_EQ(doc[stamp + 19], ' ');
}

TEST(Program, ADeviceIsNotAnOutput) {
  std::string dir = kit::ScratchDir("full");
  std::string in = dir + "/in.bgl";
  kit::WriteFile(in, BglFile().Build());
  // On Linux /dev/full can be opened and only writing to it fails, so this message shows that the
  // kind of file is checked before the document is written.
  kit::KitRun r = kit::RunProgram({in, "/dev/full"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Error: unable to open output file /dev/full: not a regular file\n");
}

TEST(Decompile, InMemoryFrameIsExact) {
  kit::KitRun r = kit::Decompile(BglFile().Build(), "x.xml", "dir/in.bgl");
  EXPECT_EQ(r.exitCode, 2);  // a file without sections
  // The stamp is compared as well, so the in-memory run must work with the fixed time that stands
  // in kFrame.
  EXPECT_EQ(r.document, fmt::format(kFrame, "dir/in.bgl"));
  EXPECT_EQ(r.Body(), "");
}

// The lines on what the file contains follow the file, so waypoint data is listed twice. The
// sections are then run in an order of their own, from object to exclude, and the waypoint line
// comes once for both sections. Types 44, 39 and 26 get no line of either kind.
TEST(SectionTable, ReportsAndRunsSectionsInTheFixedOrder) {
  BglFile f;
  // In file order: every known type, two waypoint sections, one unknown type.
  for (uint32_t type : {46u, 43u, 35u, 32u, 34u, 24u, 23u, 19u, 44u, 39u, 3u, 37u, 34u, 26u}) {
    // These two types keep their data in groups of blocks, which the builder lays out through a
    // separate call.
    if (type == 32 || type == 35) {
      f.BlockSection(type, {});
    } else {
      f.Section(type, {});
    }
  }
  kit::KitRun r = kit::Decompile(f.Build());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "Analyzing file kit.bgl\n"
            "File contains exclusion data\n"
            "File contains model data\n"
            "File contains geopol data\n"
            "File contains boundary data\n"
            "File contains waypoint data\n"
            "File contains marker data\n"
            "File contains NDB data\n"
            "File contains VOR/ILS data\n"
            "File contains airport data\n"
            "File contains scenery object data\n"
            "File contains waypoint data\n"
            "Disassembling object section ...\n"
            "Disassembling airport section ...\n"
            "Disassembling VOR section ...\n"
            "Disassembling NDB section ...\n"
            "Disassembling marker section ...\n"
            "Disassembling waypoint section ...\n"
            "Disassembling boundary section ...\n"
            "Disassembling geopol section ...\n"
            "Disassembling model section ...\n"
            "Disassembling exclude section ...\n");
  EXPECT_EQ(r.err, "");
}

// The error does not end the run: the waypoint section after it is still run, and the code is 2
// instead of 1. The test above has a section of type 39 and so gets no such error.
TEST(SectionTable, AirportWithoutNameListIsReported) {
  kit::KitRun r = kit::Decompile(BglFile().Section(3, {}).Section(34, {}).Build());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out,
            "Analyzing file kit.bgl\nFile contains airport data\nFile contains waypoint data\n"
            "Disassembling airport section ...\nDisassembling waypoint section ...\n");
  EXPECT_EQ(r.err, "Error: airport record without namelist cannot be disassembled\n");
}

// Records the calls that the subsection walk makes.
class CRecordingSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  // Writes id, record count, file offset in hex and size, so 1/1/6c/8 is subsection 1 with one
  // record in 8 bytes at 0x6c.
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override {
    calls.push_back(fmt::format(FMT_COMPILE("{}/{}/{:x}/{}"), id, count, data.FileOffset(),
                                static_cast<unsigned>(data.size())));
  }
  std::vector<std::string> calls;
};

struct Walk {
  std::vector<std::string> calls;
  std::string out;
};

// Runs the walk for the first section of a file without the driver, so that the captured output
// holds the lines of the walk alone.
Walk WalkSection(const std::vector<uint8_t>& bytes) {
  CConsole console = CConsole::InMemory();
  CXmlOutput xml;
  xml.OpenInMemory();
  ByteView file(bytes.data(), bytes.size());
  CRunContext run(file, xml, console, "x.xml");
  SectionEntry e;
  // The first section entry follows the 56 bytes of the header. The result is used without a test,
  // so the file must have at least 76 bytes.
  ByteView s = *file.Sub(56, 20);
  e.type = s.U32(0);
  e.subsectionCount = s.U32(8);
  e.subsectionOffset = s.U32(12);
  CRecordingSection section(run, e);
  section.ProcessSection();
  // The results are copied out, because the section and the console end with this function.
  return {section.calls, console.CapturedOut()};
}

TEST(SectionTable, WalksBothKindsOfSubsectionTable) {
  Blob a, b;
  a.Zeros(4);
  b.Zeros(2);
  std::vector<uint8_t> plain = BglFile().Section(34, {{7, 2, a}, {9, 1, b}}).Build();
  Walk w = WalkSection(plain);
  ASSERT_EQ(w.calls.size(), 2u);
  EXPECT_EQ(w.calls[0].substr(0, 4), "7/2/");
  EXPECT_EQ(w.calls[1].substr(0, 4), "9/1/");
  EXPECT_EQ(w.calls[0].substr(w.calls[0].size() - 2), "/4");

  Blob blk[5];
  // Sizes 1 to 5 tell the blocks apart, as blocks are handed on with id and count 0.
  for (int i = 0; i < 5; ++i) blk[i].Zeros(i + 1);
  std::vector<uint8_t> grouped =
      BglFile().BlockSection(32, {{blk[0], blk[1]}, {}, {blk[2], blk[3], blk[4]}}).Build();
  Walk g = WalkSection(grouped);
  // The empty second group adds no call, and the blocks of the third follow those of the first.
  ASSERT_EQ(g.calls.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.calls[i].substr(0, 4), "0/0/");
    // The last character is the whole size because the sizes have one digit: block 2 has 3 bytes
    // and ends in '3'.
    EXPECT_EQ(g.calls[i].back(), '1' + i);
  }
}

TEST(SectionTable, CutsDataAtTheEndOfTheFileAndPassesOverDataOutsideIt) {
  Blob a;
  a.Zeros(4);
  // Header, one section entry, the subsection table at 0x4c, the data of
  // the two subsections at 0x6c and 0x70; the file ends at 0x74.
  std::vector<uint8_t> bytes = BglFile().Section(34, {{1, 1, a}, {2, 1, a}}).Build();
  const size_t entry = 0x4c;

  // A size past the end of the file (a file cut short): the records that
  // lie in the file are still handed on. They take in the second
  // subsection's data, which is then not handed on a second time.
  std::vector<uint8_t> cut = bytes;
  // The size is the word at byte 12 of the entry; these two bytes turn 4 into 65535. From 0x6c to
  // the end at 0x74 only 8 bytes are left, which is the size handed on.
  cut[entry + 12] = 0xFF;
  cut[entry + 13] = 0xFF;
  Walk w = WalkSection(cut);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"1/1/6c/8"}));
  EXPECT_EQ(w.out,
            "Error: subsection entry at 0x4c points at 0x6c, 65535 bytes, past the end "
            "of the file\n"
            "Error: subsection at 0x70 overlaps data already read in this section\n");

  // Data that starts outside the file is passed over.
  std::vector<uint8_t> outside = bytes;
  outside[entry + 9] = 0x10;  // offset 0x106c
  Walk o = WalkSection(outside);
  EXPECT_EQ(o.calls, (std::vector<std::string>{"2/1/70/4"}));
  EXPECT_EQ(o.out,
            "Error: subsection entry at 0x4c points at 0x106c, 4 bytes, past the end "
            "of the file\n");

  // A subsection table outside the file ends the section's walk.
  std::vector<uint8_t> table = BglFile().Section(34, {{1, 1, a}}).Build();
  // 255 entries of 16 bytes would need 4080 bytes. Nothing is handed on, although the first entry
  // still lies inside the file.
  table[56 + 8] = 0xFF;  // 255 subsection entries
  Walk t = WalkSection(table);
  EXPECT_TRUE(t.calls.empty());
  EXPECT_EQ(t.out, "Error: subsection table at 0x4c runs past the end of its file\n");
}

// The text that CRecordingSection keeps for an entry with one record.
std::string Call(uint32_t id, uint32_t offset, uint32_t size) {
  return fmt::format(FMT_COMPILE("{}/1/{:x}/{}"), id, offset, size);
}
std::string Overlap(std::string_view what, uint32_t offset) {
  return fmt::format(
      FMT_COMPILE("Error: {} at 0x{:x} overlaps data already read in this section\n"), what,
      offset);
}

// Each pass of a section hands on each byte once: an entry whose data
// overlaps data handed on before in the pass is reported and passed over.
// Entries are (id, offset from the data's start, size); the data is 16
// bytes.
TEST(SectionTable, PassesOverSubsectionsWhoseDataWasReadBefore) {
  struct Piece {
    uint32_t at;
    uint32_t size;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<size_t> handedOn;  // the pieces handed on, by number
    std::vector<size_t> reported;  // the pieces reported
  };
  // An entry is handed on whole or not at all: with 0 to 7 read, bytes 4 to 11 are passed over
  // although 8 to 11 are new. An empty entry shares no byte and so always goes through. In the
  // last case byte 11 is taken by the second piece, so the third is reported, while the fourth
  // fits the gap from 4 to 7 even though it comes out of order.
  const Case kCases[] = {
      {"the same bytes twice", {{0, 8}, {0, 8}}, {0}, {1}},
      {"a later part of the same bytes", {{0, 8}, {4, 8}}, {0}, {1}},
      {"an earlier part", {{4, 8}, {0, 8}}, {0}, {1}},
      {"inside the first", {{0, 16}, {2, 2}}, {0}, {1}},
      {"around the first", {{6, 2}, {0, 16}}, {0}, {1}},
      {"side by side", {{0, 4}, {4, 4}, {8, 8}}, {0, 1, 2}, {}},
      {"an empty subsection at the same place", {{0, 4}, {0, 0}, {2, 0}}, {0, 1, 2}, {}},
      {"one byte shared with the second of two", {{0, 4}, {8, 4}, {11, 2}, {4, 4}}, {0, 1, 3}, {2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    kit::RawBgl raw(1);
    const uint32_t data = raw.Data(Blob().Zeros(16));
    std::vector<kit::RawBgl::Entry> entries;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      // The number of the piece serves as its id, so a recorded call tells which piece it came
      // from.
      entries.push_back({static_cast<uint32_t>(i), 1, data + c.pieces[i].at, c.pieces[i].size});
    }
    Walk w = WalkSection(raw.Section(46, entries).Build());
    std::vector<std::string> calls;
    for (size_t i : c.handedOn) {
      calls.push_back(Call(static_cast<uint32_t>(i), data + c.pieces[i].at, c.pieces[i].size));
    }
    std::string out;
    for (size_t i : c.reported) out += Overlap("subsection", data + c.pieces[i].at);
    EXPECT_EQ(w.calls, calls);
    EXPECT_EQ(w.out, out);
  }
}

// Boundary and geopol tables: a block listed again at the same offset is
// passed over in silence (its handler writes each block once), one that
// overlaps another is reported, and a block entry that several groups list
// is looked at once, so that groups repeating each other cost nothing.
TEST(SectionTable, LooksAtEachBlockEntryOnceAndPassesOverBlocksReadBefore) {
  kit::RawBgl raw(1);
  const uint32_t data = raw.Data(Blob().Zeros(32));
  std::vector<kit::RawBgl::Block> blocks = {
      {data, 8}, {data, 8}, {data, 4}, {data + 4, 8}, {data + 16, 4}, {data + 20, 2},
  };
  // A group is the index of its first block and a count. The first group hands on blocks 0 and 4,
  // passes over 1 and 2 in silence because they start where 0 does, and reports 3, which starts
  // inside 0. Block 5 is first reached by the fourth group.
  std::vector<kit::RawBgl::Group> groups = {{0, 5}, {0, 5}, {1, 2}, {4, 2}};
  // These list blocks already looked at, so they must add neither a call nor a second report of
  // block 3.
  for (int i = 0; i < 1000; ++i) groups.push_back({0, 6});
  // Blocks 5 to 7 are asked for, but the table ends at 5.
  groups.push_back({5, 3});  // runs past the block table
  Walk w = WalkSection(raw.BlockSection(32, groups, blocks).Build());
  EXPECT_EQ(w.calls, (std::vector<std::string>{fmt::format(FMT_COMPILE("0/0/{:x}/8"), data),
                                               fmt::format(FMT_COMPILE("0/0/{:x}/4"), data + 16),
                                               fmt::format(FMT_COMPILE("0/0/{:x}/2"), data + 20)}));
  const uint32_t table = data + 32;
  // Group entries take 16 bytes and follow the 32 bytes of data; the error names the offset of the
  // group, not that of the block.
  const uint32_t lastGroup = table + 16 * static_cast<uint32_t>(groups.size() - 1);
  EXPECT_EQ(w.out, Overlap("block", data + 4) +
                       fmt::format(FMT_COMPILE("Error: block entry of subsection group at 0x{:x} "
                                               "runs past the end of its file\n"),
                                   lastGroup));
}

// A run over a file whose subsections share their data writes the records
// once, from the first subsection.
TEST(SectionTable, SubsectionsThatShareTheirDataWriteItOnce) {
  kit::RawBgl raw(1);
  Blob rectangle;
  // The corners are stored as west, north, east, south, while the document gives the latitudes
  // first. 22.5 degrees come out as N22 30.00000, half a degree being 30 minutes.
  rectangle.U16(8)
      .U16(0)
      .U32(kit::RawLon(7.5))
      .U32(kit::RawLat(45.0))
      .U32(kit::RawLon(90.0))
      .U32(kit::RawLat(22.5));
  const uint32_t data = raw.Data(rectangle);
  // Three equal entries over the same 20 bytes: the first writes the rectangle, and the other two
  // give the two overlap lines expected below.
  std::vector<kit::RawBgl::Entry> entries(3, {0, 1, data, 20});
  kit::KitRun r = kit::Decompile(raw.Section(46, entries).Build());
  EXPECT_EQ(r.exitCode, 2);  // the entries passed over are reported
  EXPECT_EQ(r.Body(),
            "<ExclusionRectangle\n"
            "  latitudeMinimum=\"N22 30.00000\"\n"
            "  latitudeMaximum=\"N45 0.00000\"\n"
            "  longitudeMinimum=\"E007 30.00000\"\n"
            "  longitudeMaximum=\"E090 0.00000\"\n"
            "  excludeAllObjects=\"TRUE\"/>\n\n");
  EXPECT_EQ(r.out,
            "Analyzing file kit.bgl\nFile contains exclusion data\n"
            "Disassembling exclude section ...\n" +
                Overlap("subsection", data) + Overlap("subsection", data));
}

}  // namespace
}  // namespace morvane
