// Leg lists: approach, missed-approach and transition legs share one 44-byte
// leg layout. Which attributes a leg carries depends on its type; the table
// below names, per leg type, the attribute groups written in order.
#include <fmt/compile.h>

#include <string>

#include "bytes/damage.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"

namespace morvane {

namespace {

// Codes 1 to 23 are the ARINC 424 path terminators in alphabetical order.
constexpr std::string_view LegTypeNames[24] = {"",   "AF", "CA", "CD", "CF", "CI", "CR", "DF",
                                               "FA", "FC", "FD", "FM", "HA", "HF", "HM", "IF",
                                               "PI", "RF", "TF", "VA", "VD", "VI", "VM", "VR"};

// Shorter than the table for legs below: code 9, a runway, has a name there but none for an
// approach's own fix.
constexpr std::string_view ApproachFixTypeNames[7] = {
    "", "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT"};

constexpr std::string_view LegFixTypeNames[10] = {
    "", "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT", "", "", "RUNWAY"};

// Codes 1 to 6 name a recommended navaid; any other code means there is none.
constexpr std::string_view RecommendedTypeNames[7] = {
    "", "", "VOR", "NDB", "TERMINAL_NDB", "WAYPOINT", "TERMINAL_WAYPOINT"};

// The blank at index 0 only fills the place of "none", so that the stored descriptor is the index
// itself: 1 gives "A", 2 "+", 3 "-" and 4 "B".
constexpr std::string_view kAltitudeDescriptors = " A+-B";

// The attribute groups of a Leg element, in the order of the writers below.
enum class LegGroup : uint8_t {
  // The value of each enumerator is its index in kGroupWriters, so the two must be changed
  // together. kAltitudes has to stay last, because the static_assert takes the number of groups
  // from it.
  kFix,
  kFlyOverIfSet,  // flyOver="TRUE" only when the flag is set
  kFlyOver,       // flyOver="TRUE" or "FALSE"
  kTurn,
  kRecommended,
  kTheta,
  kThetaIfSet,  // theta only when it is not zero
  kRho,
  kCourse,
  kTimeDistance,
  kAltitudes,
};

// A float that compares unequal to zero; 0.0, -0.0 and NaN do not count.
bool IsSet(float v) { return v < 0.0f || v > 0.0f; }

// The type code has five bits and can reach 31, but names exist only up to 9. A code beyond them
// gives an empty fixType, and the region and identifier are still written.
void WriteLegFix(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  uint32_t fix = leg.Get(LegRecord::kFix);
  uint32_t code = fix & kFixTypeMask;
  xmlOut.Row(FMT_COMPILE("        fixType=\"{}\"\r\n"), code < 10 ? LegFixTypeNames[code] : "");
  xmlOut.Row(FMT_COMPILE("        fixRegion=\"{}\"\r\n"),
             RegionAt(leg.Get(LegRecord::kFixRegion) & kRegionMask));
  xmlOut.Row(FMT_COMPILE("        fixIdent=\"{}\"\r\n"), IdentText{fix >> 5});
}

// Leaves the attribute out when the flag is clear, where WriteFlyOver would write FALSE; the leg
// type's row in the table picks one of the two.
void WriteFlyOverIfSet(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  if (leg.Get(LegRecord::kFlags) & LegRecord::kFlyOverFlag) {
    xmlOut.Write("        flyOver=\"TRUE\"\r\n");
  }
}

void WriteFlyOver(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  if (leg.Get(LegRecord::kFlags) & LegRecord::kFlyOverFlag) {
    xmlOut.Write("        flyOver=\"TRUE\"\r\n");
  } else {
    xmlOut.Write("        flyOver=\"FALSE\"\r\n");
  }
}

// Codes other than 1 to 3 write no attribute and are not reported.
void WriteTurnDirection(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  switch (leg.Get(LegRecord::kTurnDirection)) {
    case 1:
      xmlOut.Write("        turnDirection=\"L\"\r\n");
      break;
    case 2:
      xmlOut.Write("        turnDirection=\"R\"\r\n");
      break;
    case 3:
      xmlOut.Write("        turnDirection=\"E\"\r\n");
      break;
    default:
      break;
  }
}

void WriteRecommended(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  uint32_t navaid = leg.Get(LegRecord::kRecommended);
  uint32_t code = navaid & kFixTypeMask;
  // Leaves before anything is written, so a leg without a navaid gets none of the three
  // attributes. The check also keeps the subscript below inside the seven names.
  if (code < 1 || code > 6) return;
  xmlOut.Row(FMT_COMPILE("        recommendedType=\"{}\"\r\n"), RecommendedTypeNames[code]);
  std::string region = RegionToString(leg.Get(LegRecord::kRecommendedRegion) & kRegionMask);
  // Unlike the region of the leg's fix, an empty region here drops the attribute.
  if (!region.empty()) xmlOut.Row(FMT_COMPILE("        recommendedRegion=\"{}\"\r\n"), region);
  xmlOut.Row(FMT_COMPILE("        recommendedIdent=\"{}\"\r\n"), IdentAt(navaid));
}

void WriteTheta(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  xmlOut.Row(FMT_COMPILE("        theta=\"{}\"\r\n"), Fixed<1>(leg.Get(LegRecord::kTheta)));
}

void WriteThetaIfSet(CXmlOutput& xmlOut, CConsole& console, ByteView leg) {
  if (IsSet(leg.Get(LegRecord::kTheta))) WriteTheta(xmlOut, console, leg);
}

void WriteRho(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  xmlOut.Row(FMT_COMPILE("        rho=\"{}\"\r\n"), Fixed<2>(leg.Get(LegRecord::kRho)));
}

// The same stored number is written under one of two names: the flag tells which north the course
// refers to, and no conversion is made.
void WriteCourse(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  if (leg.Get(LegRecord::kFlags) & LegRecord::kTrueCourseFlag) {
    xmlOut.Row(FMT_COMPILE("        trueCourse=\"{}\"\r\n"), Fixed<1>(leg.Get(LegRecord::kCourse)));
  } else {
    xmlOut.Row(FMT_COMPILE("        magneticCourse=\"{}\"\r\n"),
               Fixed<1>(leg.Get(LegRecord::kCourse)));
  }
}

// Time and distance share one field, so a leg carries one or the other, never both; the flag says
// which.
void WriteTimeDistance(CXmlOutput& xmlOut, CConsole&, ByteView leg) {
  if (leg.Get(LegRecord::kFlags) & LegRecord::kTimeFlag) {
    xmlOut.Row(FMT_COMPILE("        time=\"{}\"\r\n"),
               Fixed<2>(leg.Get(LegRecord::kTimeOrDistance)));
  } else {
    xmlOut.Row(FMT_COMPILE("        distance=\"{}\"\r\n"),
               Fixed<2>(leg.Get(LegRecord::kTimeOrDistance)));
  }
}

void WriteLegAltitudes(CXmlOutput& xmlOut, CConsole& console, ByteView leg) {
  uint8_t descriptor = leg.Get(LegRecord::kAltitudeDescriptor);
  // A descriptor out of range costs only its own attribute: after the warning the altitudes below
  // are still written. The check also guards the subscript into the five characters.
  if (descriptor > 4) {
    console.Out("Warning: altitude descriptor > 4");
  } else if (descriptor != 0) {
    xmlOut.Row(FMT_COMPILE("        altitudeDescriptor=\"{}\"\r\n"),
               kAltitudeDescriptors[descriptor]);
  }
  // Both altitudes depend on their own values alone, not on the descriptor. Zero counts as not
  // given and writes nothing, while a negative altitude is written; 300 metres come out as about
  // 984 feet.
  float altitude1 = leg.Get(LegRecord::kAltitude1);
  if (IsSet(altitude1)) {
    xmlOut.Row(FMT_COMPILE("        altitude1=\"{}F\"\r\n"),
               Fixed<2>(static_cast<double>(altitude1) * kFeetPerMetre));
  }
  float altitude2 = leg.Get(LegRecord::kAltitude2);
  if (IsSet(altitude2)) {
    xmlOut.Row(FMT_COMPILE("        altitude2=\"{}F\"\r\n"),
               Fixed<2>(static_cast<double>(altitude2) * kFeetPerMetre));
  }
}

using GroupWriter = void (*)(CXmlOutput&, CConsole&, ByteView);

// Indexed by LegGroup.
constexpr GroupWriter kGroupWriters[] = {
    WriteLegFix,      WriteFlyOverIfSet, WriteFlyOver,      WriteTurnDirection,
    WriteRecommended, WriteTheta,        WriteThetaIfSet,   WriteRho,
    WriteCourse,      WriteTimeDistance, WriteLegAltitudes,
};
// Catches a writer added or removed without its enumerator, but not two entries in the wrong
// order; that order has to be kept by hand.
static_assert(std::size(kGroupWriters) == static_cast<size_t>(LegGroup::kAltitudes) + 1);

// The groups of one leg type, in write order.
class GroupList {
 public:
  // Does not check the number of groups itself. The table below is constexpr, so a row with more
  // than nine groups would write past the array during constant evaluation and fail to compile.
  constexpr GroupList(std::initializer_list<LegGroup> groups) {
    for (LegGroup g : groups) items_[count_++] = g;
  }
  constexpr const LegGroup* begin() const { return items_; }
  constexpr const LegGroup* end() const { return items_ + count_; }

