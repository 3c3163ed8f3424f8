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

constexpr std::string_view kStartTypeNames[] = {"", "RUNWAY", "WATER", "HELIPAD"};
constexpr std::string_view kComTypeNames[] = {
    "",          "ATIS",     "MULTICOM",  "UNICOM", "CTAF", "GROUND", "TOWER",
    "CLEARANCE", "APPROACH", "DEPARTURE", "CENTER", "FSS",  "ASOS"};
constexpr std::string_view kHelipadTypeNames[] = {"NONE", "H", "SQUARE", "CIRCLE", "MEDICAL"};

double Millimetres(int32_t mm) { return static_cast<double>(mm) * kMetresPerMillimetre; }

}  // namespace

std::string StartTypeName(uint32_t code) { return NameOr(kStartTypeNames, code); }
std::string ComTypeName(uint32_t code) { return NameOr(kComTypeNames, code); }

void CAirportSection::WriteStart(ByteView sub) {
  uint8_t bits = sub.U8(StartRecord::kTypeAndDesignator);
  xmlOut.Row(FMT_COMPILE("  <Start type=\"{}\"\r\n"), StartTypeName(bits >> 4));
  xmlOut.Row(FMT_COMPILE("    number=\"{}\" designator=\"{}\"\r\n"),
             RunwayNumberName(sub.U8(StartRecord::kRunwayNumber)), DesignatorName(bits & 0x0F));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n    lon=\"{}\"\r\n"), LatAt(sub.U32(StartRecord::kLat)),
             LonAt(sub.U32(StartRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n    heading=\"{}\"/>\r\n\r\n"),
             Fixed<2>(Millimetres(sub.I32(StartRecord::kAltitude))),
             Fixed<2>(sub.F32(StartRecord::kHeading)));
}

void CAirportSection::WriteCom(ByteView sub) {
  xmlOut.Row(FMT_COMPILE("  <Com type=\"{}\"\r\n"), ComTypeName(sub.U16(ComRecord::kType)));
  xmlOut.Row(FMT_COMPILE("    frequency=\"{}\"\r\n"),
             Fixed<3>(static_cast<double>(sub.U32(ComRecord::kFrequency)) * kMegahertzPerHertz));
  xmlOut.Row(FMT_COMPILE("    name=\"{}\"/>\r\n\r\n"), Text{sub.CString(ComRecord::kName)});
}

void CAirportSection::WriteHelipad(ByteView sub) {
  uint8_t flags = sub.U8(HelipadRecord::kFlags);
  xmlOut.Row(FMT_COMPILE("  <Helipad type=\"{}\"\r\n"), NameOr(kHelipadTypeNames, flags & 0x0F));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n    lon=\"{}\"\r\n"),
             LatAt(sub.U32(HelipadRecord::kLat)), LonAt(sub.U32(HelipadRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n    heading=\"{}\"\r\n"),
             Fixed<2>(Millimetres(sub.I32(HelipadRecord::kAltitude))),
             Fixed<2>(sub.F32(HelipadRecord::kHeading)));
  xmlOut.Row(FMT_COMPILE("    length=\"{}M\"\r\n    width=\"{}M\"\r\n"),
             Fixed<2>(sub.F32(HelipadRecord::kPadLength)),
             Fixed<2>(sub.F32(HelipadRecord::kWidth)));
  xmlOut.Row(FMT_COMPILE("    surface=\"{}\"\r\n"), SurfaceName(sub.U8(HelipadRecord::kSurface)));
  if (flags & HelipadRecord::kClosed) xmlOut.Write("    closed=\"TRUE\"\r\n");
  if (flags & HelipadRecord::kTransparent) {
    xmlOut.Write("    transparent=\"TRUE\"/>\r\n\r\n");
  } else {
    xmlOut.Write("    transparent=\"FALSE\"/>\r\n\r\n");
  }
}

}  // namespace morvane
