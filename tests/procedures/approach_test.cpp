#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "airport/airport_section.h"
#include "kit/airport_kit.h"
#include "kit/run_kit.h"
#include "kit/sample.h"
#include "procedures/approach_builders.h"
#include "procedures/procedures.h"

namespace morvane {
namespace {

using kit::ApproachSpec;
using kit::Blob;
using kit::LegSpec;
using kit::TransitionSpec;

// The approach lies at this file offset, so that messages name real offsets.
constexpr uint32_t kApproachAt = 0x40;

// Holds both results of one run, so that a test can check that damage gives the right message and
// also the right document.
struct Written {
  std::string document;  // "\n" line ends
  std::string out;       // console, standard output
};

// Puts 64 zero bytes before the record and hands the writer a view that starts at the record. The
// approach's own part is 32 bytes long, so its first sub-record lies at 0x40 + 0x20 = 0x60, the
// offset that the expected messages name. The vector lives until the function returns and so
// outlasts the view made from its data pointer.
Written WriteApproachOf(const Blob& approach) {
  std::vector<uint8_t> bytes(kApproachAt, 0);
  bytes.insert(bytes.end(), approach.bytes().begin(), approach.bytes().end());
  ByteView file(bytes.data(), bytes.size());
  CXmlOutput xml;
  xml.OpenInMemory();
  CConsole console = CConsole::InMemory();
  WriteApproach(xml, console, file.From(kApproachAt));
  return {kit::Unix(xml.Document()), console.CapturedOut()};
}

// Splits at each newline. A newline at the very end adds no entry, so "a" and "a\n" both give one
// line; a test that cares about the last newline must compare the whole text as well.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Region fields carry other data above bit 10; the writers must mask it off.
uint32_t Region(std::string_view region) { return kit::PackRegion(region) | (0x1ABCDu << 11); }

// A leg with every field set, so that each attribute group shows.
LegSpec RichLeg(uint8_t type) {
  // The values are chosen to be easy to find in the output. Descriptor 1 shows as "A" and turn 2
  // as "R"; a leg type that does not use a field drops its lines, which is what the expected text
  // tests.
  LegSpec l;
  l.type = type;
  l.descriptor = 1;
  l.turn = 2;
  l.flags = 0x07;  // true course, time, fly-over
  // The second argument is the type code packed with the name: 5 comes out as WAYPOINT here, and 2
  // as VOR for the recommended navaid below.
  l.fix = kit::IdentField("ABCDE", 5);
  l.fixRegion = Region("K1");
  l.recommended = kit::IdentField("SEA", 2);
  l.recommendedRegion = Region("K7");
  // The angles appear with one decimal and rho with two, so 12.5 gives "12.5" and 7.25 gives
  // "7.25".
  l.theta = 12.5f;
  l.rho = 7.25f;
  l.course = 93.5f;
  l.timeOrDistance = 4.5f;
  // Altitudes are stored in metres and written in feet with an F: 300 × 3.28084 gives "984.25F"
  // and 1000 gives "3280.84F".
  l.altitude1 = 300.0f;
  l.altitude2 = 1000.0f;
  return l;
}

// Builds legs that differ in nothing but their type, in the order given. A difference between two
// legs in the expected text therefore comes from the type alone.
std::vector<LegSpec> RichLegs(std::initializer_list<uint8_t> types) {
  std::vector<LegSpec> legs;
  for (uint8_t t : types) legs.push_back(RichLeg(t));
  return legs;
}

// Gives the approach that kIlsHeader describes, without sub-records. The suffix stays at the
// builder's default '0', for which no suffix line is written. Tests change or extend their own
// copy.
ApproachSpec IlsApproach() {
  ApproachSpec a;
  a.runway = 16;
  // The result is 0x34: the low four bits hold type 4, bits 4 to 6 hold designator 3, and bit 7 is
  // clear, which gives gpsOverlay="FALSE".
  a.typeFlags = 0x04 | (3 << 4);  // ILS, CENTER
  a.fix = kit::IdentField("CF16", 6);
  a.fixRegion = Region("K1");
  // 600 m is 1968.504 ft, written as "1968.50F".
  a.altitude = 600.0f;
  a.heading = 163.5f;
  a.missedAltitude = 1000.0f;
  return a;
}

// The opening tag that IlsApproach must produce, with a tab after the element name. It ends with a
// newline, so a test appends the body and the closing tag directly. White space in this raw string
// is part of the comparison; indenting it again would make the tests fail.
constexpr const char* kIlsHeader = R"(  <Approach	type="ILS"
    gpsOverlay="FALSE"
    runway="16"
    designator="CENTER"
    fixType="TERMINAL_WAYPOINT"
    fixIdent="CF16"
    fixRegion="K1"
    heading="163.50"
    altitude="1968.50F"
    missedAltitude="3280.84F">
)";

// Spreads leg types 0 to 24 and 31 over the four places where legs can stand, with the same rich
// values in each leg. Types 0, 17 and 24 come out without attributes although every field is set.
// Type 31 has no name and is written as its number, yet it still gets attributes.
TEST(Approach, WritesTransitionsAndLegsOfEveryType) {
  ApproachSpec a = IlsApproach();
  TransitionSpec full;
  full.type = 1;
  full.fix = kit::IdentField("ALPHA", 5);
  full.fixRegion = Region("K1");
  full.altitude = 900.0f;
  full.legs = RichLegs({0, 1, 2, 3, 4, 5, 6, 7});
  TransitionSpec dme;
  dme.type = 2;
  dme.fix = kit::IdentField("BRAVO", 5);
  dme.fixRegion = Region("K1");
  // 762 m is exactly 2500 ft, so the expected altitude is "2500.00F".
  dme.altitude = 762.0f;
  // The arc element has no type attribute, so the code 3 packed here leaves no trace in the
  // expected text.
  dme.dmeIdent = kit::IdentField("SEA", 3);
  dme.dmeRegion = Region("K2");
  dme.radial = 270;
  dme.distance = 12.5f;
  dme.legs = RichLegs({8, 9, 10, 11, 12, 13, 14, 15});
  // Elements are written in stored order, so this order must match the expected text. The
  // sub-records have to be complete before kit::Approach is called, because that call copies them
  // into the record's body.
  a.subrecords.Append(kit::Transition(full))
      .Append(kit::Transition(dme))
      .Append(kit::ApproachLegs(RichLegs({16, 17, 18, 19, 20, 21, 22, 23})))
      .Append(kit::MissedApproachLegs(RichLegs({31, 24})));

  Written w = WriteApproachOf(kit::Approach(a));
  std::string expected = std::string(kIlsHeader) + R"(    <Transition transitionType="FULL"
      fixType="WAYPOINT"
      fixRegion="K1"
      fixIdent="ALPHA"
      altitude="2952.76F">
      <TransitionLegs>
      <Leg type=""
        />
      <Leg type="AF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="CA"
        turnDirection="R"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="CD"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="CF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="CI"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="CR"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="DF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      </TransitionLegs>
    </Transition>

    <Transition transitionType="DME"
      fixType="WAYPOINT"
      fixRegion="K1"
      fixIdent="BRAVO"
      altitude="2500.00F">
      <DmeArc
        radial="270"
        distance="12.5"
        dmeRegion="K2"
        dmeIdent="SEA"/>
      <TransitionLegs>
      <Leg type="FA"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="FC"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="FD"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="FM"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="HA"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="HF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="HM"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="IF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      </TransitionLegs>
    </Transition>

    <ApproachLegs>
      <Leg type="PI"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="RF"
        />
      <Leg type="TF"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        rho="7.25"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="VA"
        turnDirection="R"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="VD"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="VI"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="VM"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        turnDirection="R"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="VR"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        trueCourse="93.5"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
    </ApproachLegs>
    <MissedApproachLegs>
      <Leg type="31"
        fixType="WAYPOINT"
        fixRegion="K1"
        fixIdent="ABCDE"
        flyOver="TRUE"
        turnDirection="R"
        recommendedType="VOR"
        recommendedRegion="K7"
        recommendedIdent="SEA"
        theta="12.5"
        trueCourse="93.5"
        time="4.50"
        altitudeDescriptor="A"
        altitude1="984.25F"
        altitude2="3280.84F"
        />
      <Leg type="24"
        />
    </MissedApproachLegs>
  </Approach>

)";
  // Comparing lists of lines makes a difference easier to read. The comparison of the whole
  // strings after it also catches a missing final newline, which Lines cannot show.
  EXPECT_EQ(Lines(w.document), Lines(expected));
  EXPECT_EQ(w.document, expected);  // the empty lines too
  // No console line may appear, even though types 0, 24 and 31 have no name of their own.
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(kit::XmlProblem(w.document), "");
}

