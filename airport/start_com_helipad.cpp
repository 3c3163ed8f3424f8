// Start positions, frequencies and helipads.
#include <fmt/compile.h>

#include <string>

#include "airport/airport_section.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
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
  if (!HasLayout(sub, ComRecord::kLength, "frequency record")) return;
  xmlOut.Row(FMT_COMPILE("  <Com type=\"{}\"\r\n"), ComTypeName(sub.U16(ComRecord::kType)));
  xmlOut.Row(FMT_COMPILE("    frequency=\"{}\"\r\n"),
             Fixed<3>(static_cast<double>(sub.U32(ComRecord::kFrequency)) * kMegahertzPerHertz));
  xmlOut.Row(FMT_COMPILE("    name=\"{}\"/>\r\n\r\n"), Text{sub.CString(ComRecord::kName)});
}

void CAirportSection::WriteHelipad(ByteView sub) {
  if (!HasLayout(sub, HelipadRecord::kLength, "helipad record")) return;
  uint8_t flags = sub.U8(HelipadRecord::kFlags);
  xmlOut.Row(FMT_COMPILE("  <Helipad type=\"{}\"\r\n"),
             NameOrNumber(kHelipadTypeNames, flags & 0x0F));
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
