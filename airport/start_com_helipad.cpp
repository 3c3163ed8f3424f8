// Start positions, frequencies and helipads.
#include <fmt/compile.h>

#include <string>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "decode/units.h"
#include "decode/value_names.h"

namespace morvane {

namespace {

// The type code is the index, so an entry's position is its meaning: 2 gives WATER. Code 0 has an
// empty name that holds its slot, which keeps the codes after it aligned.
constexpr std::string_view kStartTypeNames[] = {"", "RUNWAY", "WATER", "HELIPAD"};
constexpr std::string_view kComTypeNames[] = {
    "",          "ATIS",     "MULTICOM",  "UNICOM", "CTAF", "GROUND", "TOWER",
    "CLEARANCE", "APPROACH", "DEPARTURE", "CENTER", "FSS",  "ASOS"};
constexpr std::string_view kHelipadTypeNames[] = {"NONE", "H", "SQUARE", "CIRCLE", "MEDICAL"};

// The cast comes before the scaling, so the fraction of a metre is kept: 12345 mm becomes 12.345.
double Millimetres(int32_t mm) { return static_cast<double>(mm) * kMetresPerMillimetre; }

}  // namespace

std::string StartTypeName(uint32_t code) { return NameOr(kStartTypeNames, code); }
std::string ComTypeName(uint32_t code) { return NameOr(kComTypeNames, code); }

void CAirportSection::WriteStart(ByteView sub) {
  // One byte holds two codes, the type in the high four bits and the designator in the low four:
  // 0x12 is type 1, RUNWAY, with designator 2. The type can thus be 0 to 15, more than the table
  // has names for, so it goes through NameOr rather than a plain index.
  uint8_t bits = sub.Get(StartRecord::kTypeAndDesignator);
  xmlOut.Row(FMT_COMPILE("  <Start type=\"{}\"\r\n"), StartTypeName(bits >> 4));
  xmlOut.Row(FMT_COMPILE("    number=\"{}\" designator=\"{}\"\r\n"),
             RunwayNumberName(sub.Get(StartRecord::kRunwayNumber)), DesignatorName(bits & 0x0F));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n    lon=\"{}\"\r\n"), LatAt(sub.Get(StartRecord::kLat)),
             LonAt(sub.Get(StartRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n    heading=\"{}\"/>\r\n\r\n"),
             Fixed<2>(Millimetres(sub.Get(StartRecord::kAltitude))),
             Fixed<2>(sub.Get(StartRecord::kHeading)));
}

void CAirportSection::WriteCom(ByteView sub) {
  xmlOut.Row(FMT_COMPILE("  <Com type=\"{}\"\r\n"), ComTypeName(sub.Get(ComRecord::kType)));
  // Hertz become megahertz with three decimals: 118300000 gives 118.300.
  xmlOut.Row(FMT_COMPILE("    frequency=\"{}\"\r\n"),
             Fixed<3>(static_cast<double>(sub.Get(ComRecord::kFrequency)) * kMegahertzPerHertz));
  xmlOut.Row(FMT_COMPILE("    name=\"{}\"/>\r\n\r\n"), Text{sub.CString(ComRecord::kName)});
}

void CAirportSection::WriteHelipad(ByteView sub) {
  // The low four bits are the pad type; the closed and transparent marks are tested in the same
  // byte.
  uint8_t flags = sub.Get(HelipadRecord::kFlags);
  xmlOut.Row(FMT_COMPILE("  <Helipad type=\"{}\"\r\n"), NameOr(kHelipadTypeNames, flags & 0x0F));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n    lon=\"{}\"\r\n"),
             LatAt(sub.Get(HelipadRecord::kLat)), LonAt(sub.Get(HelipadRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n    heading=\"{}\"\r\n"),
             Fixed<2>(Millimetres(sub.Get(HelipadRecord::kAltitude))),
             Fixed<2>(sub.Get(HelipadRecord::kHeading)));
  xmlOut.Row(FMT_COMPILE("    length=\"{}M\"\r\n    width=\"{}M\"\r\n"),
             Fixed<2>(sub.Get(HelipadRecord::kPadLength)),
             Fixed<2>(sub.Get(HelipadRecord::kWidth)));
  xmlOut.Row(FMT_COMPILE("    surface=\"{}\"\r\n"), SurfaceName(sub.Get(HelipadRecord::kSurface)));
  if (flags & HelipadRecord::kClosed) xmlOut.Write("    closed=\"TRUE\"\r\n");
  // Unlike closed, transparent is written either way, because its line also ends the element. A
  // further attribute has to be written above it.
  if (flags & HelipadRecord::kTransparent) {
    xmlOut.Write("    transparent=\"TRUE\"/>\r\n\r\n");
  } else {
    xmlOut.Write("    transparent=\"FALSE\"/>\r\n\r\n");
  }
}

}  // namespace morvane