// Each case alters a fresh ILS approach and names the whole header it expects. Together they cover
// fields that drop out, such as the default suffix, and fields that stay with an empty value, such
// as the fix type.
TEST(Approach, WritesTheHeaderFields) {
  struct Case {
    const char* name;
    // A lambda converts to this plain function pointer only if it captures nothing, so each case
    // must hold its values itself.
    void (*change)(ApproachSpec&);
    // Null stands for the unchanged ILS header, followed at once by the closing tag.
    const char* expected;
  } cases[] = {
      {"size 32, no sub-records", [](ApproachSpec&) {}, nullptr},
      {"suffix Z, GPS overlay, type 0, altitudes 300 and 0",
       [](ApproachSpec& a) {
         a.suffix = 'Z';
         // The byte is 0x90. Type 0 has an empty name, and the type attribute is still written.
         a.typeFlags = 0x80 | (1 << 4);  // type 0, LEFT, GPS overlay
         a.runway = 37;                  // NORTH
         // Code 2 turns the fix type into VOR. The region is not touched, so "K1" remains from the
         // base approach.
         a.fix = kit::IdentField("SEA", 2);
         a.altitude = 300.0f;
         // An approach altitude of zero is written as "0.00F". This differs from a leg, where an
         // altitude of zero leaves its line out.
         a.missedAltitude = 0.0f;
         a.heading = 0.0f;
       },
       R"(  <Approach	type=""
    gpsOverlay="TRUE"
    runway="NORTH"
    designator="LEFT"
    suffix="Z"
    fixType="VOR"
    fixIdent="SEA"
    fixRegion="K1"
    heading="0.00"
    altitude="984.25F"
    missedAltitude="0.00F">
  </Approach>

)"},
      {"unnamed type 12, fix type above 6, suffix to be escaped",
       [](ApproachSpec& a) {
         // The ampersand has to come out as an entity, or the document would not be well-formed
         // XML.
         a.suffix = '&';
         // Type 12 lies just past the last named type and is written as a number. The designator
         // bits are now zero as well, which gives "NONE".
         a.typeFlags = 12;
         // Code 7 is above the last named fix type, so fixType is empty while the name "AB" is
         // still written.
         a.fix = kit::IdentField("AB", 7);
         a.fixRegion = 0;
         // The float nearest to 1.005 is slightly smaller, about 1.004999995, so two decimals give
         // "-1.00" and not "-1.01".
         a.heading = -1.005f;
       },
       R"(  <Approach	type="12"
    gpsOverlay="FALSE"
    runway="16"
    designator="NONE"
    suffix="&amp;"
    fixType=""
    fixIdent="AB"
    fixRegion=""
    heading="-1.00"
    altitude="1968.50F"
    missedAltitude="3280.84F">
  </Approach>

)"},
      {"RNAV, LOCALIZER_BACKCOURSE is the last name", [](ApproachSpec& a) { a.typeFlags = 11; },
       R"(  <Approach	type="LOCALIZER_BACKCOURSE"
    gpsOverlay="FALSE"
    runway="16"
    designator="NONE"
    fixType="TERMINAL_WAYPOINT"
    fixIdent="CF16"
    fixRegion="K1"
    heading="163.50"
    altitude="1968.50F"
    missedAltitude="3280.84F">
  </Approach>

)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts again from the base approach each time, so that no case sees the changes of an
    // earlier one.
    ApproachSpec a = IlsApproach();
    c.change(a);
    Blob record = kit::Approach(a);
    // The 32 bytes are 6 for the id and size, 6 for the suffix, runway, type byte and padding, and
    // 20 for five four-byte fields. If this fails, the layout has changed and the offsets used in
    // other tests no longer hold.
    ASSERT_EQ(record.size(), 32u);
    Written w = WriteApproachOf(record);
    std::string expected = c.expected ? c.expected : std::string(kIlsHeader) + "  </Approach>\n\n";
    EXPECT_EQ(w.document, expected);
    EXPECT_EQ(w.out, "");
    EXPECT_EQ(kit::XmlProblem(w.document), "");
  }
}

