// Start positions, frequencies and helipads.
#include <string>

#include "airport/airport_section.h"
#include "decode/coords.h"
#include "decode/units.h"
#include "decode/value_names.h"

namespace morvane {

namespace {

struct StartRecord {
  static constexpr size_t kRunwayNumber = 6;       // u8, RunwayNumberName
  static constexpr size_t kTypeAndDesignator = 7;  // u8: bits 0-3 designator, 4-7 start type
  static constexpr size_t kLon = 8;                // u32 raw
  static constexpr size_t kLat = 12;               // u32 raw
  static constexpr size_t kAltitude = 16;          // i32 millimetres
  static constexpr size_t kHeading = 20;           // float degrees
  static constexpr size_t kLength = 24;
};

struct ComRecord {
  static constexpr size_t kType = 6;       // u16, ComTypeName
  static constexpr size_t kFrequency = 8;  // u32 hertz
  static constexpr size_t kName = 12;      // text to a zero byte or the record's end
  static constexpr size_t kLength = 12;
};

struct HelipadRecord {
  static constexpr size_t kSurface = 6;     // u8, SurfaceName
  static constexpr size_t kFlags = 7;       // u8: bits 0-3 type, bit 4 transparent, bit 5 closed
  static constexpr size_t kLon = 12;        // u32 raw
  static constexpr size_t kLat = 16;        // u32 raw
  static constexpr size_t kAltitude = 20;   // i32 millimetres
  static constexpr size_t kPadLength = 24;  // float metres
  static constexpr size_t kWidth = 28;      // float metres
  static constexpr size_t kHeading = 32;    // float degrees
  static constexpr size_t kLength = 36;

  static constexpr uint8_t kTransparent = 0x10;
  static constexpr uint8_t kClosed = 0x20;
};

constexpr std::string_view kStartTypeNames[] = {"", "RUNWAY", "WATER", "HELIPAD"};
constexpr std::string_view kComTypeNames[] = {
    "",          "ATIS",     "MULTICOM",  "UNICOM", "CTAF", "GROUND", "TOWER",
    "CLEARANCE", "APPROACH", "DEPARTURE", "CENTER", "FSS",  "ASOS"};
constexpr std::string_view kHelipadTypeNames[] = {"NONE", "H", "SQUARE", "CIRCLE", "MEDICAL"};

template <size_t N>
std::string NameOrNumber(const std::string_view (&names)[N], uint32_t code) {
  if (code < N) return std::string(names[code]);
  return std::to_string(code);
}

double Millimetres(int32_t mm) { return static_cast<double>(mm) * kMetresPerMillimetre; }

}  // namespace

std::string StartTypeName(uint32_t code) { return NameOrNumber(kStartTypeNames, code); }
std::string ComTypeName(uint32_t code) { return NameOrNumber(kComTypeNames, code); }

void CAirportSection::WriteStart(ByteView sub) {
  if (!HasLayout(sub, StartRecord::kLength, "start record")) return;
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
  if (!HasLayout(sub, ComRecord::kLength, "frequency record")) return;
  xmlOut.Format("  <Com type=\"%s\"\n", ComTypeName(sub.U16(ComRecord::kType)));
  xmlOut.Format("    frequency=\"%.3f\"\n",
                static_cast<double>(sub.U32(ComRecord::kFrequency)) * kMegahertzPerHertz);
  xmlOut.Format("    name=\"%s\"/>\n\n", Text{sub.CString(ComRecord::kName)});
}

void CAirportSection::WriteHelipad(ByteView sub) {
  if (!HasLayout(sub, HelipadRecord::kLength, "helipad record")) return;
  uint8_t flags = sub.U8(HelipadRecord::kFlags);
  xmlOut.Format("  <Helipad type=\"%s\"\n", NameOrNumber(kHelipadTypeNames, flags & 0x0F));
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
