// Approaches with their transitions and legs.
#include <string>

#include "bytes/damage.h"
#include "decode/ident.h"
#include "decode/value_names.h"
#include "driver/format.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"

namespace morvane {

namespace {

constexpr std::string_view ApproachTypeNames[12] = {
    "",    "GPS", "VOR",    "NDB",    "ILS",  "LOCALIZER",
    "SDF", "LDA", "VORDME", "NDBDME", "RNAV", "LOCALIZER_BACKCOURSE"};

// Writes one leg list sub-record inside its frame. A sub-record too short
// for the list's header is not written and ends the approach's walk (false);
// legs that run past the sub-record are reported and end only this list.
bool WriteFramedLegList(CXmlOutput& xmlOut, CConsole& console, ByteView list, std::string_view open,
                        std::string_view close, std::string_view what) {
  if (list.size() < LegListRecord::kLength) {
    ReportBadSize(console, what, list.FileOffset(), static_cast<uint32_t>(list.size()));
    return false;
  }
  xmlOut.WriteString(open);
  WriteLegList(xmlOut, console, list, 0, what, "sub-record");
  xmlOut.WriteString(close);
  return true;
}

}  // namespace

void WriteApproach(CXmlOutput& xmlOut, CConsole& console, ByteView sub) {
  uint8_t typeFlags = sub.U8(ApproachRecord::kTypeFlags);
  uint32_t fix = sub.U32(ApproachRecord::kFix);
  const char suffix = static_cast<char>(sub.U8(ApproachRecord::kSuffix));

  xmlOut.Format("  <Approach\ttype=\"%s\"\n", NameOr(ApproachTypeNames, typeFlags & 0x0F));
  if (typeFlags & 0x80) {
    xmlOut.WriteString("    gpsOverlay=\"TRUE\"\n");
  } else {
    xmlOut.WriteString("    gpsOverlay=\"FALSE\"\n");
  }
  xmlOut.Format("    runway=\"%s\"\n    designator=\"%s\"\n",
                RunwayNumberName(sub.U8(ApproachRecord::kRunwayNumber)),
                DesignatorName((typeFlags >> 4) & 0x07));
  if (suffix != ApproachRecord::kNoSuffix) {
    xmlOut.Format("    suffix=\"%s\"\n", Text{std::string_view(&suffix, 1)});
  }
  xmlOut.Format("    fixType=\"%s\"\n    fixIdent=\"%s\"\n",
                ApproachFixTypeName(fix & kFixTypeMask), IdentToString(fix));
  xmlOut.Format("    fixRegion=\"%s\"\n",
                RegionToString(sub.U32(ApproachRecord::kFixRegion) & kRegionMask));
  xmlOut.Format("    heading=\"%.2f\"\n", sub.F32(ApproachRecord::kHeading));
  xmlOut.Format("    altitude=\"%.2fF\"\n",
                static_cast<double>(sub.F32(ApproachRecord::kAltitude)) * kFeetPerMetre);
  xmlOut.Format("    missedAltitude=\"%.2fF\">\n",
                static_cast<double>(sub.F32(ApproachRecord::kMissedAltitude)) * kFeetPerMetre);

  // The transitions and leg lists in stored order. A damaged one ends the
  // walk; the Approach element is closed all the same.
  WalkRecords(console, sub.From(ApproachRecord::kLength), "approach sub-record", "approach",
              RecordHeader::kLength, [&](uint16_t id, ByteView record) {
                switch (id) {
                  case ApproachRecord::kTransitionId:
                    return WriteTransition(xmlOut, console, record);
                  case ApproachRecord::kApproachLegsId:
                    return WriteFramedLegList(xmlOut, console, record, "    <ApproachLegs>\n",
                                              "    </ApproachLegs>\n", "approach leg list");
                  case ApproachRecord::kMissedApproachLegsId:
                    return WriteFramedLegList(xmlOut, console, record, "    <MissedApproachLegs>\n",
                                              "    </MissedApproachLegs>\n",
                                              "missed-approach leg list");
                  default:
                    console.OutF("Error: unexpected ID in approach at %x", record.FileOffset());
                    return true;
                }
              });
  xmlOut.WriteString("  </Approach>\n\n");
}

}  // namespace morvane
