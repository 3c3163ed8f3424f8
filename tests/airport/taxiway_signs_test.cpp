#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airport/airport_section.h"
#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::Blob;

const uint32_t kLat45 = kit::RawLat(45.0);
const uint32_t kLon0 = kit::RawLon(0.0);

// One sign as stored, without the padding that may follow it.
Blob& Sign(Blob& b, std::string_view label, uint16_t heading = 0, uint8_t size = 1,
           uint8_t justification = 1, float east = 0.0f, float north = 0.0f) {
  return b.F32(east).F32(north).U16(heading).U8(size).U8(justification).Str(label);
}

// A group record: the object header of kind 5, the count, then `signs`.
Blob Group(uint32_t count, const Blob& signs) {
  kit::ObjectSpec header;
  header.kind = 5;
  return kit::ObjectRecord(header, Blob().U32(count).Append(signs));
}

struct SignRun {
  std::string document;
  std::string console;
};

// Writes the group as if its record lay at `fileOffset` of the file.
SignRun WriteSigns(const Blob& record, uint32_t fileOffset) {
  CXmlOutput out;
  out.OpenInMemory();
  CConsole console = CConsole::InMemory();
  ByteView view(record.bytes().data(), record.size(), fileOffset);
  CRunContext run(view, out, console, "kit.xml");
  CObjectListEntry entry;
  entry.m_dwLat = kLat45;
  entry.m_dwLon = kLon0;
  entry.m_pRecord = view;
  WriteTaxiwaySigns(run, entry);
  return {kit::Unix(out.Document()), console.CapturedOut()};
}

std::string Plain(std::string_view label, std::string_view justification = "LEFT") {
  return "  <TaxiwaySign\n"
         "    lat=\"N45 0.00000\"\n"
         "    lon=\"E000 0.00000\"\n"
         "    heading=\"0.00\"\n"
         "    size=\"SIZE1\"\n"
         "    justification=\"" +
         std::string(justification) +
         "\"\n"
         "    label=\"" +
         std::string(label) + "\"/>\n\n";
}

TEST(TaxiwaySigns, WritesEachSignOfTheGroup) {
  // Labels end on odd file offsets here (0x12f, 0x13f), so no padding.
  Blob signs;
  Sign(signs, "<a>", 16384, 3, 1, 1000.0f, 1000.0f);
  Sign(signs, "B&\"", 0, 1, 0);
  Sign(signs, "C", 0, 1, 2);
  SignRun r = WriteSigns(Group(3, signs), 0x100);
  EXPECT_EQ(r.document,
            "  <TaxiwaySign\n"
            "    lat=\"N45 0.53991\"\n"
            "    lon=\"E000 0.76354\"\n"
            "    heading=\"90.00\"\n"
            "    size=\"SIZE3\"\n"
            "    justification=\"LEFT\"\n"
            "    label=\"&lt;a&gt;\"/>\n\n" +
                Plain("B&amp;&quot;", "RIGHT") + Plain("C", "RIGHT"));
  EXPECT_EQ(r.console, "");
}

TEST(TaxiwaySigns, NextSignStartsAtAnEvenFileOffset) {
  struct Case {
    const char* what;
    uint32_t fileOffset;
    Blob signs;
  };
  // Record at 0x100: "AB" ends at 0x12e, even, so one byte is skipped; "C"
  // ends at 0x13d, odd, so "D" follows at once.
  Blob even;
  Sign(even, "AB").U8(0x55);
  Sign(even, "C");
  Sign(even, "D");
  // Record at 0x101: "AB" ends at 0x12f and "C" at 0x13d, both odd.
  Blob odd;
  Sign(odd, "AB");
  Sign(odd, "C");
  Sign(odd, "D");
  const Case cases[] = {{"even record offset", 0x100, even}, {"odd record offset", 0x101, odd}};
  for (const Case& c : cases) {
    SignRun r = WriteSigns(Group(3, c.signs), c.fileOffset);
    EXPECT_EQ(r.document, Plain("AB") + Plain("C") + Plain("D")) << c.what;
    EXPECT_EQ(r.console, "") << c.what;
  }
}

TEST(TaxiwaySigns, DamagedGroups) {
  struct Case {
    const char* what;
    Blob record;
    std::string document;
    std::string console;
  };
  Blob one;
  Sign(one, "A");  // ends at 0x12d; the next sign would start at 0x12e
  Blob unterminated;
  Sign(unterminated, "XYZ").bytes().pop_back();
  kit::ObjectSpec header;
  header.kind = 5;
  const Case cases[] = {
      {"no signs", Group(0, Blob()), "", ""},
      {"count beyond the signs present", Group(3, one), Plain("A"),
       "Error: taxiway sign at 0x12e runs past the end of its record\n"},
      {"count with nothing behind it", Group(0xFFFFFFFF, Blob()), "",
       "Error: taxiway sign at 0x120 runs past the end of its record\n"},
      {"label without its zero byte", Group(1, unterminated), "",
       "Error: taxiway sign label at 0x12c runs past the end of its record\n"},
      {"no sign count", kit::ObjectRecord(header), "",
       "Error: taxiway sign count at 0x11c runs past the end of its record\n"},
  };
  for (const Case& c : cases) {
    SignRun r = WriteSigns(c.record, 0x100);
    EXPECT_EQ(r.document, c.document) << c.what;
    EXPECT_EQ(r.console, c.console) << c.what;
  }
}

