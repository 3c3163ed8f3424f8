// Transitions of an approach: the fix, for a DME transition its arc, and the
// transition's legs.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <string>

#include "bytes/damage.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/value_names.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"

namespace morvane {

namespace {

constexpr std::string_view TransitionTypeNames[3] = {"", "FULL", "DME"};

}  // namespace

bool WriteTransition(CXmlOutput& xmlOut, CConsole& console, ByteView transition) {
  uint8_t type = transition.Get(TransitionRecord::kType);
  bool dme = type == TransitionRecord::kDmeType;
  // The leg list follows the fixed part, or the arc block of a DME transition.
  size_t legListAt = dme ? DmeArcBlock::kEnd : TransitionRecord::kLength;
  if (!transition.Has(0, legListAt)) {
    ReportBadSize(console, "transition", transition.FileOffset(),
                  transition.Get(TransitionRecord::kSize));
    return false;
  }

  uint32_t fix = transition.Get(TransitionRecord::kFix);
  xmlOut.Row(FMT_COMPILE("    <Transition transitionType=\"{}\"\r\n"),
             NameOr(TransitionTypeNames, type));
  xmlOut.Row(FMT_COMPILE("      fixType=\"{}\"\r\n"), ApproachFixTypeName(fix & kFixTypeMask));
  xmlOut.Row(FMT_COMPILE("      fixRegion=\"{}\"\r\n      fixIdent=\"{}\"\r\n"),
             RegionAt(transition.Get(TransitionRecord::kFixRegion) & kRegionMask), IdentAt(fix));
  xmlOut.Row(
      FMT_COMPILE("      altitude=\"{}F\">\r\n"),
      Fixed<2>(static_cast<double>(transition.Get(TransitionRecord::kAltitude)) * kFeetPerMetre));
  if (dme) {
    xmlOut.Write("      <DmeArc\r\n");
    xmlOut.Row(FMT_COMPILE("        radial=\"{}\"\r\n"), transition.Get(DmeArcBlock::kRadial));
    xmlOut.Row(FMT_COMPILE("        distance=\"{}\"\r\n"),
               Fixed<1>(transition.Get(DmeArcBlock::kDistance)));
    xmlOut.Row(FMT_COMPILE("        dmeRegion=\"{}\"\r\n"),
               RegionAt(transition.Get(DmeArcBlock::kRegion) & kRegionMask));
    xmlOut.Row(FMT_COMPILE("        dmeIdent=\"{}\"/>\r\n"),
               IdentAt(transition.Get(DmeArcBlock::kIdent)));
  }
  // A leg list cut short by the transition's end is reported and ends only
  // this transition; its size is sound, so the approach goes on after it.
  xmlOut.Write("      <TransitionLegs>\r\n");
  WriteLegList(xmlOut, console, transition, legListAt, "transition leg list", "transition");
  xmlOut.Write("      </TransitionLegs>\r\n    </Transition>\r\n\r\n");
  return true;
}

}  // namespace morvane