// A sub-record with an id the writer does not know costs one console line and leaves no trace in
// the document. Its size still leads to the next sub-record, so the missed-approach legs after it
// are written.
TEST(Approach, ReportsAnUnknownSubrecordAndGoesOn) {
  ApproachSpec a = IlsApproach();
  // The offsets add up from 0x60: an empty leg list takes 8 bytes, and the unknown record takes 6
  // + 4 = 10, which puts the last list at 0x72. The empty list still gets its opening and closing
  // tags.
  a.subrecords
      .Append(kit::ApproachLegs({}))                    // at 0x60, 8 bytes
      .Append(kit::Record(0x30, Blob().Zeros(4)))       // at 0x68
      .Append(kit::MissedApproachLegs({RichLeg(17)}));  // at 0x72
  Written w = WriteApproachOf(kit::Approach(a));
  EXPECT_EQ(w.document, std::string(kIlsHeader) + R"(    <ApproachLegs>
    </ApproachLegs>
    <MissedApproachLegs>
      <Leg type="RF"
        />
    </MissedApproachLegs>
  </Approach>

)");
  // This message gives the offset in hexadecimal without a 0x prefix, unlike the damage messages
  // tested further down.
  EXPECT_EQ(w.out, "Error: unexpected ID in approach at 68\n");
}