 private:
  // Nine is the length of the longest rows, such as CF and TF. Unused places hold the value zero,
  // which is kFix, so a loop must stop at count_ and not run over the whole array.
  LegGroup items_[9] = {};
  size_t count_ = 0;
};

// The type is stored in each row because the codes have gaps (17, and 24 to 30); a row's position
// in the table is not its code.
struct LegTypeGroups {
  uint8_t type;
  GroupList groups;
};

using enum LegGroup;

// Leg types not listed here (0, RF, 24 to 30, 32 to 255) carry no attributes.
constexpr LegTypeGroups kLegTypeGroups[] = {
    {1, {kFix, kFlyOverIfSet, kTurn, kRecommended, kTheta, kRho, kCourse, kAltitudes}},  // AF
    {2, {kTurn, kCourse, kAltitudes}},                                                   // CA
    {3, {kTurn, kRecommended, kCourse, kTimeDistance, kAltitudes}},                      // CD
    {4,
     {kFix, kFlyOver, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance,
      kAltitudes}},                                                                 // CF
    {5, {kFlyOverIfSet, kTurn, kRecommended, kCourse, kTimeDistance, kAltitudes}},  // CI
    {6, {kFlyOverIfSet, kTurn, kRecommended, kCourse, kTimeDistance, kAltitudes}},  // CR
    {7, {kFix, kFlyOver, kRecommended, kTheta, kRho, kAltitudes}},                  // DF
    {8, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kAltitudes}},            // FA
    {9,
     {kFix, kFlyOver, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance,
      kAltitudes}},  // FC
    {10,
     {kFix, kFlyOverIfSet, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance,
      kAltitudes}},                                                                       // FD
    {11, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kAltitudes}},                 // FM
    {12, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance, kAltitudes}},  // HA
    {13, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance, kAltitudes}},  // HF
    {14, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance, kAltitudes}},  // HM
    {15, {kFix, kRecommended, kTheta, kRho, kAltitudes}},                                 // IF
    {16, {kFix, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance, kAltitudes}},  // PI
    {18,
     {kFix, kFlyOverIfSet, kTurn, kRecommended, kTheta, kRho, kCourse, kTimeDistance,
      kAltitudes}},                                                                // TF
    {19, {kTurn, kCourse, kAltitudes}},                                            // VA
    {20, {kTurn, kRecommended, kCourse, kTimeDistance, kAltitudes}},               // VD
    {21, {kFlyOverIfSet, kTurn, kRecommended, kCourse, kAltitudes}},               // VI
    {22, {kFix, kTurn, kCourse, kAltitudes}},                                      // VM
    {23, {kFlyOverIfSet, kTurn, kRecommended, kThetaIfSet, kCourse, kAltitudes}},  // VR
    {31,
     {kFix, kFlyOverIfSet, kTurn, kRecommended, kThetaIfSet, kCourse, kTimeDistance, kAltitudes}},
};