// A taxiway points record (0x1A) with the given raw positions.
Blob TaxiwayPoints(const std::vector<std::pair<uint32_t, uint32_t>>& latLon) {
  Blob body;
  body.U16(static_cast<uint32_t>(latLon.size()));
  for (const auto& [lat, lon] : latLon) body.U8(1).U8(0).Zeros(2).U32(lon).U32(lat);
  return kit::Record(0x1A, body);
}

TEST(TaxiwaySigns, WrittenInsideTheAirportWhoseTaxiwayPointsHoldThem) {
  // The points span N45.00 to N45.01 and E000.00 to E000.01; the group on
  // their south-west corner is taken, the one east of them by nobody.
  kit::SignSpec inside;
  inside.label = "IN";
  kit::SignSpec outside;
  outside.label = "OUT";
  Blob objects;
  objects.Append(kit::SignGroup(kLat45, kLon0, {inside}, 0));
  objects.Append(kit::SignGroup(kLat45, kit::RawLon(0.02), {outside}, 0));

  kit::AirportSpec airport;
  airport.rawLat = kLat45;
  airport.rawLon = kLon0;
  airport.subrecords = TaxiwayPoints({{kLat45, kLon0}, {kit::RawLat(45.01), kit::RawLon(0.01)}});
  kit::BglFile file;
  file.Section(37, {{0, 2, objects}});
  kit::AddAirports(file, {airport});
  kit::KitRun r = kit::Decompile(file.Build());

  // The group outside the airport's taxiway points is counted, not written.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("Disassembling airport section ...\nWarning: 1 taxiway sign groups "
                      "not written: no decompiled airport's taxiway points surround them\n"))
      << r.out;
  std::string body = r.Body();
  const std::string sign = Plain("IN");
  size_t at = body.find(sign);
  ASSERT_NE(at, std::string::npos) << body;
  EXPECT_LT(body.rfind("<TaxiwayPoint "), at);
  EXPECT_GT(body.find("</Airport>"), at);
  EXPECT_EQ(body.find("<TaxiwaySign", at + sign.size()), std::string::npos) << body;
  EXPECT_EQ(body.find("OUT"), std::string::npos);
}

TEST(TaxiwaySigns, AGroupInTheTaxiwayPointsOfTwoAirportsGoesToTheFirstInTheFile) {
  // Raw latitude 2^27 (N45) begins a row of the groups' grid. The first
  // airport's points span 20000 raw units north of it to 10000 south, the
  // second's 5000 to 40000 south, further east; the two overlap. Each
  // airport stands in a subsection of its own, so that the runs in pieces
  // see them apart.
  const uint32_t lat = 1u << 27;
  const uint32_t lon = kLon0;
  struct Place {
    const char* label;
    uint32_t lat, lon;
  } places[] = {
      {"BOTH", lat + 6000, lon + 25000},     // inside both
      {"ROWEND", lat - 1, lon + 100},        // the last latitude of the row before
      {"ROWSTART", lat, lon + 100},          // the first of the row
      {"EAST", lat, lon + 30001},            // just east of the first, north of the second
      {"NORTH", lat - 20001, lon},           // just north of the first
      {"SECOND", lat + 40000, lon + 50000},  // the second's south-east corner
      {"CORNER", lat + 5000, lon + 20000},   // the second's north-west corner, inside the first
  };
  Blob objects;
  for (const Place& p : places) {
    kit::SignSpec sign;
    sign.label = p.label;
    objects.Append(kit::SignGroup(p.lat, p.lon, {sign}, 0));
  }
  auto airport = [&](const std::string& ident, uint32_t north, uint32_t south, uint32_t west,
                     uint32_t east) {
    kit::AirportSpec a;
    a.ident = ident;
    a.rawLat = lat;
    a.rawLon = lon;
    a.subrecords = TaxiwayPoints({{north, west}, {south, east}});
    return kit::AirportRecord(a);
  };
  kit::BglFile file;
  file.Section(37, {{0, static_cast<uint32_t>(std::size(places)), objects}});
  file.Section(39, {{0, 2, kit::NameListRecord({{"KAAA"}, {"KBBB"}})}});
  file.Section(3, {{0, 1, airport("KAAA", lat - 20000, lat + 10000, lon, lon + 30000)},
                   {0, 1, airport("KBBB", lat + 5000, lat + 40000, lon + 20000, lon + 50000)}});
  kit::KitRun r = kit::Decompile(file.Build());

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  EXPECT_TRUE(
      r.out.ends_with("Warning: 2 taxiway sign groups not written: no decompiled airport's taxiway "
                      "points surround them\n"))
      << r.out;
  const std::string body = r.Body();
  const size_t second = body.find("<Airport ident=\"KBBB\"");
  ASSERT_NE(second, std::string::npos) << body;
  std::vector<std::string> first, later;
  for (size_t at = body.find("label=\""); at != std::string::npos;
       at = body.find("label=\"", at + 1)) {
    const size_t from = at + 7;
    (at < second ? first : later).push_back(body.substr(from, body.find('"', from) - from));
  }
  EXPECT_EQ(first, (std::vector<std::string>{"BOTH", "ROWEND", "ROWSTART", "CORNER"}));
  EXPECT_EQ(later, (std::vector<std::string>{"SECOND"}));
}

}  // namespace
}  // namespace morvane