// Covers a DME transition with sparse fields and a transition of unnamed type 7. The first has no
// legs and still writes an empty TransitionLegs element; its unset regions appear as empty
// attributes.
TEST(Approach, WritesTransitionsOfOtherKinds) {
  ApproachSpec a = IlsApproach();
  TransitionSpec dme;
  dme.type = 2;
  dme.fix = kit::IdentField("BRAVO", 9);  // above 6: no fix type
  dme.dmeIdent = kit::IdentField("OLM");
  // The radial is a signed field, so a negative value must keep its sign.
  dme.radial = -45;
  // As a float this is just below 9.95, so one decimal gives "9.9".
  dme.distance = 9.95f;
  TransitionSpec other;  // unnamed type: no arc block, legs right after the fixed part
  other.type = 7;
  other.fix = kit::IdentField("ALPHA", 3);
  other.fixRegion = Region("K1");
  // A negative altitude is converted like any other: -10 m gives "-32.81F".
  other.altitude = -10.0f;
  other.legs = {RichLeg(17)};
  a.subrecords.Append(kit::Transition(dme)).Append(kit::Transition(other));
  Written w = WriteApproachOf(kit::Approach(a));
  EXPECT_EQ(w.document, std::string(kIlsHeader) + R"(    <Transition transitionType="DME"
      fixType=""
      fixRegion=""
      fixIdent="BRAVO"
      altitude="0.00F">
      <DmeArc
        radial="-45"
        distance="9.9"
        dmeRegion=""
        dmeIdent="OLM"/>
      <TransitionLegs>
      </TransitionLegs>
    </Transition>

    <Transition transitionType="7"
      fixType="NDB"
      fixRegion="K1"
      fixIdent="ALPHA"
      altitude="-32.81F">
      <TransitionLegs>
      <Leg type="RF"
        />
      </TransitionLegs>
    </Transition>

  </Approach>

)");
  EXPECT_EQ(w.out, "");
}

// Every code of the approach type and fix type fields, from the name tables.
TEST(Approach, NamesEveryTypeAndFixTypeCode) {
  // Code 0 has an empty name, and codes 12 to 15 have none and appear as their number.
  const char* types[16] = {"",    "GPS", "VOR",    "NDB",    "ILS",  "LOCALIZER",
                           "SDF", "LDA", "VORDME", "NDBDME", "RNAV", "LOCALIZER_BACKCOURSE",
                           "12",  "13",  "14",     "15"};
  for (uint8_t code = 0; code < 16; ++code) {
    ApproachSpec a = IlsApproach();
    // Replaces the whole byte, so the designator and overlay bits are zero and the code fills the
    // low four bits.
    a.typeFlags = code;
    std::string first = Lines(WriteApproachOf(kit::Approach(a)).document).at(0);
    // The cast makes a failure print a number; a uint8_t would be printed as a character.
    EXPECT_EQ(first, std::string("  <Approach\ttype=\"") + types[code] + "\"") << int(code);
  }
  const char* fixTypes[8] = {"", "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT",
                             ""};
  // Code 9 is in the list because a leg's fix calls it RUNWAY, while the approach header must
  // leave it empty.
  for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 31u}) {
    ApproachSpec a = IlsApproach();
    a.fix = kit::IdentField("FIX", code);
    // Codes past the table use entry 0, which is empty, so 9 and 31 do not read beyond the eight
    // names.
    std::string expected = std::string("    fixType=\"") + fixTypes[code < 8 ? code : 0] + "\"";
    // The fix type is the fifth line only while no suffix is written; a suffix line would come
    // before it and move it down.
    EXPECT_EQ(Lines(WriteApproachOf(kit::Approach(a)).document).at(4), expected) << code;
  }
}

