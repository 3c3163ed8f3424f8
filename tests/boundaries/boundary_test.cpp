#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::BglFile;
using kit::Blob;
using kit::RawLat;
using kit::RawLon;

// The low four bits of `altitudeTypes` hold the type of the minimum and the high four that of the
// maximum: 0x21 gives 1, MEAN_SEA_LEVEL, for the minimum and 2, ABOVE_GROUND_LEVEL, for the
// maximum. Limits are in millimetres, so 500 is written as 0.50.
Blob Boundary(uint8_t type, uint8_t altitudeTypes, uint32_t minimumMm, uint32_t maximumMm,
              const std::vector<Blob>& subRecords) {
  // The fixed part is 1 + 1 + 8 + 4 + 8 + 4 = 26 bytes; with the 6-byte header of id and size,
  // sub-records start 32 bytes into the record.
  Blob body;
  body.U8(type).U8(altitudeTypes).Zeros(8).U32(minimumMm).Zeros(8).U32(maximumMm);
  return kit::Record(0x20, body.Append(subRecords));
}
Blob Name(std::string_view name) { return kit::NameRecord(0x19, name); }
Blob Points(const std::vector<Blob>& points) {
  Blob body;
  // The count lands at offset 6 of the finished record, just behind the header, which is where a
  // damaged case below overwrites it.
  body.U16(static_cast<uint32_t>(points.size())).Append(points);
  return kit::Record(0x21, body);
}
// Each entry is 2 + 4 + 4 = 10 bytes, latitude first.
Blob Point(uint16_t type, double lat, double lon) {
  return Blob().U16(type).U32(RawLat(lat)).U32(RawLon(lon));
}
// A circle carries no position: filler and the radius fill the two coordinate slots, which keeps
// the entry at 10 bytes like the other types.
Blob Circle(float radius) { return Blob().U16(6).U32(0).F32(radius); }

// Points block entry `entry` of the first section's table at the block of
// entry `sameAs`, so that the table lists that block twice.
void ListBlockAgain(std::vector<uint8_t>& bytes, uint32_t entry, uint32_t sameAs) {
  // Reads a little-endian 32-bit value byte by byte, so `at` needs no alignment.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
  };
  // The section's entry follows the 56-byte file header. Its field at +8 counts the subsections
  // and the one at +12 is the offset of their table; the block entries come right after those
  // 16-byte rows. With two subsections that is 76 + 2 * 16 = 108.
  const size_t section = 56;
  const size_t blocks = u32(section + 12) + 16 * u32(section + 8);
  for (size_t i = 0; i < 8; ++i) bytes[blocks + 8 * entry + i] = bytes[blocks + 8 * sameAs + i];
}

// Keeps just the lines that start with "Error", in order, so a test can compare them without
// depending on the progress output around them.
std::string Errors(const std::string& out) {
  std::string errors;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    if (line.rfind("Error", 0) == 0) errors += line + "\n";
    // A last line without a newline still counts: `substr` has taken the rest of the text, and
    // moving to the end stops the loop.
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return errors;
}

