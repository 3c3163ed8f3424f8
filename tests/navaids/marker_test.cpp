#include <gtest/gtest.h>

#include "kit/bgl_builder.h"
#include "kit/navaid_records.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::Blob;
using kit::MarkerSpec;

// exitCode: 0 for a clean run, 2 when the run reports a problem.
kit::KitRun DecompileMarkers(const Blob& records, uint32_t count, int exitCode = 0) {
  // The count is the number the file declares, not one taken from the blob, so a test can make the
  // two disagree.
  kit::KitRun r = kit::Decompile(kit::BglFile().Section(24, {{0, count, records}}).Build());
  EXPECT_EQ(r.exitCode, exitCode);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  return r;
}

// The element of the default MarkerSpec: no identifier, no region.
const char kDefaultMarker[] =
    "<Marker\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"W090 0.00000\"\n"
    "  alt=\"0.0000M\"\n"
    "  type=\"INNER\"\n"
    "  heading=\"0.0\"\n"
    "  />\n";

TEST(MarkerSection, WritesTheTwoClosingForms) {
  MarkerSpec full;
  // A full circle has 256 steps: 64 * 360 / 256 = 90.0.
  full.headingSteps = 64;
  full.type = 2;
  full.rawLat = kit::RawLat(33.75);
  full.rawLon = kit::RawLon(-67.5);
  full.altitudeMm = 250;
  full.ident = "MVO";
  full.region = "K1";
  MarkerSpec bare;
  // The highest step stays below a full circle: 255 * 360 / 256 = 358.59, written as 358.6.
  bare.headingSteps = 255;
  bare.type = 3;
  bare.altitudeMm = -1500;  // below sea level
  MarkerSpec identOnly;
  // Ident and region are also tested apart, because the region alone picks the closing form. With
  // a region the element ends in an unindented "/>" and a blank line; without one it ends in an
  // indented "/>" and no blank line, whether or not there is an ident.
  identOnly.ident = "IM";
  MarkerSpec regionOnly;
  regionOnly.region = "K1";

  kit::KitRun r = DecompileMarkers(Blob()
                                       .Append(kit::MarkerRecord(full))
                                       .Append(kit::MarkerRecord(bare))
                                       .Append(kit::MarkerRecord(identOnly))
                                       .Append(kit::MarkerRecord(regionOnly)),
                                   4);
  EXPECT_EQ(r.Body(),
            "<Marker\n"
            "  lat=\"N33 45.00000\"\n"
            "  lon=\"W067 30.00000\"\n"
            "  alt=\"0.2500M\"\n"
            "  type=\"OUTER\"\n"
            "  heading=\"90.0\"\n"
            "  ident=\"MVO\"\n"
            "  region=\"K1\"\n"
            "/>\n\n"
            "<Marker\n"
            "  lat=\"N45 0.00000\"\n"
            "  lon=\"W090 0.00000\"\n"
            "  alt=\"-1.5000M\"\n"
            "  type=\"BACKCOURSE\"\n"
            "  heading=\"358.6\"\n"
            "  />\n"
            "<Marker\n"
            "  lat=\"N45 0.00000\"\n"
            "  lon=\"W090 0.00000\"\n"
            "  alt=\"0.0000M\"\n"
            "  type=\"INNER\"\n"
            "  heading=\"0.0\"\n"
            "  ident=\"IM\"\n"
            "  />\n"
            "<Marker\n"
            "  lat=\"N45 0.00000\"\n"
            "  lon=\"W090 0.00000\"\n"
            "  alt=\"0.0000M\"\n"
            "  type=\"INNER\"\n"
            "  heading=\"0.0\"\n"
            "  region=\"K1\"\n"
            "/>\n\n");
  EXPECT_EQ(kit::SectionMessages(r.out), "");
}

TEST(MarkerSection, TypeLine) {
  struct Case {
    uint8_t code;
    const char* line;
  } cases[] = {
      {0, "  type=\"INNER\""},      {1, "  type=\"MIDDLE\""}, {2, "  type=\"OUTER\""},
      {3, "  type=\"BACKCOURSE\""}, {4, "  type=\"\""},       {255, "  type=\"\""},
  };
  for (const Case& c : cases) {
    MarkerSpec marker;
    marker.type = c.code;
    std::vector<std::string> lines =
        kit::Lines(DecompileMarkers(kit::MarkerRecord(marker), 1).Body());
    // Opening, lat, lon, alt, type, heading and closing make seven lines, with type at index 4.
    // The assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(lines.size(), 7u) << int{c.code};
    EXPECT_EQ(lines[4], c.line) << int{c.code};
  }
}

TEST(MarkerSection, DamagedRecordEndsItsSubsectionOnly) {
  // Marker data starts at 0x6C (two subsection entries); the second record at
  // 0x86.
  Blob bad = kit::MarkerRecord(MarkerSpec());
  // Each case copies the good record, then overwrites the 16-bit id at offset 0 or the 32-bit size
  // at offset 2. A good record has 26 bytes (0x86 - 0x6C), so 20 is too small, and 300 exceeds the
  // 52 bytes left in the subsection.
  struct Case {
    const char* what;
    Blob second;
    const char* message;
  } cases[] = {
      {"foreign id", Blob(bad).Put16(0, 0x17),
       "Error: illegal record in Marker section at               86\n"},
      // The id is the first thing looked at: a foreign record's size means nothing.
      {"foreign id, size 0", Blob(bad).Put16(0, 0x17).Put32(2, 0),
       "Error: illegal record in Marker section at               86\n"},
      {"foreign id, size past the subsection", Blob(bad).Put16(0, 0x22).Put32(2, 300),
       "Error: illegal record in Marker section at               86\n"},
      {"size 0", Blob(bad).Put32(2, 0),
       "Error: marker record at 0x86 has an invalid size of 0 bytes\n"},
      {"size below the fixed part", Blob(bad).Put32(2, 20),
       "Error: marker record at 0x86 has an invalid size of 20 bytes\n"},
      {"past the subsection", Blob(bad).Put32(2, 300),
       "Error: marker record at 0x86 runs past the end of its subsection\n"},
  };
  for (const Case& c : cases) {
    Blob first = kit::MarkerRecord(MarkerSpec());
    Blob data = Blob().Append(first).Append(c.second).Append(first);
    // A second subsection is still walked.
    kit::KitRun r =
        kit::Decompile(kit::BglFile().Section(24, {{0, 3, data}, {0, 1, first}}).Build());
    EXPECT_EQ(kit::XmlProblem(r.document), "") << c.what;
    // Four records go in and two elements come out: the one before the damage and the one in the
    // second subsection. The intact record after the damage is lost with the rest of its
    // subsection.
    EXPECT_EQ(r.Body(), std::string(kDefaultMarker) + kDefaultMarker) << c.what;
    EXPECT_EQ(kit::SectionMessages(r.out), c.message) << c.what;
  }
}

TEST(MarkerSection, WarnsOncePerSurplusRecordAndWritesThemAll) {
  Blob marker = kit::MarkerRecord(MarkerSpec());
  kit::KitRun r = DecompileMarkers(Blob().Append(marker).Append(marker), 1, 2);
  EXPECT_EQ(r.Body(), std::string(kDefaultMarker) + kDefaultMarker);
  EXPECT_EQ(kit::SectionMessages(r.out), "Warning: more records in Marker section than expected\n");
}

}  // namespace
}  // namespace morvane