// The text of one leg as WriteLegs writes it, and the console lines.
Written LegText(const LegSpec& legSpec) {
  // This is a bare leg of 44 bytes without a list header. WriteLegs gets the leg data and the
  // count 1 directly, so these tests do not depend on how lists are read. The blob is kept in a
  // variable so that its bytes outlast the view.
  Blob leg = kit::Leg(legSpec);
  ByteView view(leg.bytes().data(), leg.size());
  CXmlOutput xml;
  xml.OpenInMemory();
  CConsole console = CConsole::InMemory();
  WriteLegs(xml, console, view, 1);
  return {kit::Unix(xml.Document()), console.CapturedOut()};
}

// Each case sets a few fields and leaves the rest zero, so a line in the output has a visible
// cause. Turn codes 1, 2 and 3 give L, R and E, and 4 gives no line. Clear flags choose
// magneticCourse and distance over trueCourse and time. A zero theta is dropped for VR but written
// for the other types that have it. Values halfway between two decimals go to the even digit:
// 160.25 gives "160.2" and -0.25 gives "-0.2".
TEST(Legs, WriteTheAttributesTheirFlagsAndValuesSelect) {
  // NaN compares unequal to zero, so a plain test for non-zero would let it through. The expected
  // text leaves out a NaN theta for VR and a NaN altitude.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    // Designated initializers must follow the order in which LegSpec declares its fields; members
    // not named keep their defaults.
    LegSpec leg;
    const char* expected;
    // The default lets a case leave this out when it expects a silent console. Here, descriptor 5
    // alone sets it.
    const char* out = "";
  } cases[] = {
      {"TF with fly-over clear writes no fly-over line",
       {.type = 18, .fix = kit::IdentField("RW16", 9), .course = 160.25f, .timeOrDistance = 3.0f},
       R"(      <Leg type="TF"
        fixType="RUNWAY"
        fixRegion=""
        fixIdent="RW16"
        theta="0.0"
        rho="0.00"
        magneticCourse="160.2"
        distance="3.00"
        />
)"},
      {"CF with fly-over clear writes FALSE",
       {.type = 4, .flags = 0, .fix = kit::IdentField("FIXA", 12)},
       R"(      <Leg type="CF"
        fixType=""
        fixRegion=""
        fixIdent="FIXA"
        flyOver="FALSE"
        theta="0.0"
        rho="0.00"
        magneticCourse="0.0"
        distance="0.00"
        />
)"},
      {"DF writes no turn even when it is set",
       {.type = 7, .turn = 1, .fix = kit::IdentField("FIXA", 8)},
       R"(      <Leg type="DF"
        fixType=""
        fixRegion=""
        fixIdent="FIXA"
        flyOver="FALSE"
        theta="0.0"
        rho="0.00"
        />
)"},
      {"VR with theta 0.0, left turn", {.type = 23, .turn = 1}, R"(      <Leg type="VR"
        turnDirection="L"
        magneticCourse="0.0"
        />
)"},
      {"VR with theta -0.0, turn either way",
       {.type = 23, .turn = 3, .theta = -0.0f},
       R"(      <Leg type="VR"
        turnDirection="E"
        magneticCourse="0.0"
        />
)"},
      {"VR with theta NaN, unknown turn",
       {.type = 23, .turn = 4, .theta = nan},
       R"(      <Leg type="VR"
        magneticCourse="0.0"
        />
)"},
      {"VR with a negative theta", {.type = 23, .theta = -0.25f}, R"(      <Leg type="VR"
        theta="-0.2"
        magneticCourse="0.0"
        />
)"},
      {"FA with theta 0.0 writes it",
       {.type = 8, .fix = kit::IdentField("FIXA", 2)},
       R"(      <Leg type="FA"
        fixType="VOR"
        fixRegion=""
        fixIdent="FIXA"
        theta="0.0"
        rho="0.00"
        magneticCourse="0.0"
        />
)"},
      {"recommended type 3 with region 0 leaves the region out",
       {.type = 15, .recommended = kit::IdentField("MV", 3), .recommendedRegion = 0x1ABCDu << 11},
       R"(      <Leg type="IF"
        fixType=""
        fixRegion=""
        fixIdent=""
        recommendedType="NDB"
        recommendedIdent="MV"
        theta="0.0"
        rho="0.00"
        />
)"},
      {"recommended type 1 has an empty name",
       {.type = 20,
        .flags = 0x02,
        .recommended = kit::IdentField("WPT1", 1),
        .recommendedRegion = Region("K1"),
        .timeOrDistance = 2.5f},
       R"(      <Leg type="VD"
        recommendedType=""
        recommendedRegion="K1"
        recommendedIdent="WPT1"
        magneticCourse="0.0"
        time="2.50"
        />
)"},
      {"recommended types 0 and above 6 write no group",
       {.type = 3, .recommended = kit::IdentField("WPT1", 7), .recommendedRegion = Region("K1")},
       R"(      <Leg type="CD"
        magneticCourse="0.0"
        distance="0.00"
        />
)"},
      {"altitude 1 of 0.0 and altitude 2 of 1000 m, descriptor +",
       {.type = 2, .descriptor = 2, .altitude2 = 1000.0f},
       R"(      <Leg type="CA"
        magneticCourse="0.0"
        altitudeDescriptor="+"
        altitude2="3280.84F"
        />
)"},
      {"descriptors - and B, altitude 1 only, NaN altitude 2",
       {.type = 19, .descriptor = 3, .altitude1 = 152.4f, .altitude2 = nan},
       R"(      <Leg type="VA"
        magneticCourse="0.0"
        altitudeDescriptor="-"
        altitude1="500.00F"
        />
)"},
      {"descriptor B, altitude -0.0",
       {.type = 19, .descriptor = 4, .altitude1 = -0.0f},
       R"(      <Leg type="VA"
        magneticCourse="0.0"
        altitudeDescriptor="B"
        />
)"},
      {"descriptor 5 warns and writes no descriptor",
       {.type = 22, .descriptor = 5, .altitude1 = 300.0f},
       R"(      <Leg type="VM"
        fixType=""
        fixRegion=""
        fixIdent=""
        magneticCourse="0.0"
        altitude1="984.25F"
        />
)",
       "Warning: altitude descriptor > 4\n"},
      {"leg type 255 has no attributes", RichLeg(255), R"(      <Leg type="255"
        />
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Written w = LegText(c.leg);
    EXPECT_EQ(w.document, c.expected);
    EXPECT_EQ(w.out, c.out);
  }
}