TEST(Boundaries, WritesEveryPointKindAndEachListedBlockOnce) {
  // Block A: every point type, arcs and circles numbered in stored order,
  // point types 0 and 7 passed over, then a bare 32-byte record.
  Blob blockA =
      Boundary(4, 0x21, 500, 3048000,
               {Name("Alpha"),
                Points({Point(1, 45.0, 7.5), Point(2, 22.5, 90.0), Point(3, 0.0, -90.0),
                        Point(4, -45.0, 0.0), Blob().U16(0).U32(0).U32(0), Circle(926.5f),
                        Blob().U16(7).U32(0).U32(0), Point(5, 67.5, 90.0), Circle(1000.0f)})})
          .Append(Boundary(24, 0x00, 0, 0, {}));
  // Block B: an unknown sub-record, a name that needs escaping, codes that
  // no table names, an unsigned upper limit; the arc index starts again.
  Blob blockB = Boundary(23, 0xF3, 0, 3000000000u,
                         {kit::Record(0x22, Blob().U32(7)), Name("B&<\"x\">"),
                          Points({Point(1, 45.0, 7.5), Circle(50.0f)})});
  // Block C: a boundary's name and points are its own.
  Blob blockC = Boundary(0, 0, 0, 0, {Points({Point(2, 45.0, 7.5)})})
                    .Append(Boundary(1, 0, 0, 0, {Name("Echo")}));
  // Block D holds no boundary.
  Blob blockD = Blob().U16(0x23).U32(30).Zeros(24);
  // The name must not turn up in the output: this block's table entry is overwritten below, so
  // nothing lists it any more.
  Blob unused = Boundary(2, 0, 0, 0, {Name("Never")});

  std::vector<uint8_t> bytes =
      BglFile().BlockSection(32, {{blockA, blockB}, {blockC, blockD, unused}}).Build();
  // Entries count across both subsections: A and B are 0 and 1, C, D and `unused` are 2, 3 and 4.
  // Entry 4 now lists block A a second time, yet its boundaries are expected once.
  ListBlockAgain(bytes, 4, 0);
  // A copy from before the run, compared at the end to show that the run leaves the caller's bytes
  // as they were.
  const std::vector<uint8_t> loaded = bytes;
  kit::KitRun r = kit::Decompile(bytes);

  EXPECT_EQ(r.exitCode, 2);  // block B's unknown sub-record
  // Boundaries are expected in block order. Arcs and circles share one index that starts at 0 in
  // each boundary, while the origin takes no number, so block A gives arc 0, circle 1, arc 2 and
  // circle 3. The limits are repeated on the start point and on each circle, and a boundary
  // without either, such as type 24, shows none. The uneven indentation before the maximum is part
  // of the comparison.
  EXPECT_EQ(r.Body(),
            "<Boundary\n"
            "  type=\"CLASS_C\"\n"
            "  name=\"Alpha\">\n"
            "  <Start\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"E007 30.00000\"\n"
            "    minimumAltitudeType=\"MEAN_SEA_LEVEL\"\n"
            "    altitudeMinimum=\"0.50\"\n"
            "    maximumAltitudeType=\"ABOVE_GROUND_LEVEL\"\n"
            "    altitudeMaximum=\"3048.00\"/>\n"
            "  <Line\n"
            "    lat=\"N22 30.00000\"\n"
            "    lon=\"E090 0.00000\"/>\n"
            "  <Origin\n"
            "    lat=\"N00 0.00000\"\n"
            "    lon=\"W090 0.00000\"/>\n"
            "  <Arc\n"
            "    type=\"CLOCKWISE\"\n"
            "    index=\"0\"\n"
            "    lat=\"S45 0.00000\"\n"
            "    lon=\"E000 0.00000\"/>\n"
            "  <Circle\n"
            "    index=\"1\"\n"
            "    radius=\"926.5\"\n"
            "    minimumAltitudeType=\"MEAN_SEA_LEVEL\"\n"
            "    altitudeMinimum=\"0.50\"\n"
            "   maximumAltitudeType=\"ABOVE_GROUND_LEVEL\"\n"
            "\t\taltitudeMaximum=\"3048.00\"/>\n"
            "  <Arc\n"
            "    type=\"COUNTER_CLOCKWISE\"\n"
            "    index=\"2\"\n"
            "    lat=\"N67 30.00000\"\n"
            "    lon=\"E090 0.00000\"/>\n"
            "  <Circle\n"
            "    index=\"3\"\n"
            "    radius=\"1000.0\"\n"
            "    minimumAltitudeType=\"MEAN_SEA_LEVEL\"\n"
            "    altitudeMinimum=\"0.50\"\n"
            "   maximumAltitudeType=\"ABOVE_GROUND_LEVEL\"\n"
            "\t\taltitudeMaximum=\"3048.00\"/>\n"
            "</Boundary>\n\n"
            "<Boundary\n"
            "  type=\"24\"\n"
            "  name=\"\">\n"
            "</Boundary>\n\n"
            "<Boundary\n"
            "  type=\"TRAINING\"\n"
            "  name=\"B&amp;&lt;&quot;x&quot;&gt;\">\n"
            "  <Start\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"E007 30.00000\"\n"
            "    minimumAltitudeType=\"UNLIMITED\"\n"
            "    altitudeMinimum=\"0.00\"\n"
            "    maximumAltitudeType=\"15\"\n"
            "    altitudeMaximum=\"3000000.00\"/>\n"
            "  <Circle\n"
            "    index=\"0\"\n"
            "    radius=\"50.0\"\n"
            "    minimumAltitudeType=\"UNLIMITED\"\n"
            "    altitudeMinimum=\"0.00\"\n"
            "   maximumAltitudeType=\"15\"\n"
            "\t\taltitudeMaximum=\"3000000.00\"/>\n"
            "</Boundary>\n\n"
            "<Boundary\n"
            "  type=\"NONE\"\n"
            "  name=\"\">\n"
            "  <Line\n"
            "    lat=\"N45 0.00000\"\n"
            "    lon=\"E007 30.00000\"/>\n"
            "</Boundary>\n\n"
            "<Boundary\n"
            "  type=\"CENTER\"\n"
            "  name=\"Echo\">\n"
            "</Boundary>\n\n");
  // Block B's unknown sub-record costs one error line and exit code 2, but the name and points
  // stored after it are still written.
  EXPECT_EQ(Errors(r.out), "Error: unknown subrecord in Boundary\n");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  EXPECT_EQ(bytes, loaded);
}

