// Transitions of an approach: the fix, for a DME transition its arc, and the
// transition's legs.
#include <string>

#include "bytes/damage.h"
#include "decode/ident.h"
#include "decode/value_names.h"
#include "driver/format.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"

namespace morvane {

namespace {

constexpr std::string_view TransitionTypeNames[3] = {"", "FULL", "DME"};

}  // namespace

bool WriteTransition(CXmlOutput& xmlOut, CConsole& console, ByteView transition) {
  uint8_t type = transition.U8(TransitionRecord::kType);
  bool dme = type == TransitionRecord::kDmeType;
  // The leg list follows the fixed part, or the arc block of a DME transition.
  size_t legListAt = dme ? DmeArcBlock::kEnd : TransitionRecord::kLength;
  if (!transition.Has(0, legListAt)) {
    ReportBadSize(console, "transition", transition.FileOffset(),
                  transition.U32(TransitionRecord::kSize));
    return false;
  }

  uint32_t fix = transition.U32(TransitionRecord::kFix);
  xmlOut.Format("    <Transition transitionType=\"%s\"\n", NameOr(TransitionTypeNames, type));
  xmlOut.Format("      fixType=\"%s\"\n", ApproachFixTypeName(fix & kFixTypeMask));
  xmlOut.Format("      fixRegion=\"%s\"\n      fixIdent=\"%s\"\n",
                RegionToString(transition.U32(TransitionRecord::kFixRegion) & kRegionMask),
                IdentToString(fix));
  xmlOut.Format("      altitude=\"%.2fF\">\n",
                static_cast<double>(transition.F32(TransitionRecord::kAltitude)) * kFeetPerMetre);
  if (dme) {
    xmlOut.WriteString("      <DmeArc\n");
    xmlOut.Format("        radial=\"%d\"\n", transition.I32(DmeArcBlock::kRadial));
    xmlOut.Format("        distance=\"%.1f\"\n", transition.F32(DmeArcBlock::kDistance));
    xmlOut.Format("        dmeRegion=\"%s\"\n",
                  RegionToString(transition.U32(DmeArcBlock::kRegion) & kRegionMask));
    xmlOut.Format("        dmeIdent=\"%s\"/>\n",
                  IdentToString(transition.U32(DmeArcBlock::kIdent)));
  }
  // A leg list cut short by the transition's end is reported and ends only
  // this transition; its size is sound, so the approach goes on after it.
  xmlOut.WriteString("      <TransitionLegs>\n");
  WriteLegList(xmlOut, console, transition, legListAt, "transition leg list", "transition");
  xmlOut.WriteString("      </TransitionLegs>\n    </Transition>\n\n");
  return true;
}

}  // namespace morvane
