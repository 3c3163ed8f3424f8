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

// Degrees, with north and east positive: -45.0 is written as S45 and -90.0 as W090.
struct Vertex {
  double lat;
  double lon;
};

// A geopol record: id, an unread size, the line-type and count field, 16
// unread bytes, then each vertex as longitude and latitude.
Blob Geopol(uint16_t lineTypeAndCount, const std::vector<Vertex>& vertices) {
  // The count is in the low 14 bits, so 0x4003 is type 01 with three vertices. It is passed apart
  // from `vertices` so that a test can claim more than it stores. A record is 2 + 4 + 2 + 16 = 24
  // bytes plus 8 for each vertex.
  Blob b;
  b.U16(0x23).U32(0).U16(lineTypeAndCount).Zeros(16);
  for (const Vertex& v : vertices) b.U32(RawLon(v.lon)).U32(RawLat(v.lat));
  return b;
}

// The arguments come as minimum and maximum pairs, but the record stores the north-west corner and
// then the south-east one, longitude first in both. With the flags and two filler bytes that makes
// 20 bytes.
Blob Exclusion(uint16_t flags, double latMin, double latMax, double lonMin, double lonMax) {
  return Blob()
      .U16(flags)
      .U16(0)
      .U32(RawLon(lonMin))
      .U32(RawLat(latMax))
      .U32(RawLon(lonMax))
      .U32(RawLat(latMin));
}

std::string ErrorLines(const std::string& out) {
  std::string errors;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    // `compare` clamps the length near the end of the text, so a final line shorter than five
    // characters simply doesn't match.
    if (out.compare(start, 5, "Error") == 0) errors += out.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return errors;
}

// Halves and quarters of a right angle and the like give minutes that print exactly, and the signs
// cover both hemispheres of each axis.
const std::vector<Vertex> kThree = {{45.0, 7.5}, {22.5, 90.0}, {-45.0, -90.0}};
// The text for `kThree`, in stored order but with latitude first, the reverse of the record.
const char kThreeVertices[] =
    "  <Vertex lat=\"N45 0.00000\" lon=\"E007 30.00000\"/>\n"
    "  <Vertex lat=\"N22 30.00000\" lon=\"E090 0.00000\"/>\n"
    "  <Vertex lat=\"S45 0.00000\" lon=\"W090 0.00000\"/>\n";

TEST(Geopol, WritesLinesAndCoastlinesOncePerBlock) {
  // Bits 14-15: 01 is a boundary line, 10, 11 and 00 are coastlines. A line
  // without vertices is 24 bytes long.
  Blob first = Geopol(0x4003, kThree).Append(Geopol(0x8003, kThree)).Append(Geopol(0x0000, {}));
  Blob second = Geopol(0xC001, {{0.0, 0.0}});
  // A well-sized record with another id in a geopol block: it adds neither output nor an error.
  Blob notGeopol = Blob().U16(0x20).U32(32).Zeros(26);
  std::vector<uint8_t> bytes =
      BglFile().BlockSection(35, {{first, notGeopol}, {second, Geopol(0x4000, {})}}).Build();
  // The last block entry lists the first block again.
  const size_t blocks = 56 + 20 + 2 * 16;
  // Copies entry 0 over entry 3, the one for the empty 0x4000 line. The first block must not be
  // written twice, and no empty BOUNDARY element may appear.
  for (size_t i = 0; i < 8; ++i) bytes[blocks + 3 * 8 + i] = bytes[blocks + i];

  kit::KitRun r = kit::Decompile(bytes);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.Body(), std::string("<Geopol type=\"BOUNDARY\">\n") + kThreeVertices +
                          "</Geopol>\n\n"
                          "<Geopol type=\"COASTLINE\">\n" +
                          kThreeVertices +
                          "</Geopol>\n\n"
                          "<Geopol type=\"COASTLINE\">\n"
                          "</Geopol>\n\n"
                          "<Geopol type=\"COASTLINE\">\n"
                          "  <Vertex lat=\"N00 0.00000\" lon=\"E000 0.00000\"/>\n"
                          "</Geopol>\n\n");
  EXPECT_EQ(ErrorLines(r.out), "");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

