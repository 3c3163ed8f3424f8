// Approaches with their transitions and legs.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>

#include "bytes/damage.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/text.h"
#include "decode/value_names.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"

namespace morvane {

namespace {

// Indexed by the low four bits of the type byte. Those reach 15 while the table ends at 11, so the
// lookup goes through NameOr instead of a plain subscript. The position is the stored code: 4
// gives ILS, 10 gives RNAV.
constexpr std::string_view ApproachTypeNames[12] = {
    "",    "GPS", "VOR",    "NDB",    "ILS",  "LOCALIZER",
    "SDF", "LDA", "VORDME", "NDBDME", "RNAV", "LOCALIZER_BACKCOURSE"};

// Writes one leg list sub-record inside its frame. A sub-record too short
// for the list's header is not written and ends the approach's walk (false);
// legs that run past the sub-record are reported and end only this list.
bool WriteFramedLegList(CXmlOutput& xmlOut, CConsole& console, ByteView list, Literal open,
                        Literal close, std::string_view what) {
  if (list.size() < LegListRecord::kLength) {
    ReportBadSize(console, what, list.FileOffset(), static_cast<uint32_t>(list.size()));
    return false;
  }
  // Opened only once the size check has passed, so a false return leaves no unclosed element in
  // the output.
  xmlOut.Write(open);
  // The result is not looked at: WriteLegList has already reported legs that do not fit, the
  // closing tag must follow either way, and the walk goes on with the next sub-record.
  WriteLegList(xmlOut, console, list, 0, what, "sub-record");
  xmlOut.Write(close);
  return true;
}

}  // namespace

// Writes the fixed part as attributes of one start tag, then the sub-records as its children. All
// attributes must therefore be written before the walk begins.
void WriteApproach(CXmlOutput& xmlOut, CConsole& console, ByteView sub) {
  uint8_t typeFlags = sub.Get(ApproachRecord::kTypeFlags);
  uint32_t fix = sub.Get(ApproachRecord::kFix);
  const char suffix = static_cast<char>(sub.Get(ApproachRecord::kSuffix));

  // One byte holds three values. With 0xA4 the low four bits give type 4 (ILS), bits 4-6 give
  // designator 2, and bit 7 sets the GPS overlay.
  xmlOut.Row(FMT_COMPILE("  <Approach\ttype=\"{}\"\r\n"),
             NameOr(ApproachTypeNames, typeFlags & 0x0F));
  if (typeFlags & 0x80) {
    xmlOut.Write("    gpsOverlay=\"TRUE\"\r\n");
  } else {
    xmlOut.Write("    gpsOverlay=\"FALSE\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("    runway=\"{}\"\r\n    designator=\"{}\"\r\n"),
             RunwayNumberName(sub.Get(ApproachRecord::kRunwayNumber)),
             DesignatorName((typeFlags >> 4) & 0x07));
  // With no suffix stored the attribute is left out altogether, not written empty.
  if (suffix != ApproachRecord::kNoSuffix) {
    xmlOut.Row(FMT_COMPILE("    suffix=\"{}\"\r\n"), Text{std::string_view(&suffix, 1)});
  }
  xmlOut.Row(FMT_COMPILE("    fixType=\"{}\"\r\n    fixIdent=\"{}\"\r\n"),
             ApproachFixTypeName(fix & kFixTypeMask), IdentAt(fix));
  xmlOut.Row(FMT_COMPILE("    fixRegion=\"{}\"\r\n"),
             RegionAt(sub.Get(ApproachRecord::kFixRegion) & kRegionMask));
  xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n"), Fixed<2>(sub.Get(ApproachRecord::kHeading)));
  xmlOut.Row(FMT_COMPILE("    altitude=\"{}F\"\r\n"),
             Fixed<2>(static_cast<double>(sub.Get(ApproachRecord::kAltitude)) * kFeetPerMetre));
  // This row ends with the ">" that closes the start tag, so it has to stay the last attribute.
  xmlOut.Row(
      FMT_COMPILE("    missedAltitude=\"{}F\">\r\n"),
      Fixed<2>(static_cast<double>(sub.Get(ApproachRecord::kMissedAltitude)) * kFeetPerMetre));

  // The transitions and leg lists in stored order. A damaged one ends the
  // walk; the Approach element is closed all the same.
  WalkRecords(console, sub.From(ApproachRecord::kLength), "approach sub-record", "approach",
              RecordHeader::kLength, [&](uint16_t id, ByteView record) {
                switch (id) {
                  case ApproachRecord::kTransitionId:
                    return WriteTransition(xmlOut, console, record);
                  case ApproachRecord::kApproachLegsId:
                    return WriteFramedLegList(xmlOut, console, record, "    <ApproachLegs>\r\n",
                                              "    </ApproachLegs>\r\n", "approach leg list");
                  case ApproachRecord::kMissedApproachLegsId:
                    return WriteFramedLegList(
                        xmlOut, console, record, "    <MissedApproachLegs>\r\n",
                        "    </MissedApproachLegs>\r\n", "missed-approach leg list");
                  default:
                    // An unknown ID is reported and skipped; returning true lets the sub-records
                    // after it still be written.
                    console.Out(fmt::format(FMT_COMPILE("Error: unexpected ID in approach at {:x}"),
                                            record.FileOffset()));
                    return true;
                }
              });
  xmlOut.Write("  </Approach>\r\n\r\n");
}

}  // namespace morvane
