#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "airport/airport_section.h"
#include "container/run_context.h"
#include "kit/airport_kit.h"
#include "kit/run_kit.h"
#include "kit/runway_kit.h"
#include "navaids/vor_section.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {
namespace {

using kit::Blob;

// Positions whose raw values are exact, so that the minutes print without
// rounding: N47 48.75000 / W121 52.50000 and N45 0.00000 / W120 0.00000.
const uint32_t kLat = kit::RawLat(47.8125);
// The minutes are 0.875 * 60 = 52.5, which has an exact binary form, as have the 48.75 of the
// latitude.
const uint32_t kLon = kit::RawLon(-121.875);
// A second position, so that a test can tell from the text which record a latitude or longitude
// was read from.
const uint32_t kLat45 = kit::RawLat(45.0);
const uint32_t kLon120 = kit::RawLon(-120.0);

// What is not set here comes from the kit's defaults and appears in kPlainRunwayHead, so a change
// to those defaults has to be made in that text as well.
kit::RunwaySpec PlainRunway() {
  kit::RunwaySpec r;
  r.rawLat = kLat;
  r.rawLon = kLon;
  return r;
}

// Rows 1 to 13 of PlainRunway(): the kit's defaults, all flag bytes 0.
const std::string kPlainRunwayHead =
    "  <Runway number=\"16\" designator=\"NONE\"\n"
    "    lat=\"N47 48.75000\"\n"
    "    lon=\"W121 52.50000\"\n"
    "    alt=\"0.00M\"\n"
    "    length=\"1000.00M\"\n"
    "    width=\"30.00M\"\n"
    "    heading=\"160.00\"\n"
    "    surface=\"CONCRETE\"\n"
    "    primaryTakeoff=\"YES\"\n"
    "    primaryLanding=\"YES\"\n"
    "    primaryPattern=\"LEFT\"\n"
    "    secondaryTakeoff=\"YES\"\n"
    "    secondaryLanding=\"YES\"\n"
    "    secondaryPattern=\"LEFT\"\n"
    "    patternAltitude=\"1000.0F\">\n";

kit::StationSpec Ils(const std::string& ident, const std::string& airport) {
  kit::StationSpec s;
  s.type = 4;
  s.ident = ident;
  s.airport = airport;
  s.rawLat = kLat;
  s.rawLon = kLon;
  // Printed in megahertz with three decimals, as 110.300.
  s.frequencyHz = 110300000;
  return s;
}

// The Ils element of Ils(ident, ...) with no sub-records.
std::string PlainIls(const std::string& end, const std::string& ident) {
  // The text ends with a blank line after the closing tag. Apart from end and ident all values are
  // fixed, so a test that changes another field has to patch this text.
  return "    <Ils end=\"" + end + "\" ident=\"" + ident +
         "\"\n"
         "      lat=\"N47 48.75000\"\n      lon=\"W121 52.50000\"\n"
         "      alt=\"0.00M\"\n"
         "      frequency=\"110.300\"\n"
         "      range=\"0.0N\"\n"
         "      magvar=\"0.00\"\n"
         "      backCourse=\"FALSE\"\n"
         "      heading=\"0.00\"\n"
         "      width=\"0.00\"\n"
         "      name=\"\">\n"
         "    </Ils>\n\n";
}

// Calls WriteRunway directly on runway records of one buffer, with the ILS
// stations of the same buffer in the list, as the index pass leaves them.
class RunwayRun {
 public:
  // Without stations the list stays empty, which the writer treats differently from a list that
  // has entries but no match: nothing is reported then.
  RunwayRun(const std::vector<Blob>& runways, const std::vector<kit::StationSpec>& ils = {},
            const std::string& airport = "KMVN") {
    // Places are noted as offset and size while the buffer is still growing. Views into it are
    // made only after the last record has been appended.
    std::vector<std::pair<size_t, size_t>> ilsAt;
    for (const Blob& r : runways) {
      // The size of the buffer before the append is the offset of the new record, so this line
      // must come before Append.
      runwayAt_.push_back({bytes_.size(), r.size()});
      bytes_.Append(r);
    }
    // The stations follow the runways, so the first runway stays at offset 0. The offsets expected
    // in the damage test rely on that.
    for (const kit::StationSpec& s : ils) {
      Blob rec = kit::StationRecord(s);
      ilsAt.push_back({bytes_.size(), rec.size()});
      bytes_.Append(rec);
    }
    xml_.OpenInMemory();
    // Built here and not in an initializer list, because File() has to cover the finished buffer.
    run_ = std::make_unique<CRunContext>(File(), xml_, console_, "t.xml");
    // The section entry can stay empty, as WriteRunway is handed its record directly and no
    // section is walked.
    section_ = std::make_unique<CAirportSection>(*run_, SectionEntry{});
    // Set by hand because no airport record is read first. The runway compares it with the airport
    // of each list entry and names it when an ILS is not found.
    section_->m_strAirportIdent = airport;
    for (size_t i = 0; i < ils.size(); ++i) {
      // The entries keep the order of the ils argument. Sub is dereferenced without a check
      // because each offset and size was taken from this same buffer.
      run_->ilsList.Add(CIlsListEntry(ils[i].ident, ils[i].airport,
                                      *File().Sub(ilsAt[i].first, ilsAt[i].second)));
    }
  }

