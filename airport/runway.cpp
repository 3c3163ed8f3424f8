// Runways with their markings, lights, pads, VASIs, approach lights and ILS.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "airport/airport_section.h"
#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "decode/value_names.h"
#include "driver/damage.h"
#include "navaids/vor_section.h"

namespace morvane {

namespace {

struct RunwayRecord {
  static constexpr size_t kSurface = 6;           // u16
  static constexpr size_t kNumber = 8;            // u8
  static constexpr size_t kDesignator = 9;        // u8
  static constexpr size_t kPrimaryIls = 12;       // u32, whole-number identifier, 0: none
  static constexpr size_t kSecondaryIls = 16;     // u32, same form
  static constexpr size_t kLon = 20;              // u32, raw
  static constexpr size_t kLat = 24;              // u32, raw
  static constexpr size_t kAltitude = 28;         // i32, millimetres
  static constexpr size_t kRunwayLength = 32;     // float, metres
  static constexpr size_t kWidth = 36;            // float, metres
  static constexpr size_t kHeading = 40;          // float, degrees
  static constexpr size_t kPatternAltitude = 44;  // float, metres
  static constexpr size_t kMarkings = 48;         // u8
  static constexpr size_t kMoreMarkings = 49;     // u8, bits 0-4
  static constexpr size_t kLights = 50;           // u8
  static constexpr size_t kTrafficPattern = 51;   // u8, bits 0-5
  static constexpr size_t kLength = 52;           // sub-records follow
};

struct RunwayPadRecord {
  static constexpr size_t kSurface = 6;    // u16
  static constexpr size_t kPadLength = 8;  // float, metres
  static constexpr size_t kWidth = 12;     // float, metres
  static constexpr size_t kLength = 16;
};

struct VasiRecord {
  static constexpr size_t kType = 6;      // u16
  static constexpr size_t kBiasX = 8;     // float, metres
  static constexpr size_t kBiasZ = 12;    // float, metres
  static constexpr size_t kSpacing = 16;  // float, metres
  static constexpr size_t kPitch = 20;    // float, degrees
  static constexpr size_t kLength = 24;
};

struct ApproachLightsRecord {
  static constexpr size_t kFlags = 6;    // u8: bits 0-3 system, 5 end lights, 6 REIL, 7 touchdown
  static constexpr size_t kStrobes = 7;  // u8
  static constexpr size_t kLength = 8;
  static constexpr uint8_t kSystemMask = 0x0F;
  static constexpr uint8_t kEndLights = 0x20;
  static constexpr uint8_t kReil = 0x40;
  static constexpr uint8_t kTouchdown = 0x80;
};

// A line that depends on one bit of a byte of the runway record.
struct FlagLine {
  size_t at;
  uint8_t bit;
  std::string_view set;
  std::string_view clear;  // empty: nothing is written
};

constexpr FlagLine kTrafficPatternLines[] = {
    {RunwayRecord::kTrafficPattern, 0x01, "    primaryTakeoff=\"NO\"\n",
     "    primaryTakeoff=\"YES\"\n"},
    {RunwayRecord::kTrafficPattern, 0x02, "    primaryLanding=\"NO\"\n",
     "    primaryLanding=\"YES\"\n"},
    {RunwayRecord::kTrafficPattern, 0x04, "    primaryPattern=\"RIGHT\"\n",
     "    primaryPattern=\"LEFT\"\n"},
    {RunwayRecord::kTrafficPattern, 0x08, "    secondaryTakeoff=\"NO\"\n",
     "    secondaryTakeoff=\"YES\"\n"},
    {RunwayRecord::kTrafficPattern, 0x10, "    secondaryLanding=\"NO\"\n",
     "    secondaryLanding=\"YES\"\n"},
    {RunwayRecord::kTrafficPattern, 0x20, "    secondaryPattern=\"RIGHT\"\n",
     "    secondaryPattern=\"LEFT\"\n"},
};

constexpr FlagLine kMarkingLines[] = {
    {RunwayRecord::kMarkings, 0x01, "      edges=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x02, "      threshold=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x04, "      fixedDistance=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x08, "      touchdown=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x10, "      dashes=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x20, "      ident=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x40, "      precision=\"TRUE\"\n", ""},
    {RunwayRecord::kMarkings, 0x80, "      edgePavement=\"TRUE\"\n", ""},
    {RunwayRecord::kMoreMarkings, 0x01, "      singleEnd=\"TRUE\"\n", ""},
    {RunwayRecord::kMoreMarkings, 0x02, "      primaryClosed=\"TRUE\"\n", ""},
    {RunwayRecord::kMoreMarkings, 0x04, "      secondaryClosed=\"TRUE\"\n", ""},
    {RunwayRecord::kMoreMarkings, 0x08, "      primaryStol=\"TRUE\"\n", ""},
    {RunwayRecord::kMoreMarkings, 0x10, "      secondaryStol=\"TRUE\"\n", ""},
};

template <size_t N>
void WriteFlagLines(CXmlOutput& xmlOut, ByteView r, const FlagLine (&lines)[N]) {
  for (const FlagLine& line : lines) {
    std::string_view text = (r.U8(line.at) & line.bit) ? line.set : line.clear;
    if (!text.empty()) xmlOut.WriteString(text);
  }
}

// Edge and center light intensity, by a two-bit code; 0 writes no line.
constexpr std::string_view kLightIntensityNames[] = {"", "LOW", "MEDIUM", "HIGH"};
constexpr int kEdgeShift = 0;
constexpr int kCenterShift = 2;
constexpr uint8_t kIntensityMask = 0x03;
constexpr uint8_t kCenterRed = 0x10;

constexpr std::string_view VasiTypeNames[] = {"",       "VASI21", "VASI31", "VASI22", "VASI32",
                                              "VASI23", "VASI33", "PAPI2",  "PAPI2",  "TRICOLOR",
                                              "PVASI",  "TVASI",  "BALL",   "APAP"};

// Types without a keyword are written as their number.
std::string VasiTypeName(uint16_t code) {
  if (code > 0 && code < std::size(VasiTypeNames)) return std::string(VasiTypeNames[code]);
  return std::to_string(code);
}

constexpr std::string_view ApproachLightSystemNames[] = {
    "NONE", "ODALS",   "MALSF",    "MALSR", "SSALF", "SSALR", "ALSF1", "ALSF2",
    "RAIL", "CALVERT", "CALVERT2", "MALS",  "SALS",  "NONE",  "SSALS", ""};

void WriteRunwayPad(CXmlOutput& xmlOut, ByteView sub, std::string_view open) {
  using R = RunwayPadRecord;
  xmlOut.WriteString(open);
  xmlOut.Format("      length=\"%.2fM\"\n      width=\"%.2fM\"\n", sub.F32(R::kPadLength),
                sub.F32(R::kWidth));
  xmlOut.Format("      surface=\"%s\"/>\n", SurfaceName(sub.U16(R::kSurface)));
}

void WriteVasi(CXmlOutput& xmlOut, ByteView sub, std::string_view open) {
  using R = VasiRecord;
  xmlOut.WriteString(open);
  xmlOut.Format("      type=\"%s\"\n", VasiTypeName(sub.U16(R::kType)));
  xmlOut.Format("      biasX=\"%.2fM\"\n      biasZ=\"%.2fM\"\n", sub.F32(R::kBiasX),
                sub.F32(R::kBiasZ));
  xmlOut.Format("      spacing=\"%.2fM\"\n      pitch=\"%.2f\"/>\n", sub.F32(R::kSpacing),
                sub.F32(R::kPitch));
}

void WriteApproachLights(CXmlOutput& xmlOut, ByteView sub, std::string_view open) {
  using R = ApproachLightsRecord;
  uint8_t flags = sub.U8(R::kFlags);
  xmlOut.WriteString(open);
  xmlOut.Format("      system=\"%s\"\n", ApproachLightSystemNames[flags & R::kSystemMask]);
  xmlOut.Format("      strobes=\"%d\"\n", static_cast<int>(sub.U8(R::kStrobes)));
  xmlOut.WriteString((flags & R::kEndLights) ? "      endLights=\"TRUE\"\n"
                                             : "      endLights=\"FALSE\"\n");
  xmlOut.WriteString((flags & R::kReil) ? "      reil=\"TRUE\"\n" : "      reil=\"FALSE\"\n");
  xmlOut.WriteString((flags & R::kTouchdown) ? "      touchdown=\"TRUE\"/>\n"
                                             : "      touchdown=\"FALSE\"/>\n");
}

// How each kind of runway sub-record is written, and the least size its
// layout needs.
struct RunwaySubrecordWriter {
  void (*write)(CXmlOutput&, ByteView, std::string_view open);
  size_t length;
  std::string_view what;
};

constexpr RunwaySubrecordWriter kPadWriter{WriteRunwayPad, RunwayPadRecord::kLength,
                                           "runway pad sub-record"};
constexpr RunwaySubrecordWriter kVasiWriter{WriteVasi, VasiRecord::kLength, "VASI sub-record"};
constexpr RunwaySubrecordWriter kApproachLightsWriter{
    WriteApproachLights, ApproachLightsRecord::kLength, "approach lights sub-record"};

// The runway sub-records by id, with the opening line of their element.
struct RunwaySubrecordKind {
  uint16_t id;
  std::string_view open;
  const RunwaySubrecordWriter* writer;
};

constexpr RunwaySubrecordKind kRunwaySubrecords[] = {
    {0x05, "    <OffsetThreshold end=\"PRIMARY\"\n", &kPadWriter},
    {0x06, "    <OffsetThreshold end=\"SECONDARY\"\n", &kPadWriter},
    {0x07, "    <BlastPad end=\"PRIMARY\"\n", &kPadWriter},
    {0x08, "    <BlastPad end=\"SECONDARY\"\n", &kPadWriter},
    {0x09, "    <Overrun end=\"PRIMARY\"\n", &kPadWriter},
    {0x0A, "    <Overrun end=\"SECONDARY\"\n", &kPadWriter},
    {0x0B, "    <Vasi end=\"PRIMARY\" side=\"LEFT\"\n", &kVasiWriter},
    {0x0C, "    <Vasi end=\"PRIMARY\" side=\"RIGHT\"\n", &kVasiWriter},
    {0x0D, "    <Vasi end=\"SECONDARY\" side=\"LEFT\"\n", &kVasiWriter},
    {0x0E, "    <Vasi end=\"SECONDARY\" side=\"RIGHT\"\n", &kVasiWriter},
    {0x0F, "    <ApproachLights end=\"PRIMARY\"\n", &kApproachLightsWriter},
    {0x10, "    <ApproachLights end=\"SECONDARY\"\n", &kApproachLightsWriter},
};

const RunwaySubrecordKind* FindRunwaySubrecord(uint16_t id) {
  for (const RunwaySubrecordKind& kind : kRunwaySubrecords) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

}  // namespace

// Takes the ILS that one runway end names out of the list and writes it.
// The ILS must belong to the airport being written.
void CAirportSection::WriteRunwayIls(uint32_t field, int end) {
  if (m_run.ilsList.empty()) return;
  std::string ident = IdentToStringRaw(field);
  if (std::unique_ptr<CIlsListEntry> entry = TakeIls(ident)) {
    entry->WriteIls(m_run, end);
    return;
  }
  console.OutF("ILS %s of airport %s not found", ident, m_strAirportIdent);
}

void CAirportSection::WriteRunway(ByteView r) {
  using R = RunwayRecord;
  if (!HasLayout(r, R::kLength, "runway")) return;

  xmlOut.Format("  <Runway number=\"%s\" designator=\"%s\"\n", RunwayNumberName(r.U8(R::kNumber)),
                DesignatorName(r.U8(R::kDesignator)));
  xmlOut.Format("    lat=\"%s\"\n", LatToString(r.U32(R::kLat)));
  xmlOut.Format("    lon=\"%s\"\n", LonToString(r.U32(R::kLon)));
  xmlOut.Format("    alt=\"%.2fM\"\n",
                static_cast<double>(r.I32(R::kAltitude)) * kMetresPerMillimetre);
  xmlOut.Format("    length=\"%.2fM\"\n    width=\"%.2fM\"\n", r.F32(R::kRunwayLength),
                r.F32(R::kWidth));
  xmlOut.Format("    heading=\"%.2f\"\n    surface=\"%s\"\n", r.F32(R::kHeading),
                SurfaceName(r.U16(R::kSurface)));
  WriteFlagLines(xmlOut, r, kTrafficPatternLines);
  xmlOut.Format("    patternAltitude=\"%.1fF\">\n",
                static_cast<double>(r.F32(R::kPatternAltitude)) * kFeetPerMetre);

  if (r.U8(R::kMarkings) != 0 || r.U8(R::kMoreMarkings) != 0) {
    xmlOut.WriteString("    <Markings\n");
    WriteFlagLines(xmlOut, r, kMarkingLines);
    xmlOut.WriteString("      />\n");
  }

  uint8_t lights = r.U8(R::kLights);
  if (lights != 0) {
    xmlOut.WriteString("    <Lights\n");
    std::string_view edge = kLightIntensityNames[(lights >> kEdgeShift) & kIntensityMask];
    std::string_view center = kLightIntensityNames[(lights >> kCenterShift) & kIntensityMask];
    if (!edge.empty()) xmlOut.Format("      edge=\"%s\"\n", edge);
    if (!center.empty()) xmlOut.Format("      center=\"%s\"\n", center);
    xmlOut.WriteString((lights & kCenterRed) ? "      centerRed=\"TRUE\"/>\n"
                                             : "      centerRed=\"FALSE\"/>\n");
  }

  // An unknown or damaged sub-record ends the walk; the runway is still
  // given its ILS and closed. The id is tested as soon as the header is
  // there, before the size is trusted: a sub-record of an unknown kind gets
  // its own message whatever its size field holds.
  const RunwaySubrecordKind* kind = nullptr;
  auto check = [&](uint16_t id, ByteView) {
    kind = FindRunwaySubrecord(id);
    if (!kind) console.Out("Unexpected subrecord of runway");
    return HeaderCheck{kind != nullptr};
  };
  WalkCheckedRecords(console, r.From(R::kLength), "runway sub-record", "runway", check,
                     [&](uint16_t, ByteView sub) {
                       const RunwaySubrecordWriter& writer = *kind->writer;
                       if (sub.size() < writer.length) {
                         ReportBadSize(console, writer.what, sub.FileOffset(),
                                       static_cast<uint32_t>(sub.size()));
                         return false;
                       }
                       writer.write(xmlOut, sub, kind->open);
                       return true;
                     });

  if (uint32_t ils = r.U32(R::kPrimaryIls); ils != 0) WriteRunwayIls(ils, 1);
  if (uint32_t ils = r.U32(R::kSecondaryIls); ils != 0) WriteRunwayIls(ils, 0);
  xmlOut.WriteString("  </Runway>\n\n");
}

}  // namespace morvane