// How far the damage reaches depends on its level. A bad sub-record ends only its own boundary,
// since the record's size still leads to the next one; a bad record size leaves no way to find the
// next record, so the rest of the block is dropped.
TEST(Boundaries, DamagedRecordsEndTheirBlockAndKeepTheDocumentWhole) {
  // One section with one block: the block starts at 56 + 20 + 16 + 8 = 0x64,
  // the sub-records of its first record at 0x84, its second record at 0x90.
  const Blob named = Boundary(9, 0, 0, 0, {Name("Alpha")});  // 44 bytes
  // The closing tag belongs to the expected text even where damage cuts the boundary short.
  const std::string namedText = "<Boundary\n  type=\"TOWER\"\n  name=\"Alpha\">\n</Boundary>\n\n";
  const std::string last = "<Boundary\n  type=\"GROUND\"\n  name=\"\">\n</Boundary>\n\n";
  struct Case {
    const char* what;
    Blob data;
    std::string body;
    std::string errors;
  };
  // Put32 at offset 2 rewrites a record's size and Put16 at offset 6 a point list's count. The
  // cases claim 99 bytes where 32 are stored, 20 where 32 is the least, 5 points where one is
  // present, and 40 bytes for a 12-byte name. The overlong point list loses even the point that is
  // there, and the overlong name comes out empty.
  Case cases[] = {
      {"sub-record of size 0",
       Boundary(9, 0, 0, 0, {Name("Alpha"), Blob().U16(0x21).U32(0), Points({Point(2, 0, 0)})})
           .Append(Boundary(11, 0, 0, 0, {})),
       namedText + last, "Error: boundary sub-record at 0x90 has an invalid size of 0 bytes\n"},
      {"record past its block", Blob(named).Append(Boundary(11, 0, 0, 0, {}).Put32(2, 99)),
       namedText, "Error: boundary record at 0x90 runs past the end of its block\n"},
      {"record shorter than its fixed part",
       Blob(named).Append(Blob().U16(0x20).U32(20).Zeros(14)).Append(Boundary(11, 0, 0, 0, {})),
       namedText, "Error: boundary record at 0x90 has an invalid size of 20 bytes\n"},
      {"point list past its sub-record",
       Boundary(9, 0, 0, 0, {Name("Alpha"), Points({Point(2, 0, 0)}).Put16(6, 5)})
           .Append(Boundary(11, 0, 0, 0, {})),
       namedText + last,
       "Error: boundary point list at 0x90 runs past the end of its sub-record\n"},
      {"sub-record past its record",
       Boundary(9, 0, 0, 0, {Name("Alpha").Put32(2, 40)}).Append(Boundary(11, 0, 0, 0, {})),
       "<Boundary\n  type=\"TOWER\"\n  name=\"\">\n</Boundary>\n\n" + last,
       "Error: boundary sub-record at 0x84 runs past the end of its boundary record\n"},
  };
  for (const Case& c : cases) {
    // Each case gets a file of its own with a single block, so the offsets worked out above hold
    // for all of them.
    kit::KitRun r = kit::Decompile(BglFile().BlockSection(32, {{c.data}}).Build());
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(r.Body(), c.body) << c.what;
    EXPECT_EQ(Errors(r.out), c.errors) << c.what;
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.what;
  }
}

}  // namespace
}  // namespace morvane