  // Writes every runway; returns the document with "\n" line ends.
  std::string Write() {
    // Call this once per object: the ILS entries taken by the runways leave the list, so a second
    // call would no longer find them.
    for (auto [at, size] : runwayAt_) section_->WriteRunway(*File().Sub(at, size));
    return kit::Unix(xml_.Document());
  }
  const std::string& Out() const { return console_.CapturedOut(); }
  // Shows whether entries were taken out or left, which the document alone does not tell.
  size_t IlsLeft() const { return run_->ilsList.size(); }

 private:
  // The view does not own the bytes, so bytes_ must not change once the constructor has handed
  // views out.
  ByteView File() const { return ByteView(bytes_.bytes().data(), bytes_.size()); }

  // Members are destroyed in reverse order, so section_ goes before the run_ it was given, run_
  // before the console and the output, and the buffer under the views goes late.
  Blob bytes_;
  std::vector<std::pair<size_t, size_t>> runwayAt_;
  CConsole console_ = CConsole::InMemory();
  CXmlOutput xml_;
  std::unique_ptr<CRunContext> run_;
  std::unique_ptr<CAirportSection> section_;
};

// A document may have only one root element, so the runways are wrapped in one before the check.
// An empty result means that no problem was found.
std::string Fragment(const std::string& doc) { return kit::XmlProblem("<r>\n" + doc + "</r>\n"); }

// One airport with two runways. The first has every kind of runway
// sub-record and both ILS ends; the list also holds an ILS of the same
// identifier for another airport, ahead of ours. The second runway names
// that identifier again, after the first has taken ours: not found.
TEST(Runway, WritesEveryPartAndTakesItsIlsFromTheList) {
  // The values are chosen so that nearly every field differs from the kit's default and a field
  // read from the wrong place shows up in the text.
  kit::RunwaySpec first;
  first.surface = 4;
  first.number = 16;
  first.designator = 1;
  first.primaryIls = "IMVN";
  first.secondaryIls = "IMVS";
  first.rawLat = kLat;
  first.rawLon = kLon;
  // Altitudes are stored in millimetres, so 3500 prints as 3.50M.
  first.altitudeMm = 3500;
  first.length = 2500.5f;
  first.width = 45.0f;
  first.heading = 163.25f;
  // Stored in metres but printed in feet: 304.8 / 0.3048 = 1000.0F.
  first.patternAltitude = 304.8f;
  // In bits this is 1010 0101, the exact complement of the 0x5A in
  // LightsAndMarkingsElementsFollowTheirBytes. Between them the two tests see each marking bit
  // both set and clear.
  first.markings = 0xA5;        // edges, fixedDistance, ident, edgePavement
  // The five bits that are read are 10010 here and 01101 in the test that uses 0x0D, again
  // complements of each other.
  first.moreMarkings = 0xF2;    // primaryClosed, secondaryStol; bits 5-7 not read
  // The edge level is in bits 0-1 and the center level in bits 2-3. 0x2E is 0010 1110, so edge is
  // 2, center is 3, and bit 4 for red is clear.
  first.lights = 0x2E;          // edge MEDIUM, center HIGH, not red; bit 5 not read
  // The clear bits 1 and 4 leave both landings at YES. The set bits 0 and 3 turn both takeoffs to
  // NO, and 2 and 5 turn both patterns to RIGHT.
  first.trafficPattern = 0xED;  // bits 0, 2, 3, 5; bits 6-7 not read
  // The elements come out in stored order and not sorted by id, which is why 0x09 comes first and
  // a VASI stands between the two overruns. Surface 3 gives an empty text and surface 24 gives
  // UNKNOWN, and neither stops the walk.
  first.subrecords.Append({
      kit::RunwayPadRecord(0x09, 1, 60.0f, 45.0f),
      kit::VasiRecord(0x0B, 8, -20.5f, 300.0f, 9.25f, 3.0f),
      kit::RunwayPadRecord(0x0A, 3, 30.0f, 45.0f), kit::RunwayPadRecord(0x05, 0, 150.25f, 45.0f),
      kit::RunwayPadRecord(0x06, 24, 100.0f, 45.0f), kit::RunwayPadRecord(0x07, 4, 61.0f, 45.0f),
      kit::RunwayPadRecord(0x08, 4, 30.5f, 45.0f),
      kit::VasiRecord(0x0C, 7, 20.5f, 300.0f, 9.25f, 3.0f),
      kit::VasiRecord(0x0D, 0, 0.0f, 0.0f, 0.0f, 2.5f),
      kit::VasiRecord(0x0E, 14, 0.0f, 0.0f, 0.0f, 2.5f),
      kit::ApproachLightsRecord(0x0F, 0xBD, 200),  // system 13, end lights, touchdown
      kit::ApproachLightsRecord(0x10, 0x4F, 0),    // system 15, REIL
  });

  kit::RunwaySpec second;
  second.surface = 1;
  second.number = 34;
  second.designator = 2;
  // The matching KMVN entry is gone by the time this runway is written, and the KOTH entry that is
  // left must not be used in its place.
  second.primaryIls = "IMVN";
  second.rawLat = kLat45;
  second.rawLon = kLon120;
  // Altitudes are signed: this prints as -2.50M.
  second.altitudeMm = -2500;
  second.length = 800.0f;
  second.width = 20.0f;
  second.heading = 343.25f;
  second.patternAltitude = 304.8f;

  // This entry keeps altitude, range and heading at their defaults. If it were taken by identifier
  // alone, the Ils element would show those values and not the ones set on primary.
  kit::StationSpec other = Ils("IMVN", "KOTH");
  kit::StationSpec primary = Ils("IMVN", "KMVN");
  primary.altitudeMm = 3500;
  // Ranges are stored in metres and printed in nautical miles: 18520 / 1852 = 10.0N.
  primary.range = 18520.0f;
  primary.magvar = -15.5f;
  primary.heading = 163.25f;
  primary.width = 5.0f;
  // The DME record is stored before the glide slope, yet GlideSlope is written first, so the
  // output does not follow the stored order here as it does for runway sub-records. The ampersand
  // in the name must come out escaped.
  primary.subrecords.Append({
      kit::StationNameRecord("RWY 16L ILS & DME"),
      kit::DmeRecord({kLat45, kLon120, -1500, 1852.0f}),
      kit::GlideSlopeRecord({kLat45, kLon, 3500, 1852.0f, 3.0f}),
  });
  kit::StationSpec secondary = Ils("IMVS", "KMVN");
  secondary.flags = 0x04;  // back course

  kit::AirportSpec airport;
  airport.ident = "KMVN";
  airport.rawLat = kLat;
  airport.rawLon = kLon;
  airport.subrecords.Append({kit::RunwayRecord(first), kit::RunwayRecord(second)});
  kit::BglFile file;
  kit::AddAirports(file, {airport});
  // The stations are kept outside the airport's section, so the runways reach them just through
  // the list. The KOTH station that no runway takes leaves no trace in the body.
  file.Section(19, {{0, 3,
                     Blob().Append({kit::StationRecord(other), kit::StationRecord(primary),
                                    kit::StationRecord(secondary)})}});
  kit::KitRun run = kit::Decompile(file.Build());

  // The whole body is compared, so this text also fixes the indentation, the attribute order and
  // the blank lines between elements.
  const std::string expected =
      "<Airport ident=\"KMVN\"\n"
      "  region=\"Region\"\n"
      "  country=\"Country\"\n"
      "  state=\"State\"\n"
      "  city=\"City\"\n"
      "  name=\"Airport\"\n"
      "  lat=\"N47 48.75000\"\n"
      "  lon=\"W121 52.50000\"\n"
      "  alt=\"0.00M\"\n"
      "  magvar=\"0.00\">\n"
      "\n"
      "  <Runway number=\"16\" designator=\"LEFT\"\n"
      "    lat=\"N47 48.75000\"\n"
      "    lon=\"W121 52.50000\"\n"
      "    alt=\"3.50M\"\n"
      "    length=\"2500.50M\"\n"
      "    width=\"45.00M\"\n"
      "    heading=\"163.25\"\n"
      "    surface=\"ASPHALT\"\n"
      "    primaryTakeoff=\"NO\"\n"
      "    primaryLanding=\"YES\"\n"
      "    primaryPattern=\"RIGHT\"\n"
      "    secondaryTakeoff=\"NO\"\n"
      "    secondaryLanding=\"YES\"\n"
      "    secondaryPattern=\"RIGHT\"\n"
      "    patternAltitude=\"1000.0F\">\n"
      "    <Markings\n"
      "      edges=\"TRUE\"\n"
      "      fixedDistance=\"TRUE\"\n"
      "      ident=\"TRUE\"\n"
      "      edgePavement=\"TRUE\"\n"
      "      primaryClosed=\"TRUE\"\n"
      "      secondaryStol=\"TRUE\"\n"
      "      />\n"
      "    <Lights\n"
      "      edge=\"MEDIUM\"\n"
      "      center=\"HIGH\"\n"
      "      centerRed=\"FALSE\"/>\n"
      "    <Overrun end=\"PRIMARY\"\n"
      "      length=\"60.00M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"GRASS\"/>\n"
      "    <Vasi end=\"PRIMARY\" side=\"LEFT\"\n"
      "      type=\"PAPI2\"\n"
      "      biasX=\"-20.50M\"\n"
      "      biasZ=\"300.00M\"\n"
      "      spacing=\"9.25M\"\n"
      "      pitch=\"3.00\"/>\n"
      "    <Overrun end=\"SECONDARY\"\n"
      "      length=\"30.00M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"\"/>\n"
      "    <OffsetThreshold end=\"PRIMARY\"\n"
      "      length=\"150.25M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"CONCRETE\"/>\n"
      "    <OffsetThreshold end=\"SECONDARY\"\n"
      "      length=\"100.00M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"UNKNOWN\"/>\n"
      "    <BlastPad end=\"PRIMARY\"\n"
      "      length=\"61.00M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"ASPHALT\"/>\n"
      "    <BlastPad end=\"SECONDARY\"\n"
      "      length=\"30.50M\"\n"
      "      width=\"45.00M\"\n"
      "      surface=\"ASPHALT\"/>\n"
      "    <Vasi end=\"PRIMARY\" side=\"RIGHT\"\n"
      "      type=\"PAPI2\"\n"
      "      biasX=\"20.50M\"\n"
      "      biasZ=\"300.00M\"\n"
      "      spacing=\"9.25M\"\n"
      "      pitch=\"3.00\"/>\n"
      "    <Vasi end=\"SECONDARY\" side=\"LEFT\"\n"
      "      type=\"0\"\n"
      "      biasX=\"0.00M\"\n"
      "      biasZ=\"0.00M\"\n"
      "      spacing=\"0.00M\"\n"
      "      pitch=\"2.50\"/>\n"
      "    <Vasi end=\"SECONDARY\" side=\"RIGHT\"\n"
      "      type=\"14\"\n"
      "      biasX=\"0.00M\"\n"
      "      biasZ=\"0.00M\"\n"
      "      spacing=\"0.00M\"\n"
      "      pitch=\"2.50\"/>\n"
      "    <ApproachLights end=\"PRIMARY\"\n"
      "      system=\"NONE\"\n"
      "      strobes=\"200\"\n"
      "      endLights=\"TRUE\"\n"
      "      reil=\"FALSE\"\n"
      "      touchdown=\"TRUE\"/>\n"
      "    <ApproachLights end=\"SECONDARY\"\n"
      "      system=\"\"\n"
      "      strobes=\"0\"\n"
      "      endLights=\"FALSE\"\n"
      "      reil=\"TRUE\"\n"
      "      touchdown=\"FALSE\"/>\n"
      "    <Ils end=\"PRIMARY\" ident=\"IMVN\"\n"
      "      lat=\"N47 48.75000\"\n"
      "      lon=\"W121 52.50000\"\n"
      "      alt=\"3.50M\"\n"
      "      frequency=\"110.300\"\n"
      "      range=\"10.0N\"\n"
      "      magvar=\"-15.50\"\n"
      "      backCourse=\"FALSE\"\n"
      "      heading=\"163.25\"\n"
      "      width=\"5.00\"\n"
      "      name=\"RWY 16L ILS &amp; DME\">\n"
      "      <GlideSlope\n"
      "        lat=\"N45 0.00000\"\n"
      "        lon=\"W121 52.50000\"\n"
      "        alt=\"3.50M\"\n"
      "        pitch=\"3.00\"\n"
      "        range=\"1.0N\"/>\n"
      "      <Dme\n"
      "        lat=\"N45 0.00000\"\n"
      "        lon=\"W120 0.00000\"\n"
      "        alt=\"-1.50M\"\n"
      "        range=\"1.0N\"/>\n"
      "    </Ils>\n"
      "\n"
      "    <Ils end=\"SECONDARY\" ident=\"IMVS\"\n"
      "      lat=\"N47 48.75000\"\n"
      "      lon=\"W121 52.50000\"\n"
      "      alt=\"0.00M\"\n"
      "      frequency=\"110.300\"\n"
      "      range=\"0.0N\"\n"
      "      magvar=\"0.00\"\n"
      "      backCourse=\"TRUE\"\n"
      "      heading=\"0.00\"\n"
      "      width=\"0.00\"\n"
      "      name=\"\">\n"
      "    </Ils>\n"
      "\n"
      "  </Runway>\n"
      "\n"
      "  <Runway number=\"34\" designator=\"RIGHT\"\n"
      "    lat=\"N45 0.00000\"\n"
      "    lon=\"W120 0.00000\"\n"
      "    alt=\"-2.50M\"\n"
      "    length=\"800.00M\"\n"
      "    width=\"20.00M\"\n"
      "    heading=\"343.25\"\n"
      "    surface=\"GRASS\"\n"
      "    primaryTakeoff=\"YES\"\n"
      "    primaryLanding=\"YES\"\n"
      "    primaryPattern=\"LEFT\"\n"
      "    secondaryTakeoff=\"YES\"\n"
      "    secondaryLanding=\"YES\"\n"
      "    secondaryPattern=\"LEFT\"\n"
      "    patternAltitude=\"1000.0F\">\n"
      "  </Runway>\n"
      "\n"
      "</Airport>\n"
      "\n";
  EXPECT_EQ(run.exitCode, 2);  // the ILS that no list entry answers
  EXPECT_EQ(run.Body(), expected);
  EXPECT_NE(run.out.find("ILS IMVN of airport KMVN not found\n"), std::string::npos) << run.out;
  // An ILS that is not found gives a message without the word Error, although it does raise the
  // exit code to 2.
  EXPECT_EQ(run.out.find("Error"), std::string::npos) << run.out;
  EXPECT_EQ(kit::XmlProblem(run.document), "");
}

// Each element is written when its bytes are not zero, even if the set bits are ones that are not
// read. Within the element an attribute appears only when its own bits ask for it, except
// centerRed, which is always given.
TEST(Runway, LightsAndMarkingsElementsFollowTheirBytes) {
  kit::RunwaySpec redOnly = PlainRunway();
  // Bit 4 alone: centerRed is TRUE while edge and center, both at level 0, are left out.
  redOnly.lights = 0x10;
  kit::RunwaySpec unreadMarkings = PlainRunway();
  // Bits 5-7 give no attribute, but the byte is not zero, so an empty Markings element is
  // expected.
  unreadMarkings.moreMarkings = 0xE0;
  kit::RunwaySpec unreadLights = PlainRunway();
  unreadLights.lights = 0xE0;  // the element is there, with no edge and no center line
  kit::RunwaySpec lowEdge = PlainRunway();
  // In bits 0101, so both two-bit levels are 1.
  lowEdge.lights = 0x05;  // edge LOW, center LOW
  lowEdge.markings = 0x5A;
  lowEdge.moreMarkings = 0x0D;

  RunwayRun run({kit::RunwayRecord(PlainRunway()), kit::RunwayRecord(redOnly),
                 kit::RunwayRecord(unreadMarkings), kit::RunwayRecord(unreadLights),
                 kit::RunwayRecord(lowEdge)});
  const std::string close = "  </Runway>\n\n";
  // The first runway has all bytes at zero and gets neither element. The others follow in the
  // order in which they were passed to RunwayRun.
  EXPECT_EQ(run.Write(), kPlainRunwayHead + close +                                 //
                             kPlainRunwayHead +                                     //
                             "    <Lights\n      centerRed=\"TRUE\"/>\n" + close +  //
                             kPlainRunwayHead + "    <Markings\n      />\n" + close +
                             kPlainRunwayHead + "    <Lights\n      centerRed=\"FALSE\"/>\n" +
                             close + kPlainRunwayHead +
                             "    <Markings\n"
                             "      threshold=\"TRUE\"\n"
                             "      touchdown=\"TRUE\"\n"
                             "      dashes=\"TRUE\"\n"
                             "      precision=\"TRUE\"\n"
                             "      singleEnd=\"TRUE\"\n"
                             "      secondaryClosed=\"TRUE\"\n"
                             "      primaryStol=\"TRUE\"\n"
                             "      />\n"
                             "    <Lights\n"
                             "      edge=\"LOW\"\n"
                             "      center=\"LOW\"\n"
                             "      centerRed=\"FALSE\"/>\n" +
                             close);
  EXPECT_EQ(run.Out(), "");
}

TEST(Runway, VasiTypesAndApproachLightSystemsByTheirCodes) {
  // The place in the array is the type code. Codes 0 and 14 have no name and print as the number
  // itself, and 7 and 8 share one name.
  const char* vasi[] = {"0",      "VASI21", "VASI31", "VASI22", "VASI32",
                        "VASI23", "VASI33", "PAPI2",  "PAPI2",  "TRICOLOR",
                        "PVASI",  "TVASI",  "BALL",   "APAP",   "14"};
  // The place in the array is the system code, which fills the low four bits. The two codes at the
  // end differ from codes without a name above: 13 gives NONE and 15 an empty text, not a number.
  const char* systems[] = {"NONE",  "ODALS", "MALSF", "MALSR",   "SSALF",    "SSALR",
                           "ALSF1", "ALSF2", "RAIL",  "CALVERT", "CALVERT2", "MALS",
                           "SALS",  "NONE",  "SSALS", ""};
  kit::RunwaySpec r = PlainRunway();
  for (uint16_t code = 0; code < std::size(vasi); ++code) {
    r.subrecords.Append(kit::VasiRecord(0x0B, code, 0, 0, 0, 0));
  }
  for (uint8_t code = 0; code < std::size(systems); ++code) {
    // Setting bit 4 on each code proves that the code is cut to its low four bits: 0x10 must still
    // read as system 0.
    r.subrecords.Append(kit::ApproachLightsRecord(0x0F, code | 0x10, 0));  // bit 4 not read
  }
  RunwayRun run({kit::RunwayRecord(r)});
  std::string doc = run.Write();

  std::string expected;
  // One line per code, the VASI types first, because their records were appended first and the
  // output keeps that order.
  for (const char* v : vasi) expected += std::string("type=\"") + v + "\"\n";
  for (const char* s : systems) expected += std::string("system=\"") + s + "\"\n";
  std::string found;
  std::istringstream lines(doc);
  for (std::string line; std::getline(lines, line);) {
    // Takes off the indentation. On an empty line find_first_not_of returns npos, and erase then
    // leaves the line empty.
    line.erase(0, line.find_first_not_of(' '));
    // rfind with position 0 can match only at the start, so this picks the lines that begin with
    // either attribute name.
    if (line.rfind("type=", 0) == 0 || line.rfind("system=", 0) == 0) found += line + "\n";
  }
  EXPECT_EQ(found, expected);
}

// Ids outside 0x05 to 0x10 end the runway's sub-record walk with a message,
// whatever their size field holds; the runway still gets its Ils and its
// closing tag.
TEST(Runway, UnexpectedSubrecordEndsTheWalkButTheRunwayIsClosed) {
  // 0x04 and 0x11 lie directly outside the accepted range on either side, so a bound that is off
  // by one would be noticed.
  std::vector<Blob> unexpected;
  for (uint16_t id : {0x00, 0x03, 0x04, 0x11, 0x19, 0xFFFF}) {
    unexpected.push_back(kit::Record(id, Blob().Zeros(10)));
  }
  // The id is judged before the size. The same bad sizes under an accepted id lead to an Error
  // line with an offset, as in the next test.
  unexpected.push_back(Blob().U16(0x11).U32(0).Zeros(10));    // size 0
  unexpected.push_back(Blob().U16(0x03).U32(3).Zeros(10));    // size below the header
  unexpected.push_back(Blob().U16(0x11).U32(500).Zeros(10));  // past the runway
  for (size_t i = 0; i < unexpected.size(); ++i) {
    // The cases have no names, so a failure is told apart by its index.
    SCOPED_TRACE(i);
    kit::RunwaySpec r = PlainRunway();
    r.primaryIls = "IMVN";
    // An overrun on each side of the unexpected record: the first must be written and the second
    // must not.
    r.subrecords.Append({kit::RunwayPadRecord(0x09, 1, 60.0f, 45.0f), unexpected[i],
                         kit::RunwayPadRecord(0x0A, 1, 60.0f, 45.0f)});
    RunwayRun run({kit::RunwayRecord(r)}, {Ils("IMVN", "KMVN")});
    std::string doc = run.Write();
    // The Ils element is written after the walk over the sub-records, so a walk that ends early
    // does not lose it.
    EXPECT_EQ(doc, kPlainRunwayHead +
                       "    <Overrun end=\"PRIMARY\"\n"
                       "      length=\"60.00M\"\n"
                       "      width=\"45.00M\"\n"
                       "      surface=\"GRASS\"/>\n" +
                       PlainIls("PRIMARY", "IMVN") + "  </Runway>\n\n");
    // One message per runway, without an offset. Nothing is said about the overrun that was
    // skipped.
    EXPECT_EQ(run.Out(), "Unexpected subrecord of runway\n");
  }
}

TEST(Runway, DamagedSubrecordsAreReportedAndTheRunwayIsClosed) {
  // The runway opens its buffer at offset 0, so its sub-records start at 52
  // (0x34) and the second one at 52 + 16 (0x44).
  struct Case {
    const char* what;
    // Placed between two intact blast pads. In the first three cases the record really has 6 + 18
    // = 24 bytes, and just its size field is wrong.
    Blob second;
    const char* message;
  } cases[] = {
      {"size 0", Blob().U16(0x0B).U32(0).Zeros(18),
       "Error: runway sub-record at 0x44 has an invalid size of 0 bytes\n"},
      {"size below the header", Blob().U16(0x0B).U32(5).Zeros(18),
       "Error: runway sub-record at 0x44 has an invalid size of 5 bytes\n"},
      {"past the runway", Blob().U16(0x0B).U32(200).Zeros(18),
       "Error: runway sub-record at 0x44 runs past the end of its runway\n"},
      {"VASI too short", kit::Record(0x0B, Blob().Zeros(10)),
       "Error: VASI sub-record at 0x44 has an invalid size of 16 bytes\n"},
      {"pad too short", kit::Record(0x05, Blob().Zeros(4)),
       "Error: runway pad sub-record at 0x44 has an invalid size of 10 bytes\n"},
      {"approach lights too short", kit::Record(0x10, Blob().U8(1)),
       "Error: approach lights sub-record at 0x44 has an invalid size of 7 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::RunwaySpec r = PlainRunway();
    r.secondaryIls = "IMVS";
    // The third record starts where the second ends, so once the second has a bad size there is no
    // reliable start for it, and it must not be written.
    r.subrecords.Append({kit::RunwayPadRecord(0x07, 4, 61.0f, 45.0f), c.second,
                         kit::RunwayPadRecord(0x08, 4, 61.0f, 45.0f)});
    RunwayRun run({kit::RunwayRecord(r)}, {Ils("IMVS", "KMVN")});
    std::string doc = run.Write();
    // The blast pad before the damage and the Ils after the walk are both kept. The damaged record
    // leaves no partly written element behind.
    EXPECT_EQ(doc, kPlainRunwayHead +
                       "    <BlastPad end=\"PRIMARY\"\n"
                       "      length=\"61.00M\"\n"
                       "      width=\"45.00M\"\n"
                       "      surface=\"ASPHALT\"/>\n" +
                       PlainIls("SECONDARY", "IMVS") + "  </Runway>\n\n");
    // Exactly one message is expected. For the size of 200, the sub-record would reach from 68 to
    // 268, far past the runway's end.
    EXPECT_EQ(run.Out(), c.message);
    EXPECT_EQ(Fragment(doc), "");
  }
}

TEST(Runway, IlsIsTakenOnlyForItsOwnAirport) {
  // Names a station at each end, so the two lookups can succeed or fail independently of each
  // other.
  kit::RunwaySpec r = PlainRunway();
  r.primaryIls = "IMVN";
  r.secondaryIls = "IZRO";

  // An empty list: no Ils and no message.
  RunwayRun none({kit::RunwayRecord(r)});
  // With no stations at all the missing ILS is passed over, so a file without any does not give a
  // message for every runway.
  EXPECT_EQ(none.Write(), kPlainRunwayHead + "  </Runway>\n\n");
  EXPECT_EQ(none.Out(), "");

  // Entries for another airport, and one without an airport, are not taken
  // and stay in the list.
  RunwayRun others({kit::RunwayRecord(r)}, {Ils("IMVN", "KOTH"), Ils("IZRO", "")});
  EXPECT_EQ(others.Write(), kPlainRunwayHead + "  </Runway>\n\n");
  // One message for each end, the primary first.
  EXPECT_EQ(others.Out(),
            "ILS IMVN of airport KMVN not found\n"
            "ILS IZRO of airport KMVN not found\n");
  EXPECT_EQ(others.IlsLeft(), 2u);

  // Identifier and airport must both match; the entry leaves the list.
  RunwayRun mixed({kit::RunwayRecord(r)}, {Ils("IZRO", "KOTH"), Ils("IMVN", "KMVN")});
  // The match stands second in the list, so the search must go on past an entry that does not fit.
  // The IZRO entry matches by identifier but not by airport.
  EXPECT_EQ(mixed.Write(), kPlainRunwayHead + PlainIls("PRIMARY", "IMVN") + "  </Runway>\n\n");
  EXPECT_EQ(mixed.Out(), "ILS IZRO of airport KMVN not found\n");
  EXPECT_EQ(mixed.IlsLeft(), 1u);
}

// Runways find their ILS wherever it stands in the list; entries with the
// same identifier and airport are taken in list order.
TEST(Runway, TakesIlsEntriesInListOrderWhateverTheOrderOfTheRunways) {
  // The first runway asks for the third entry. The second then takes the second entry for its
  // primary end, passing over the IA entry of KOTH, and the fourth for its secondary end.
  kit::RunwaySpec first = PlainRunway();
  first.primaryIls = "IB";
  kit::RunwaySpec second = PlainRunway();
  second.primaryIls = "IA";
  second.secondaryIls = "IB";
  kit::StationSpec laterIb = Ils("IB", "KMVN");
  // The frequency is the one thing that tells the two IB entries apart in the text.
  laterIb.frequencyHz = 110500000;
  RunwayRun run({kit::RunwayRecord(first), kit::RunwayRecord(second)},
                {Ils("IA", "KOTH"), Ils("IA", "KMVN"), Ils("IB", "KMVN"), laterIb});
  std::string laterIbText = PlainIls("SECONDARY", "IB");
  // The frequency occurs once in the plain text, and both numbers have seven characters.
  laterIbText.replace(laterIbText.find("110.300"), 7, "110.500");
  EXPECT_EQ(run.Write(), kPlainRunwayHead + PlainIls("PRIMARY", "IB") + "  </Runway>\n\n" +
                             kPlainRunwayHead + PlainIls("PRIMARY", "IA") + laterIbText +
                             "  </Runway>\n\n");
  EXPECT_EQ(run.Out(), "");
  // What is left is the IA entry of KOTH, which neither runway may take.
  EXPECT_EQ(run.IlsLeft(), 1u);
}

}  // namespace
}  // namespace morvane