// Every code of a leg's fix type and recommended-navaid type fields.
TEST(Legs, NameEveryFixTypeAndRecommendedTypeCode) {
  // Codes 1, 7 and 8 are empty like 0, and 9 is RUNWAY. The test below treats codes from 10 on as
  // empty without reading the table.
  const char* fixTypes[10] = {
      "", "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT", "", "", "RUNWAY"};
  // Entry 0 is null and is not read, because the lookup below is limited to codes 1 to 6.
  const char* recommended[7] = {
      nullptr, "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT"};
  for (uint32_t code = 0; code < 32; ++code) {
    SCOPED_TRACE(code);
    // Type 15 is used because it writes neither a fly-over nor a turn line. The recommended group,
    // if present, then starts right after the three fix lines, at index 4.
    LegSpec leg{.type = 15,
                .fix = kit::IdentField("FIX", code),
                .recommended = kit::IdentField("NAV", code)};
    std::vector<std::string> lines = Lines(LegText(leg).document);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              std::string("        fixType=\"") + (code < 10 ? fixTypes[code] : "") + "\"");
    // Outside 1 to 6 the whole group is missing, and theta moves up to index 4. Inside, the ident
    // follows the type at once, because the region is zero and a zero region writes no line here.
    if (code >= 1 && code <= 6) {
      EXPECT_EQ(lines[4], std::string("        recommendedType=\"") + recommended[code] + "\"");
      EXPECT_EQ(lines[5], "        recommendedIdent=\"NAV\"");
    } else {
      EXPECT_EQ(lines[4], "        theta=\"0.0\"");
    }
  }
}

