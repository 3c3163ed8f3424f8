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
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "decode/value_names.h"
#include "driver/list_takes.h"
#include "navaids/vor_section.h"

namespace morvane {

namespace {

// Writes a runway record as a Runway element. WriteRunway turns the fixed part into attributes and
// the Markings and Lights elements, then walks the sub-records behind it, where kRunwaySubrecords
// picks a writer by id and OpenLine picks the element's opening text by the same id. Last come the
// ILS stations that the two ends name, each taken out of the run's list as it is written. Bits
// that just choose between fixed lines are kept in FlagLine tables and written by one loop.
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

// The flags byte packs a four-bit system code below three single-bit switches; bit 4 is not read.
// 0xA3 is system 3 (MALSR) with end lights and touchdown set and REIL clear.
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
  // Byte offset in the runway record, kept per row because the markings are spread over two bytes.
  size_t at;
  uint8_t bit;
  Literal set;
  Literal clear;  // empty: nothing is written
};

// A set bit means NO or RIGHT here, and each row has a text for both states, so all six attributes
// are written. 0x05 gives primaryTakeoff NO and primaryPattern RIGHT, with YES and LEFT for the
// rest.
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

// A clear bit writes nothing, so the element names just the markings present. The rows of the
// second byte carry on after those of the first: 0x21 and 0x01 give edges, ident and singleEnd, in
// that order.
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

// The array is taken by reference so that N comes from the table itself and rows can be added
// without a count to keep in step. Lines come out in table order.
template <size_t N>
void WriteFlagLines(CXmlOutput& xmlOut, ByteView r, const FlagLine (&lines)[N]) {
  for (const FlagLine& line : lines) {
    Literal text = (r.U8(line.at) & line.bit) ? line.set : line.clear;
    if (!text.view().empty()) xmlOut.Write(text);
  }
}

// Edge and center light intensity, by a two-bit code; 0 writes no line.
constexpr std::string_view kLightIntensityNames[] = {"", "LOW", "MEDIUM", "HIGH"};
// The lights byte holds the edge code in bits 0-1, the center code in bits 2-3 and the red center
// flag in bit 4.
constexpr int kEdgeShift = 0;
constexpr int kCenterShift = 2;
constexpr uint8_t kIntensityMask = 0x03;
constexpr uint8_t kCenterRed = 0x10;

// Type 0 has no keyword and is written as its number, like the types past
// the end of the table.
constexpr std::string_view kVasiTypeNames[] = {"0",      "VASI21", "VASI31", "VASI22", "VASI32",
                                               "VASI23", "VASI33", "PAPI2",  "PAPI2",  "TRICOLOR",
                                               "PVASI",  "TVASI",  "BALL",   "APAP"};

// Sixteen entries, one for each value the four-bit mask can leave, so the lookup needs no range
// check.
constexpr std::string_view ApproachLightSystemNames[] = {
    "NONE", "ODALS",   "MALSF",    "MALSR", "SSALF", "SSALR", "ALSF1", "ALSF2",
    "RAIL", "CALVERT", "CALVERT2", "MALS",  "SALS",  "NONE",  "SSALS", ""};

// The opening line of each runway sub-record's element, by id from
// kFirstRunwaySubrecordId on.
constexpr uint16_t kFirstRunwaySubrecordId = 0x05;
// Rows follow the ids 0x05 to 0x10 without a gap, since the id is turned into an index by
// subtraction; a new row must stand at its id's place.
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
  // Id 0x0B gives index 6, the primary left VASI. The index is not checked here, so the id must
  // lie between 0x05 and 0x10, as it does for the writers that kRunwaySubrecords dispatches.
  return kRunwaySubrecordOpenLines[sub.U16(RecordHeader::kId) - kFirstRunwaySubrecordId];
}

// Serves offset thresholds, blast pads and overruns, which share one layout; the id alone tells
// them apart, through OpenLine.
void WriteRunwayPad(CXmlOutput& xmlOut, ByteView sub) {
  using R = RunwayPadRecord;
  xmlOut.Write(OpenLine(sub));
  xmlOut.Row(FMT_COMPILE("      length=\"{}M\"\r\n      width=\"{}M\"\r\n"),
             Fixed<2>(sub.F32(R::kPadLength)), Fixed<2>(sub.F32(R::kWidth)));
  xmlOut.Row(FMT_COMPILE("      surface=\"{}\"/>\r\n"), SurfaceName(sub.U16(R::kSurface)));
}

void WriteVasi(CXmlOutput& xmlOut, ByteView sub) {
  using R = VasiRecord;
  xmlOut.Write(OpenLine(sub));
  // The stored type is 16 bits wide and can exceed the table, so the lookup goes through NameOr
  // instead of a plain index.
  xmlOut.Row(FMT_COMPILE("      type=\"{}\"\r\n"), NameOr(kVasiTypeNames, sub.U16(R::kType)));
  xmlOut.Row(FMT_COMPILE("      biasX=\"{}M\"\r\n      biasZ=\"{}M\"\r\n"),
             Fixed<2>(sub.F32(R::kBiasX)), Fixed<2>(sub.F32(R::kBiasZ)));
  xmlOut.Row(FMT_COMPILE("      spacing=\"{}M\"\r\n      pitch=\"{}\"/>\r\n"),
             Fixed<2>(sub.F32(R::kSpacing)), Fixed<2>(sub.F32(R::kPitch)));
}