// Null means a type without attributes, which is not an error. The pointer leads into the constant
// table and stays valid for the whole run.
const GroupList* GroupsOf(uint8_t type) {
  for (const LegTypeGroups& row : kLegTypeGroups) {
    if (row.type == type) return &row.groups;
  }
  return nullptr;
}

// A type from 24 up has no name and is written as its number: type 31 gives type="31" and still
// gets the groups of its row.
void WriteLeg(CXmlOutput& xmlOut, CConsole& console, ByteView leg) {
  uint8_t type = leg.Get(LegRecord::kType);
  if (type < std::size(LegTypeNames)) {
    xmlOut.Row(FMT_COMPILE("      <Leg type=\"{}\"\r\n"), LegTypeNames[type]);
  } else {
    xmlOut.Row(FMT_COMPILE("      <Leg type=\"{}\"\r\n"), type);
  }
  // A type without a row keeps its place in the list as an element with nothing but its type; code
  // 17 gives a bare RF leg.
  if (const GroupList* groups = GroupsOf(type)) {
    for (LegGroup g : *groups) kGroupWriters[static_cast<size_t>(g)](xmlOut, console, leg);
  }
  xmlOut.Write("        />\r\n");
}

}  // namespace

// The bound is needed because callers pass a masked five-bit code, up to 31, while the table has
// seven names. Codes past its end give the same empty text as 0 and 1.
std::string_view ApproachFixTypeName(uint32_t code) {
  return code < std::size(ApproachFixTypeNames) ? ApproachFixTypeNames[code] : "";
}