// Damaged approaches: one console line each, nothing read past a record,
// and the elements already opened are closed. Sub-records start at 0x60.
// Legs cut short end only their list; a sub-record whose size is unsound
// ends the approach's walk, so the missed-approach list after it is lost.
TEST(Approach, StopsAtDamageAndClosesWhatItOpened) {
  // A sound list placed after the damage. Whether its text appears shows if the walk went on or
  // ended.
  Blob missed = kit::MissedApproachLegs({RichLeg(17)});
  const std::string missedText =
      "    <MissedApproachLegs>\n      <Leg type=\"RF\"\n        />\n    </MissedApproachLegs>\n";
  // The edited offsets follow the record layout: the size is at byte 2 and a leg list's count at
  // byte 6. One leg makes a list of 8 + 44 = 52 bytes, so a size of 53 overruns by one, and a
  // count of 2 would need 96. A transition without an arc keeps its leg list at byte 20, hence 20
  // + 6 for the count and 0x60 + 20 = 0x74 in the message. With an arc the fixed part is 36 bytes,
  // so a DME record of 20 is too short.
  struct Case {
    const char* name;
    Blob subrecords;
    std::string body;
    const char* out;
  } cases[] = {
      {"leg count past its leg list", kit::ApproachLegs({RichLeg(17)}).Put16(6, 2).Append(missed),
       "    <ApproachLegs>\n    </ApproachLegs>\n" + missedText,
       "Error: approach leg list at 0x60 runs past the end of its sub-record\n"},
      {"leg list without its count", kit::Record(0x2E, Blob()).Append(missed), "",
       "Error: missed-approach leg list at 0x60 has an invalid size of 6 bytes\n"},
      {"sub-record of size 0", kit::ApproachLegs({}).Put32(2, 0).Append(missed), "",
       "Error: approach sub-record at 0x60 has an invalid size of 0 bytes\n"},
      {"sub-record past the approach", kit::ApproachLegs({RichLeg(17)}).Put32(2, 53), "",
       "Error: approach sub-record at 0x60 runs past the end of its approach\n"},
      {"a tail too short for a sub-record header", kit::ApproachLegs({}).Zeros(3),
       "    <ApproachLegs>\n    </ApproachLegs>\n",
       "Error: approach sub-record at 0x68 runs past the end of its approach\n"},
      {"transition legs past the transition",
       kit::Transition({.type = 1, .legs = {RichLeg(17)}}).Put16(20 + 6, 2).Append(missed),
       R"(    <Transition transitionType="FULL"
      fixType=""
      fixRegion=""
      fixIdent=""
      altitude="0.00F">
      <TransitionLegs>
      </TransitionLegs>
    </Transition>

)" + missedText,
       "Error: transition leg list at 0x74 runs past the end of its transition\n"},
      {"transition without room for its leg list",
       kit::Record(0x2C, Blob().U8(1).Zeros(13)).Append(missed),
       R"(    <Transition transitionType="FULL"
      fixType=""
      fixRegion=""
      fixIdent=""
      altitude="0.00F">
      <TransitionLegs>
      </TransitionLegs>
    </Transition>

)" + missedText,
       "Error: transition leg list at 0x74 runs past the end of its transition\n"},
      {"DME transition without room for its arc",
       kit::Record(0x2C, Blob().U8(2).Zeros(13)).Append(missed), "",
       "Error: transition at 0x60 has an invalid size of 20 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApproachSpec a = IlsApproach();
    a.subrecords = c.subrecords;
    Written w = WriteApproachOf(kit::Approach(a));
    // The header and the closing tag are expected in every case; only what stands between them
    // depends on the damage.
    EXPECT_EQ(w.document, std::string(kIlsHeader) + c.body + "  </Approach>\n\n");
    EXPECT_EQ(w.out, c.out);
    EXPECT_EQ(kit::XmlProblem(w.document), "");
  }
}

