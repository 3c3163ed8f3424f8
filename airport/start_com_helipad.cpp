// Start positions, frequencies and helipads.
#include <string>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "decode/coords.h"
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
  xmlOut.Format("  <Start type=\"%s\"\n", StartTypeName(bits >> 4));
  xmlOut.Format("    number=\"%s\" designator=\"%s\"\n",
                RunwayNumberName(sub.U8(StartRecord::kRunwayNumber)), DesignatorName(bits & 0x0F));
  xmlOut.Format("    lat=\"%s\"\n    lon=\"%s\"\n", LatToString(sub.U32(StartRecord::kLat)),
                LonToString(sub.U32(StartRecord::kLon)));
  xmlOut.Format("    alt=\"%.2fM\"\n    heading=\"%.2f\"/>\n\n",
                Millimetres(sub.I32(StartRecord::kAltitude)), sub.F32(StartRecord::kHeading));
}

void CAirportSection::WriteCom(ByteView sub) {
  xmlOut.Format("  <Com type=\"%s\"\n", ComTypeName(sub.U16(ComRecord::kType)));
  xmlOut.Format("    frequency=\"%.3f\"\n",
                static_cast<double>(sub.U32(ComRecord::kFrequency)) * kMegahertzPerHertz);
  xmlOut.Format("    name=\"%s\"/>\n\n", Text{sub.CString(ComRecord::kName)});
}

void CAirportSection::WriteHelipad(ByteView sub) {
  uint8_t flags = sub.U8(HelipadRecord::kFlags);
  xmlOut.Format("  <Helipad type=\"%s\"\n", NameOr(kHelipadTypeNames, flags & 0x0F));
  xmlOut.Format("    lat=\"%s\"\n    lon=\"%s\"\n", LatToString(sub.U32(HelipadRecord::kLat)),
                LonToString(sub.U32(HelipadRecord::kLon)));
  xmlOut.Format("    alt=\"%.2fM\"\n    heading=\"%.2f\"\n",
                Millimetres(sub.I32(HelipadRecord::kAltitude)), sub.F32(HelipadRecord::kHeading));
  xmlOut.Format("    length=\"%.2fM\"\n    width=\"%.2fM\"\n", sub.F32(HelipadRecord::kPadLength),
                sub.F32(HelipadRecord::kWidth));
  xmlOut.Format("    surface=\"%s\"\n", SurfaceName(sub.U8(HelipadRecord::kSurface)));
  if (flags & HelipadRecord::kClosed) xmlOut.WriteString("    closed=\"TRUE\"\n");
  if (flags & HelipadRecord::kTransparent) {
    xmlOut.WriteString("    transparent=\"TRUE\"/>\n\n");
  } else {
    xmlOut.WriteString("    transparent=\"FALSE\"/>\n\n");
  }
}

}  // namespace morvane