// Legs lie back to back without padding, so the third one starts 88 bytes into the view.
void WriteLegs(CXmlOutput& xmlOut, CConsole& console, ByteView legs, uint16_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::optional<ByteView> leg = legs.Sub(i * LegRecord::kLength, LegRecord::kLength);
    if (!leg) return;  // the caller has checked that all legs fit
    WriteLeg(xmlOut, console, *leg);
  }
}

// Checks the header and then the whole run of legs before writing any, so a list that is cut short
// is reported and adds nothing to the output. The list may start anywhere in its container: an
// approach sub-record passes 0 for `at`.
bool WriteLegList(CXmlOutput& xmlOut, CConsole& console, ByteView container, size_t at,
                  std::string_view what, std::string_view containerName) {
  if (!container.Has(at, LegListRecord::kLength)) {
    ReportCutShort(console, what, container.FileOffset(at), containerName);
    return false;
  }
  uint16_t count = container.Get(LegListRecord::kCount, at);
  // The extent comes from the count alone; the list's own size field is not read. Three legs need
  // 8 + 3 * 44 = 140 bytes from `at`. The product is formed in size_t, and even 65535 legs make
  // less than 3 million bytes.
  std::optional<ByteView> legs =
      container.Sub(at + LegListRecord::kLength, size_t{count} * LegRecord::kLength);
  if (!legs) {
    ReportCutShort(console, what, container.FileOffset(at), containerName);
    return false;
  }
  WriteLegs(xmlOut, console, *legs, count);
  return true;
}

}  // namespace morvane