// A size below the approach's own header ends the walk over the airport's
// sub-records: the approach after it is not written, the airport is closed.
TEST(Approach, TooShortForItsHeaderEndsTheAirportsSubrecords) {
  kit::AirportSpec airport;
  // 6 + 20 gives 26 bytes, six short of the 32 an approach needs. The sound approach after it is
  // there to show that it is not reached.
  airport.subrecords.Append(kit::Record(0x24, Blob().Zeros(20)))
      .Append(kit::Approach(IlsApproach()));
  kit::BglFile file;
  kit::AddAirports(file, {airport});
  kit::KitRun r = kit::Decompile(file.Build());
  // The damage must show in the exit code too; the undamaged run in the next test expects 0.
  EXPECT_EQ(r.exitCode, 2);
  std::string body = r.Body();
  EXPECT_EQ(body.find("<Approach"), std::string::npos) << body;
  EXPECT_NE(body.find("</Airport>"), std::string::npos) << body;
  size_t at = r.out.find("Error: approach at 0x");
  // The position found is where the next two searches start, so the test stops here if the message
  // is missing.
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" has an invalid size of 26 bytes\n", at), std::string::npos) << r.out;
  // Searches from one character past the start of the first message, so that it does not find the
  // same one again. A second error after it would fail the test.
  EXPECT_EQ(r.out.find("Error", at + 1), std::string::npos) << r.out;
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

// Through the whole tool: the airport writer hands its approach sub-records
// over in stored order, inside the Airport element.
TEST(Approach, IsWrittenInsideItsAirport) {
  ApproachSpec a = IlsApproach();
  a.subrecords.Append(kit::ApproachLegs({RichLeg(17)}));
  // Sets nothing but the suffix, which shows what a zero approach looks like: empty type and fix,
  // runway "0", designator "NONE", and altitudes still written.
  ApproachSpec second;
  second.suffix = 'B';
  kit::AirportSpec airport;
  airport.subrecords.Append(kit::Approach(a)).Append(kit::Approach(second));
  kit::BglFile file;
  kit::AddAirports(file, {airport});
  kit::KitRun r = kit::Decompile(file.Build());
  EXPECT_EQ(r.exitCode, 0);
  // Both approaches are searched for as one string, so they must follow each other directly and in
  // stored order.
  std::string approaches = std::string(kIlsHeader) + R"(    <ApproachLegs>
      <Leg type="RF"
        />
    </ApproachLegs>
  </Approach>

  <Approach	type=""
    gpsOverlay="FALSE"
    runway="0"
    designator="NONE"
    suffix="B"
    fixType=""
    fixIdent=""
    fixRegion=""
    heading="0.00"
    altitude="0.00F"
    missedAltitude="0.00F">
  </Approach>

)";
  std::string body = r.Body();
  size_t at = body.find(approaches);
  ASSERT_NE(at, std::string::npos) << body;
  // The ten characters after the second approach must be the airport's closing tag, which proves
  // that nothing is written in between.
  EXPECT_EQ(body.compare(at + approaches.size(), 10, "</Airport>"), 0) << body;
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
  EXPECT_EQ(kit::XmlProblem(r.document), "");
}

// The bundled sample's approach: both transition kinds and both leg lists,
// in stored order, without a console line.
TEST(Approach, SampleHoldsEveryPart) {
  Written w = WriteApproachOf(kit::SampleApproaches());
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(kit::XmlProblem(w.document), "");
  // Each search starts where the previous part was found, so the loop checks the order of the
  // parts as well as their presence.
  size_t at = 0;
  for (const char* part :
       {"  <Approach\ttype=\"ILS\"\n", "    <Transition transitionType=\"FULL\"\n",
        "    <Transition transitionType=\"DME\"\n", "      <DmeArc\n        radial=\"270\"\n",
        "    <ApproachLegs>\n", "    <MissedApproachLegs>\n", "      <Leg type=\"HM\"\n",
        "  </Approach>\n\n"}) {
    at = w.document.find(part, at);
    ASSERT_NE(at, std::string::npos) << part;
  }
}

}  // namespace
}  // namespace morvane
