// Runways with their markings, lights, pads, VASIs, approach lights and ILS.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "airport/airport_records.h"
#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "container/list_takes.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "decode/value_names.h"
#include "navaids/vor_section.h"

namespace morvane {

namespace {

struct RunwayPadRecord : Layout<16> {
  static constexpr Field<uint16_t> kSurface{6};
  static constexpr Field<float> kPadLength{8};  // metres
  static constexpr Field<float> kWidth{12};     // metres
};

struct VasiRecord : Layout<24> {
  static constexpr Field<uint16_t> kType{6};
  static constexpr Field<float> kBiasX{8};     // metres
  static constexpr Field<float> kBiasZ{12};    // metres
  static constexpr Field<float> kSpacing{16};  // metres
  static constexpr Field<float> kPitch{20};    // degrees
};

struct ApproachLightsRecord : Layout<8> {
  static constexpr Field<uint8_t> kFlags{6};  // bits 0-3 system, 5 end lights, 6 REIL, 7 touchdown
  static constexpr Field<uint8_t> kStrobes{7};
  static constexpr uint8_t kSystemMask = 0x0F;
  static constexpr uint8_t kEndLights = 0x20;
  static constexpr uint8_t kReil = 0x40;
  static constexpr uint8_t kTouchdown = 0x80;
};

// A line that depends on one bit of a byte of the runway record.
struct FlagLine {
  Field<uint8_t> field;
  uint8_t bit;
  Literal set;
  Literal clear;  // empty: nothing is written
};

constexpr FlagLine kTrafficPatternLines[] = {
    {RunwayRecord::kTrafficPattern, 0x01, "    primaryTakeoff=\"NO\"\r\n",
     "    primaryTakeoff=\"YES\"\r\n"},
    {RunwayRecord::kTrafficPattern, 0x02, "    primaryLanding=\"NO\"\r\n",
     "    primaryLanding=\"YES\"\r\n"},
    {RunwayRecord::kTrafficPattern, 0x04, "    primaryPattern=\"RIGHT\"\r\n",
     "    primaryPattern=\"LEFT\"\r\n"},
    {RunwayRecord::kTrafficPattern, 0x08, "    secondaryTakeoff=\"NO\"\r\n",
     "    secondaryTakeoff=\"YES\"\r\n"},
    {RunwayRecord::kTrafficPattern, 0x10, "    secondaryLanding=\"NO\"\r\n",
     "    secondaryLanding=\"YES\"\r\n"},
    {RunwayRecord::kTrafficPattern, 0x20, "    secondaryPattern=\"RIGHT\"\r\n",
     "    secondaryPattern=\"LEFT\"\r\n"},
};

constexpr FlagLine kMarkingLines[] = {
    {RunwayRecord::kMarkings, 0x01, "      edges=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x02, "      threshold=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x04, "      fixedDistance=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x08, "      touchdown=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x10, "      dashes=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x20, "      ident=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x40, "      precision=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMarkings, 0x80, "      edgePavement=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMoreMarkings, 0x01, "      singleEnd=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMoreMarkings, 0x02, "      primaryClosed=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMoreMarkings, 0x04, "      secondaryClosed=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMoreMarkings, 0x08, "      primaryStol=\"TRUE\"\r\n", ""},
    {RunwayRecord::kMoreMarkings, 0x10, "      secondaryStol=\"TRUE\"\r\n", ""},
};

template <size_t N>
void WriteFlagLines(CXmlOutput& xmlOut, ByteView r, const FlagLine (&lines)[N]) {
  for (const FlagLine& line : lines) {
    Literal text = (r.Get(line.field) & line.bit) ? line.set : line.clear;
    if (!text.view().empty()) xmlOut.Write(text);
  }
}

// Edge and center light intensity, by a two-bit code; 0 writes no line.
constexpr std::string_view kLightIntensityNames[] = {"", "LOW", "MEDIUM", "HIGH"};
constexpr int kEdgeShift = 0;
constexpr int kCenterShift = 2;
constexpr uint8_t kIntensityMask = 0x03;
constexpr uint8_t kCenterRed = 0x10;

// Type 0 has no keyword and is written as its number, like the types past
// the end of the table.
constexpr std::string_view kVasiTypeNames[] = {"0",      "VASI21", "VASI31", "VASI22", "VASI32",
                                               "VASI23", "VASI33", "PAPI2",  "PAPI2",  "TRICOLOR",
                                               "PVASI",  "TVASI",  "BALL",   "APAP"};

constexpr std::string_view ApproachLightSystemNames[] = {
    "NONE", "ODALS",   "MALSF",    "MALSR", "SSALF", "SSALR", "ALSF1", "ALSF2",
    "RAIL", "CALVERT", "CALVERT2", "MALS",  "SALS",  "NONE",  "SSALS", ""};

// The opening line of each runway sub-record's element, by id from
// kFirstRunwaySubrecordId on.
constexpr uint16_t kFirstRunwaySubrecordId = 0x05;
constexpr Literal kRunwaySubrecordOpenLines[] = {
    "    <OffsetThreshold end=\"PRIMARY\"\r\n",
    "    <OffsetThreshold end=\"SECONDARY\"\r\n",
    "    <BlastPad end=\"PRIMARY\"\r\n",
    "    <BlastPad end=\"SECONDARY\"\r\n",
    "    <Overrun end=\"PRIMARY\"\r\n",
    "    <Overrun end=\"SECONDARY\"\r\n",
    "    <Vasi end=\"PRIMARY\" side=\"LEFT\"\r\n",
    "    <Vasi end=\"PRIMARY\" side=\"RIGHT\"\r\n",
    "    <Vasi end=\"SECONDARY\" side=\"LEFT\"\r\n",
    "    <Vasi end=\"SECONDARY\" side=\"RIGHT\"\r\n",
    "    <ApproachLights end=\"PRIMARY\"\r\n",
    "    <ApproachLights end=\"SECONDARY\"\r\n",
};

// The opening line of a sub-record whose id has a row in kRunwaySubrecords.
Literal OpenLine(ByteView sub) {
  return kRunwaySubrecordOpenLines[sub.Get(RecordHeader::kId) - kFirstRunwaySubrecordId];
}

void WriteRunwayPad(CXmlOutput& xmlOut, ByteView sub) {
  using R = RunwayPadRecord;
  xmlOut.Write(OpenLine(sub));
  xmlOut.Row(FMT_COMPILE("      length=\"{}M\"\r\n      width=\"{}M\"\r\n"),
             Fixed<2>(sub.Get(R::kPadLength)), Fixed<2>(sub.Get(R::kWidth)));
  xmlOut.Row(FMT_COMPILE("      surface=\"{}\"/>\r\n"), SurfaceName(sub.Get(R::kSurface)));
}

void WriteVasi(CXmlOutput& xmlOut, ByteView sub) {
  using R = VasiRecord;
  xmlOut.Write(OpenLine(sub));
  xmlOut.Row(FMT_COMPILE("      type=\"{}\"\r\n"), NameOr(kVasiTypeNames, sub.Get(R::kType)));
  xmlOut.Row(FMT_COMPILE("      biasX=\"{}M\"\r\n      biasZ=\"{}M\"\r\n"),
             Fixed<2>(sub.Get(R::kBiasX)), Fixed<2>(sub.Get(R::kBiasZ)));
  xmlOut.Row(FMT_COMPILE("      spacing=\"{}M\"\r\n      pitch=\"{}\"/>\r\n"),
             Fixed<2>(sub.Get(R::kSpacing)), Fixed<2>(sub.Get(R::kPitch)));
}

void WriteApproachLights(CXmlOutput& xmlOut, ByteView sub) {
  using R = ApproachLightsRecord;
  uint8_t flags = sub.Get(R::kFlags);
  xmlOut.Write(OpenLine(sub));
  xmlOut.Row(FMT_COMPILE("      system=\"{}\"\r\n"),
             ApproachLightSystemNames[flags & R::kSystemMask]);
  xmlOut.Row(FMT_COMPILE("      strobes=\"{}\"\r\n"), static_cast<int>(sub.Get(R::kStrobes)));
  xmlOut.Row(FMT_COMPILE("      endLights=\"{}\"\r\n"), TrueFalse(flags & R::kEndLights));
  xmlOut.Row(FMT_COMPILE("      reil=\"{}\"\r\n"), TrueFalse(flags & R::kReil));
  xmlOut.Row(FMT_COMPILE("      touchdown=\"{}\"/>\r\n"), TrueFalse(flags & R::kTouchdown));
}

// The runway sub-records by id, with the least size of each layout.
using RunwaySubrecordKind = SubrecordKind<void (*)(CXmlOutput&, ByteView)>;
constexpr RunwaySubrecordKind kRunwaySubrecords[] = {
    {0x05, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x06, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x07, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x08, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x09, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x0A, RunwayPadRecord::kLength, "runway pad sub-record", WriteRunwayPad},
    {0x0B, VasiRecord::kLength, "VASI sub-record", WriteVasi},
    {0x0C, VasiRecord::kLength, "VASI sub-record", WriteVasi},
    {0x0D, VasiRecord::kLength, "VASI sub-record", WriteVasi},
    {0x0E, VasiRecord::kLength, "VASI sub-record", WriteVasi},
    {0x0F, ApproachLightsRecord::kLength, "approach lights sub-record", WriteApproachLights},
    {0x10, ApproachLightsRecord::kLength, "approach lights sub-record", WriteApproachLights},
};

// Takes the ILS that one runway end names out of the list and, when
// `write`, writes it. The ILS must belong to the airport being written.
void WriteRunwayIls(CRunContext& run, const std::string& airportIdent, uint32_t field, int end,
                    bool write) {
  if (IlsListEmpty(run)) return;
  std::string ident = IdentToStringRaw(field);
  const CIlsListEntry* ils = TakeIls(run, airportIdent, ident);
  if (!write) return;
  if (ils) {
    WriteIls(run, *ils, end);
    return;
  }
  run.console.Out(fmt::format(FMT_COMPILE("ILS {} of airport {} not found"), ident, airportIdent));
}

}  // namespace

void CAirportSection::WriteRunway(ByteView r) {
  using R = RunwayRecord;
  if (m_bTakesOnly) return WriteRunwayIlsStations(r);

  xmlOut.Row(FMT_COMPILE("  <Runway number=\"{}\" designator=\"{}\"\r\n"),
             RunwayNumberName(r.Get(R::kNumber)), DesignatorName(r.Get(R::kDesignator)));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(r.Get(R::kLat)));
  xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"), LonAt(r.Get(R::kLon)));
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n"),
             Fixed<2>(static_cast<double>(r.Get(R::kAltitude)) * kMetresPerMillimetre));
  xmlOut.Row(FMT_COMPILE("    length=\"{}M\"\r\n    width=\"{}M\"\r\n"),
             Fixed<2>(r.Get(R::kRunwayLength)), Fixed<2>(r.Get(R::kWidth)));
  xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n    surface=\"{}\"\r\n"),
             Fixed<2>(r.Get(R::kHeading)), SurfaceName(r.Get(R::kSurface)));
  WriteFlagLines(xmlOut, r, kTrafficPatternLines);
  xmlOut.Row(FMT_COMPILE("    patternAltitude=\"{}F\">\r\n"),
             Fixed<1>(static_cast<double>(r.Get(R::kPatternAltitude)) * kFeetPerMetre));

  if (r.Get(R::kMarkings) != 0 || r.Get(R::kMoreMarkings) != 0) {
    xmlOut.Write("    <Markings\r\n");
    WriteFlagLines(xmlOut, r, kMarkingLines);
    xmlOut.Write("      />\r\n");
  }

  uint8_t lights = r.Get(R::kLights);
  if (lights != 0) {
    xmlOut.Write("    <Lights\r\n");
    std::string_view edge = kLightIntensityNames[(lights >> kEdgeShift) & kIntensityMask];
    std::string_view center = kLightIntensityNames[(lights >> kCenterShift) & kIntensityMask];
    if (!edge.empty()) xmlOut.Row(FMT_COMPILE("      edge=\"{}\"\r\n"), edge);
    if (!center.empty()) xmlOut.Row(FMT_COMPILE("      center=\"{}\"\r\n"), center);
    xmlOut.Row(FMT_COMPILE("      centerRed=\"{}\"/>\r\n"), TrueFalse(lights & kCenterRed));
  }

  // An unknown or damaged sub-record ends the walk; the runway is still
  // given its ILS and closed. The id is tested as soon as the header is
  // there, before the size is trusted: a sub-record of an unknown kind gets
  // its own message whatever its size field holds.
  WalkSubrecords(console, r.From(R::kLength), "runway sub-record", "runway", kRunwaySubrecords,
                 xmlOut, [&](uint16_t) {
                   console.Out("Unexpected subrecord of runway");
                   return false;
                 });

  WriteRunwayIlsStations(r);
  xmlOut.Write("  </Runway>\r\n\r\n");
}

void CAirportSection::WriteRunwayIlsStations(ByteView r) {
  using R = RunwayRecord;
  const bool write = !m_bTakesOnly;
  if (uint32_t ils = r.Get(R::kPrimaryIls); ils != 0)
    WriteRunwayIls(m_run, m_strAirportIdent, ils, 1, write);
  if (uint32_t ils = r.Get(R::kSecondaryIls); ils != 0)
    WriteRunwayIls(m_run, m_strAirportIdent, ils, 0, write);
}

}  // namespace morvane