void WriteApproachLights(CXmlOutput& xmlOut, ByteView sub) {
  using R = ApproachLightsRecord;
  uint8_t flags = sub.U8(R::kFlags);
  xmlOut.Write(OpenLine(sub));
  xmlOut.Row(FMT_COMPILE("      system=\"{}\"\r\n"),
             ApproachLightSystemNames[flags & R::kSystemMask]);
  xmlOut.Row(FMT_COMPILE("      strobes=\"{}\"\r\n"), static_cast<int>(sub.U8(R::kStrobes)));
  xmlOut.Row(FMT_COMPILE("      endLights=\"{}\"\r\n"), TrueFalse(flags & R::kEndLights));
  xmlOut.Row(FMT_COMPILE("      reil=\"{}\"\r\n"), TrueFalse(flags & R::kReil));
  xmlOut.Row(FMT_COMPILE("      touchdown=\"{}\"/>\r\n"), TrueFalse(flags & R::kTouchdown));
}

// The runway sub-records by id, with the least size of each layout.
using RunwaySubrecordKind = SubrecordKind<void (*)(CXmlOutput&, ByteView)>;
// The least sizes let the writers read their fixed offsets without further checks. An id added
// here needs its opening line in kRunwaySubrecordOpenLines too.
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

// Takes the ILS that one runway end names out of the list and writes it.
// The ILS must belong to the airport being written.
void WriteRunwayIls(CRunContext& run, const std::string& airportIdent, uint32_t field, int end) {
  // With an empty list the message below is left out as well. This also covers a list that earlier
  // takes have used up.
  if (IlsListEmpty(run)) return;
  // The runway stores the identifier as a whole number, hence the raw form; the airport header's
  // identifier field goes through IdentToString instead.
  std::string ident = IdentToStringRaw(field);
  const CIlsListEntry* ils = TakeIls(run, airportIdent, ident);
  if (ils) {
    WriteIls(run, *ils, end);
    return;
  }
  // Reached when the list still has entries but gave none for this airport and identifier.
  run.console.Out(fmt::format(FMT_COMPILE("ILS {} of airport {} not found"), ident, airportIdent));
}

}  // namespace

void CAirportSection::TakeRunwayIls(ByteView r) {
  using R = RunwayRecord;
  // As WriteRunwayIls takes them, primary end first.
  for (uint32_t field : {r.U32(R::kPrimaryIls), r.U32(R::kSecondaryIls)}) {
    // Emptiness is tested again for each end because the first take may have removed the last
    // entry. A zero field names no ILS.
    if (field != 0 && !IlsListEmpty(m_run)) {
      TakeIls(m_run, m_strAirportIdent, IdentToStringRaw(field));
    }
  }
}

// Attributes come first, up to the patternAltitude row that ends the opening tag. Markings,
// Lights, sub-records and ILS stations are children and must stay between that row and the closing
// line.
void CAirportSection::WriteRunway(ByteView r) {
  using R = RunwayRecord;

  xmlOut.Row(FMT_COMPILE("  <Runway number=\"{}\" designator=\"{}\"\r\n"),
             RunwayNumberName(r.U8(R::kNumber)), DesignatorName(r.U8(R::kDesignator)));
  xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(r.U32(R::kLat)));
  xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"), LonAt(r.U32(R::kLon)));
  // A stored altitude of 125500 millimetres is written as 125.50M.
  xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"\r\n"),
             Fixed<2>(static_cast<double>(r.I32(R::kAltitude)) * kMetresPerMillimetre));
  xmlOut.Row(FMT_COMPILE("    length=\"{}M\"\r\n    width=\"{}M\"\r\n"),
             Fixed<2>(r.F32(R::kRunwayLength)), Fixed<2>(r.F32(R::kWidth)));
  xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n    surface=\"{}\"\r\n"),
             Fixed<2>(r.F32(R::kHeading)), SurfaceName(r.U16(R::kSurface)));
  WriteFlagLines(xmlOut, r, kTrafficPatternLines);
  // Stored in metres but written in feet: 304.8 gives 1000.0F.
  xmlOut.Row(FMT_COMPILE("    patternAltitude=\"{}F\">\r\n"),
             Fixed<1>(static_cast<double>(r.F32(R::kPatternAltitude)) * kFeetPerMetre));

  // Both bytes are tested so that a runway without markings gets no element. Bits 5-7 of the
  // second byte have no row: set alone, they give an element without attributes.
  if (r.U8(R::kMarkings) != 0 || r.U8(R::kMoreMarkings) != 0) {
    xmlOut.Write("    <Markings\r\n");
    WriteFlagLines(xmlOut, r, kMarkingLines);
    xmlOut.Write("      />\r\n");
  }

  uint8_t lights = r.U8(R::kLights);
  if (lights != 0) {
    xmlOut.Write("    <Lights\r\n");
    // Lights 0x1E gives edge 2 (MEDIUM), center 3 (HIGH) and centerRed TRUE.
    std::string_view edge = kLightIntensityNames[(lights >> kEdgeShift) & kIntensityMask];
    std::string_view center = kLightIntensityNames[(lights >> kCenterShift) & kIntensityMask];
    if (!edge.empty()) xmlOut.Row(FMT_COMPILE("      edge=\"{}\"\r\n"), edge);
    if (!center.empty()) xmlOut.Row(FMT_COMPILE("      center=\"{}\"\r\n"), center);
    // Written whenever the element is opened, since it carries the end of the tag that the two
    // optional lines leave open.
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

  // The last argument tells WriteIls which end it is: 1 for primary, 0 for secondary. Both calls
  // stand before the closing line so that the stations nest inside the runway.
  if (uint32_t ils = r.U32(R::kPrimaryIls); ils != 0)
    WriteRunwayIls(m_run, m_strAirportIdent, ils, 1);
  if (uint32_t ils = r.U32(R::kSecondaryIls); ils != 0)
    WriteRunwayIls(m_run, m_strAirportIdent, ils, 0);
  xmlOut.Write("  </Runway>\r\n\r\n");
}

}  // namespace morvane