// The second record claims two vertices and so needs 24 + 2 * 8 = 40 bytes, but only 32 are left
// in the block. The whole line is dropped, including the vertex that is present.
TEST(Geopol, LineCrossingTheBlockEndIsReportedAndNotWritten) {
  // The block starts at 56 + 20 + 16 + 8 = 0x64; its second line at 0x64 + 32.
  Blob block = Geopol(0x4001, {{0.0, 0.0}}).Append(Geopol(0x4002, {{45.0, 7.5}}));
  kit::KitRun r = kit::Decompile(BglFile().BlockSection(35, {{block}}).Build());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.Body(),
            "<Geopol type=\"BOUNDARY\">\n"
            "  <Vertex lat=\"N00 0.00000\" lon=\"E000 0.00000\"/>\n"
            "</Geopol>\n\n");
  EXPECT_EQ(ErrorLines(r.out), "Error: geopol record at 0x84 runs past the end of its block\n");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

TEST(Exclusions, WriteTheBoundsAndOneLinePerExcludedKind) {
  // Flag 0x0008 alone gives excludeAllObjects TRUE. Together with another kind's bit, as in 0x0018
  // or 0xFFFF, it gives FALSE and the kinds are listed one by one; 0x0000 gives FALSE and no
  // kinds.
  Blob first = Exclusion(0x0008, -45.0, 45.0, -90.0, 7.5)
                   .Append(Exclusion(0x0018, 0.0, 22.5, 0.0, 90.0))
                   .Append(Exclusion(0x0000, 0.0, 0.0, 0.0, 0.0))
                   .Append(Exclusion(0xFFFF, 0.0, 0.0, 0.0, 0.0));
  // A 30-byte subsection: one rectangle and a short tail. The data starts at
  // 56 + 20 + 2 * 16 = 0x6c, so the tail lies at 0x6c + 80 + 20.
  Blob second = Exclusion(0x0400, 0.0, 0.0, 0.0, 0.0).Zeros(10);
  kit::KitRun r = kit::Decompile(BglFile().Section(46, {{0, 4, first}, {0, 1, second}}).Build());

  // Shared by the three rectangles whose bounds are all zero; zero counts as north and east.
  const std::string zeroBounds =
      "  latitudeMinimum=\"N00 0.00000\"\n"
      "  latitudeMaximum=\"N00 0.00000\"\n"
      "  longitudeMinimum=\"E000 0.00000\"\n"
      "  longitudeMaximum=\"E000 0.00000\"\n";
  EXPECT_EQ(r.exitCode, 2);  // the short tail of the second subsection
  // The closing "/>" stays on the attribute's line when all objects are excluded and takes a line
  // of its own otherwise.
  EXPECT_EQ(r.Body(),
            "<ExclusionRectangle\n"
            "  latitudeMinimum=\"S45 0.00000\"\n"
            "  latitudeMaximum=\"N45 0.00000\"\n"
            "  longitudeMinimum=\"W090 0.00000\"\n"
            "  longitudeMaximum=\"E007 30.00000\"\n"
            "  excludeAllObjects=\"TRUE\"/>\n\n"
            "<ExclusionRectangle\n"
            "  latitudeMinimum=\"N00 0.00000\"\n"
            "  latitudeMaximum=\"N22 30.00000\"\n"
            "  longitudeMinimum=\"E000 0.00000\"\n"
            "  longitudeMaximum=\"E090 0.00000\"\n"
            "  excludeAllObjects=\"FALSE\"\n"
            "  excludeBeaconObjects=\"TRUE\"\n"
            "/>\n\n"
            "<ExclusionRectangle\n" +
                zeroBounds +
                "  excludeAllObjects=\"FALSE\"\n"
                "/>\n\n"
                "<ExclusionRectangle\n" +
                zeroBounds +
                "  excludeAllObjects=\"FALSE\"\n"
                "  excludeBeaconObjects=\"TRUE\"\n"
                "  excludeEffectObjects=\"TRUE\"\n"
                "  excludeGenericBuildingObjects=\"TRUE\"\n"
                "  excludeLibraryObjects=\"TRUE\"\n"
                "  excludeTaxiwaySignObjects=\"TRUE\"\n"
                "  excludeTriggerObjects=\"TRUE\"\n"
                "  excludeWindsockObjects=\"TRUE\"\n"
                "/>\n\n"
                "<ExclusionRectangle\n" +
                zeroBounds +
                "  excludeAllObjects=\"FALSE\"\n"
                "  excludeWindsockObjects=\"TRUE\"\n"
                "/>\n\n");
  // 0x6c + 80 + 20 is 0xd0. The 10 bytes there are half a rectangle, so they are reported, while
  // the complete one before them is still written.
  EXPECT_EQ(ErrorLines(r.out),
            "Error: exclusion rectangle at 0xd0 runs past the end of its subsection\n");
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

}  // namespace
}  // namespace morvane
