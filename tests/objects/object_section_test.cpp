#include "objects/object_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bgl_builder.h"
#include "kit/object_kit.h"
#include "kit/run_kit.h"

namespace morvane {
namespace {

using kit::AttachedObject;
using kit::AttachedSpec;
using kit::BglFile;
using kit::Blob;
using kit::BuildingData;
using kit::ObjectRecord;
using kit::ObjectSpec;

// The header lines of an object at the kit's default position: N45, E000,
// altitude 0, no attitude, NORMAL.
const std::string kHeader =
    "<SceneryObject\n"
    "  lat=\"N45 0.00000\"\n"
    "  lon=\"E000 0.00000\"\n"
    "  alt=\"0.0000M\"\n"
    "  altitudeIsAgl=\"FALSE\"\n"
    "  pitch=\"0.00\"\n"
    "  bank=\"0.00\"\n"
    "  heading=\"0.00\"\n"
    "  imageComplexity=\"NORMAL\">\n";
// The blank line after the closing tag is part of the expected text, so bodies of several objects
// can be joined with plain +.
const std::string kClose = "</SceneryObject>\n\n";

// With an empty child this gives a start tag followed directly by the closing tag, which is what
// kinds 0 and 6 produce.
std::string Object(const std::string& child) { return kHeader + child + kClose; }

// Only the kind is set; the other fields keep the kit's defaults, which are the values spelled out
// in kHeader. A changed default would therefore break every expectation built with Object().
ObjectSpec Kind(uint16_t kind) {
  ObjectSpec o;
  o.kind = kind;
  return o;
}

// Kind 1 is the generic building; the argument picks the building layout inside its data, not the
// kind of the record.
Blob Building(uint16_t buildingKind) { return ObjectRecord(Kind(1), BuildingData(buildingKind)); }

// Each blob becomes its own subsection, so passing two blobs tests what happens across a block
// boundary, while one joined blob tests records that follow each other. The XML check runs for
// damaged input too: whatever is skipped, the document must still be well formed.
kit::KitRun RunBlocks(const std::vector<Blob>& blocks) {
  std::vector<kit::Subsection> subsections;
  for (const Blob& b : blocks) subsections.push_back({0, 1, b});
  kit::KitRun r = kit::Decompile(BglFile().Section(37, subsections).Build());
  EXPECT_EQ(kit::XmlProblem(r.document), "");
  return r;
}

// Drops everything up to and including the progress line, leaving just the messages that the
// section itself caused. If the line is absent the whole output is returned, so a comparison with
// an expected message fails and shows the full text.
std::string ConsoleAfterProgress(const kit::KitRun& r) {
  const std::string progress = "Disassembling object section ...\n";
  size_t at = r.out.find(progress);
  return at == std::string::npos ? r.out : r.out.substr(at + progress.size());
}

// Building fields hold 1000 plus their offset, so each value below names
// the offset it was read from.
const char kRectangularCommon[] =
    "    bottomTexture=\"1014\"\n"
    "    roofTexture=\"1040\"\n"
    "    topTexture=\"1032\"\n"
    "    windowTexture=\"1022\">\n"
    "    <RectangularBuilding\n";
// Rows shared by the four rectangular roof types, in output order, covering offsets 10 to 42. The
// tag stays open at the end because each roof type adds its own rows from offset 44 on.
const char kRectangularWalls[] =
    "      sizeX=\"1010\"\n"
    "      sizeZ=\"1012\"\n"
    "      sizeBottomY=\"1016\"\n"
    "      textureIndexBottomX=\"1018\"\n"
    "      textureIndexBottomZ=\"1020\"\n"
    "      sizeWindowY=\"1024\"\n"
    "      textureIndexWindowX=\"1026\"\n"
    "      textureIndexWindowY=\"1028\"\n"
    "      textureIndexWindowZ=\"1030\"\n"
    "      sizeTopY=\"1034\"\n"
    "      textureIndexTopX=\"1036\"\n"
    "      textureIndexTopZ=\"1038\"\n"
    "      textureIndexRoofX=\"1042\"\n";

// The rows in roofRows must end with "/>", since they finish the RectangularBuilding tag that the
// common part opened. The scale is fixed at 1.00, so a test with another scale has to assemble its
// text itself.
std::string Rectangular(const std::string& roofType, const std::string& roofRows) {
  return "  <GenericBuilding\n    scale=\"1.00\"\n" + std::string(kRectangularCommon) +
         "      roofType=\"" + roofType + "\"\n" + kRectangularWalls + roofRows +
         "  </GenericBuilding>\n\n";
}

// A flat roof needs one more field, so its data ends after offset 44.
const std::string kFlat = Rectangular("FLAT", "      textureIndexRoofZ=\"1044\"/>\n");
// Output order differs from storage order here: the gable texture at offset 50 is written before
// the index at offset 48.
const std::string kRidge = Rectangular("RIDGE",
                                       "      textureIndexRoofZ=\"1044\"\n"
                                       "      sizeRoofY=\"1046\"\n"
                                       "      gableTexture=\"1050\"\n"
                                       "      textureIndexGableY=\"1048\"\n"
                                       "      textureIndexGableZ=\"1052\"/>\n");
// Offset 48 is a roof index for this type but a gable index for RIDGE and SLANT, so the meaning of
// a field depends on the roof type.
const std::string kPeaked = Rectangular("PEAKED",
                                        "      textureIndexRoofZ=\"1044\"\n"
                                        "      sizeRoofY=\"1046\"\n"
                                        "      textureIndexRoofY=\"1048\"/>\n");
// Has the RIDGE rows plus three face fields, which makes it the longest rectangular layout,
// reaching offset 58.
const std::string kSlant = Rectangular("SLANT",
                                       "      textureIndexRoofZ=\"1044\"\n"
                                       "      sizeRoofY=\"1046\"\n"
                                       "      gableTexture=\"1050\"\n"
                                       "      textureIndexGableY=\"1048\"\n"
                                       "      textureIndexGableZ=\"1052\"\n"
                                       "      faceTexture=\"1054\"\n"
                                       "      textureIndexFaceX=\"1056\"\n"
                                       "      textureIndexFaceY=\"1058\"/>\n");
// The two top sizes at offsets 14 and 16 push the later fields four bytes back compared with the
// rectangular layout: the bottom texture moves from 14 to 18, the window texture from 22 to 26 and
// the roof texture from 40 to 44.
const std::string kPyramidal =
    "  <GenericBuilding\n"
    "    scale=\"1.00\"\n"
    "    bottomTexture=\"1018\"\n"
    "    roofTexture=\"1044\"\n"
    "    topTexture=\"1036\"\n"
    "    windowTexture=\"1026\">\n"
    "    <PyramidalBuilding\n"
    "      sizeX=\"1010\"\n"
    "      sizeZ=\"1012\"\n"
    "      sizeTopX=\"1014\"\n"
    "      sizeTopZ=\"1016\"\n"
    "      sizeBottomY=\"1020\"\n"
    "      textureIndexBottomX=\"1022\"\n"
    "      textureIndexBottomZ=\"1024\"\n"
    "      sizeWindowY=\"1028\"\n"
    "      textureIndexWindowX=\"1030\"\n"
    "      textureIndexWindowY=\"1032\"\n"
    "      textureIndexWindowZ=\"1034\"\n"
    "      sizeTopY=\"1038\"\n"
    "      textureIndexTopX=\"1040\"\n"
    "      textureIndexTopZ=\"1042\"\n"
    "      textureIndexRoofX=\"1046\"\n"
    "      textureIndexRoofZ=\"1048\"/>\n"
    "  </GenericBuilding>\n\n";
// Offset 42 is written twice; offset 44 (1044) is not read.
const std::string kMultiSided =
    "  <GenericBuilding\n"
    "    scale=\"1.00\"\n"
    "    bottomTexture=\"1016\"\n"
    "    roofTexture=\"1036\"\n"
    "    topTexture=\"1030\"\n"
    "    windowTexture=\"1022\">\n"
    "    <MultiSidedBuilding\n"
    "      buildingSides=\"1010\"\n"
    "      smoothing=\"TRUE\"\n"
    "      sizeX=\"1012\"\n"
    "      sizeZ=\"1014\"\n"
    "      sizeBottomY=\"1018\"\n"
    "      textureIndexBottomX=\"1020\"\n"
    "      sizeWindowY=\"1024\"\n"
    "      textureIndexWindowX=\"1026\"\n"
    "      textureIndexWindowY=\"1028\"\n"
    "      sizeTopY=\"1032\"\n"
    "      textureIndexTopX=\"1034\"\n"
    "      sizeRoofY=\"1038\"\n"
    "      textureIndexRoofX=\"1040\"\n"
    "      textureIndexRoofY=\"1042\"\n"
    "      textureIndexRoofZ=\"1042\"/>\n"
    "  </GenericBuilding>\n\n";
// An unknown building kind closes its start tag and has nothing inside.
const std::string kUnknownBuilding =
    "  <GenericBuilding\n"
    "    scale=\"1.00\">\n"
    "  </GenericBuilding>\n\n";

// Four 32-bit words and a float, 20 bytes in all. The distinct words 1 to 4 show in the expected
// name that they are written in stored order, eight hex digits each.
Blob LibraryData() { return Blob().U32(1).U32(2).U32(3).U32(4).F32(1.5f); }
const std::string kLibrary =
    "  <LibraryObject\n"
    "    name=\"00000001000000020000000300000004\"\n"
    "    scale=\"1.50\"/>\n";

// The name and its terminating zero are padded to 80 bytes, so the parameters start at offset 80
// whatever the name's length. The name may have at most 79 characters; with 80 the unsigned
// subtraction would wrap to a huge padding count.
Blob EffectData(std::string_view name, std::string_view params) {
  Blob b;
  b.Str(name).Zeros(80 - name.size() - 1).Str(params);
  return b;
}

// Puts all record kinds into one block, so a record whose length is misjudged also spoils the ones
// behind it. The expected body has to follow the order of the Append calls.
TEST(SceneryObjects, EveryKindInOneBlock) {
  Blob block;
  // The layouts come out as flat, ridge, peaked, slant, pyramidal and multi-sided, then 5, which
  // has no layout and yields the bare element of kUnknownBuilding.
  for (uint16_t kind : {4, 6, 7, 8, 9, 10, 5}) block.Append(Building(kind));

  block.Append(ObjectRecord(Kind(2), LibraryData()));
  // "gear" ends 37 bytes into the record; 11 more make a length of 40, so
  // the walk goes on 48 bytes further, at the windsock.
  AttachedSpec attached;
  // Angles divide the circle into 65536 steps: 16384 * 360 / 65536 is 90.00, and 65535 gives
  // 359.9945, written as 359.99 and not rounded up to 360.
  attached.pitch = 16384;
  attached.heading = 65535;
  attached.beacon = 248;
  attached.name = "gear";
  attached.padding = 11;
  Blob attachedRecord = AttachedObject(attached);
  // The record must be exactly as long as its stored length of 40 plus 8, or the windsock would
  // not be where the walk looks for it. Stopping here points at the kit instead of at a confusing
  // body mismatch.
  ASSERT_EQ(attachedRecord.size(), 48u);
  block.Append(attachedRecord);

  // Colour bytes are stored blue, green, red and one unused byte, so 10, 20, 30 must come out as
  // red 30, blue 10, green 20. The final 16-bit value is the lighted flag.
  block.Append(ObjectRecord(
      Kind(3),
      Blob().F32(5.5f).F32(2.25f).U8(10).U8(20).U8(30).U8(0).U8(1).U8(2).U8(3).U8(0).U16(1)));
  // The ampersand and the less-than sign check that parameter text is escaped on its way into the
  // attribute.
  block.Append(ObjectRecord(Kind(4), EffectData("fx_smoke", "a=1 & b<2")));
  // The fuel word has two bits per fuel, lowest first: 13 is binary 1101, so fuel 73 gets 01
  // (UNKNOWN), fuel 87 gets 11 (YES), and the remaining fuels get 00 and are left out. A vertex
  // count of 2 and the two coordinate pairs follow.
  block.Append(ObjectRecord(Kind(7), Blob()
                                         .U16(0)
                                         .F32(10.0f)
                                         .U32(13)  // 73 unknown, 87 available
                                         .U32(2)
                                         .F32(1.5f)
                                         .F32(-2.25f)
                                         .F32(-0.125f)
                                         .F32(3.0f)));
  // A weather trigger stores its type, heading and scalar ahead of the vertex count, but the
  // vertices are written before the TriggerWeatherData element.
  block.Append(ObjectRecord(
      Kind(7), Blob().U16(1).F32(2.5f).U16(4).F32(90.5f).F32(0.75f).U32(1).F32(4.0f).F32(8.0f)));
  // Kinds 0 and 6 carry no data of their own, and each comes out as an empty element with just the
  // header attributes.
  block.Append(ObjectRecord(Kind(0)));
  block.Append(ObjectRecord(Kind(6)));

  kit::KitRun r = RunBlocks({block});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ConsoleAfterProgress(r), "");
  // The attached object is written inside the element of the library object it follows, so these
  // two records share one Object() call.
  EXPECT_EQ(r.Body(), Object(kFlat) + Object(kRidge) + Object(kPeaked) + Object(kSlant) +
                          Object(kPyramidal) + Object(kMultiSided) + Object(kUnknownBuilding) +
                          Object(kLibrary + "  <AttachedObject\n"
                                            "    attachpointName=\"gear\"\n"
                                            "    pitch=\"90.00\"\n"
                                            "    bank=\"0.00\"\n"
                                            "    heading=\"359.99\">\n"
                                            "    <Beacon type=\"MILITARY\" baseType=\"AIRPORT\"/>\n"
                                            "  </AttachedObject>\n") +
                          Object("  <Windsock\n"
                                 "    poleHeight=\"5.50\"\n"
                                 "    sockLength=\"2.25\"\n"
                                 "    lighted=\"TRUE\">\n"
                                 "    <PoleColor  red=\"30\" blue=\"10\" green=\"20\"/>\n"
                                 "    <SockColor  red=\"3\" blue=\"1\" green=\"2\"/>\n"
                                 "  </Windsock>\n\n") +
                          Object("  <Effect\n"
                                 "    effectName=\"fx_smoke\"\n"
                                 "    effectParams=\"a=1 &amp; b&lt;2\"\n"
                                 "  />\n") +
                          Object("  <Trigger\n"
                                 "    type=\"REFUEL_REPAIR\"\n"
                                 "    triggerHeight=\"10.00\">\n"
                                 "    <Fuel type=\"73\"\n"
                                 "      availability=\"UNKNOWN\"/>\n"
                                 "    <Fuel type=\"87\"\n"
                                 "      availability=\"YES\"/>\n"
                                 "    <Vertex biasX=\"1.500\" biasZ=\"-2.250\"/>\n"
                                 "    <Vertex biasX=\"-0.125\" biasZ=\"3.000\"/>\n"
                                 "  </Trigger>\n") +
                          Object("  <Trigger\n"
                                 "    type=\"WEATHER\"\n"
                                 "    triggerHeight=\"2.50\">\n"
                                 "    <Vertex biasX=\"4.000\" biasZ=\"8.000\"/>\n"
                                 "    <TriggerWeatherData\n"
                                 "      type=\"THERMAL\"\n"
                                 "      heading=\"90.50\"\n"
                                 "      scalar=\"0.75\"/>\n"
                                 "  </Trigger>\n") +
                          Object("") + Object(""));
}

// Checks the fields common to all kinds, using objects without kind data so that nothing but the
// header shows.
TEST(SceneryObjects, HeaderAttributes) {
  struct Case {
    ObjectSpec object;
    const char* expected;
  };
  ObjectSpec high;
  // The altitude is unsigned millimetres: the highest value must print as 4294967.2950 metres,
  // where a signed reading would give -0.0010.
  high.altitudeMm = 0xFFFFFFFF;
  high.altitudeIsAgl = 1;
  high.pitch = 16384;
  high.bank = 65535;
  high.heading = 32768;
  high.imageComplexity = 5;
  ObjectSpec placed;
  // Southern and western positions exercise the hemisphere letters and the split into degrees and
  // minutes: -33.75 becomes S33 45.00000 and -67.5 becomes W067 30.00000.
  placed.rawLat = kit::RawLat(-33.75);
  placed.rawLon = kit::RawLon(-67.5);
  placed.altitudeMm = 1234567;
  // Only 1 has been shown to count as TRUE; 2 must come out as FALSE, so a plain non-zero test
  // would fail here.
  placed.altitudeIsAgl = 2;
  placed.imageComplexity = 0;
  ObjectSpec unnamed;
  unnamed.imageComplexity = 6;
  const Case cases[] = {
      {high,
       "<SceneryObject\n"
       "  lat=\"N45 0.00000\"\n"
       "  lon=\"E000 0.00000\"\n"
       "  alt=\"4294967.2950M\"\n"
       "  altitudeIsAgl=\"TRUE\"\n"
       "  pitch=\"90.00\"\n"
       "  bank=\"359.99\"\n"
       "  heading=\"180.00\"\n"
       "  imageComplexity=\"EXTREMELY_DENSE\">\n"
       "</SceneryObject>\n\n"},
      {placed,
       "<SceneryObject\n"
       "  lat=\"S33 45.00000\"\n"
       "  lon=\"W067 30.00000\"\n"
       "  alt=\"1234.5670M\"\n"
       "  altitudeIsAgl=\"FALSE\"\n"
       "  pitch=\"0.00\"\n"
       "  bank=\"0.00\"\n"
       "  heading=\"0.00\"\n"
       "  imageComplexity=\"VERY_SPARSE\">\n"
       "</SceneryObject>\n\n"},
      // A complexity without a name is written as its number.
      {unnamed,
       "<SceneryObject\n"
       "  lat=\"N45 0.00000\"\n"
       "  lon=\"E000 0.00000\"\n"
       "  alt=\"0.0000M\"\n"
       "  altitudeIsAgl=\"FALSE\"\n"
       "  pitch=\"0.00\"\n"
       "  bank=\"0.00\"\n"
       "  heading=\"0.00\"\n"
       "  imageComplexity=\"6\">\n"
       "</SceneryObject>\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunBlocks({ObjectRecord(c.object)}).Body(), c.expected) << c.expected;
  }
}

// Covers choices inside the data of single kinds that the block with every kind does not reach:
// limits, absent parts and the full fuel list.
TEST(SceneryObjects, KindDataVariants) {
  struct Case {
    const char* what;
    uint16_t kind;
    Blob data;
    std::string child;
  };
  Blob building65535 = BuildingData(4, 0.5f);
  // Offset 10 holds sizeX. Read as a signed 16-bit number, 65535 would print as -1. The expected
  // text replaces that one row by cutting the original sizeX line off the shared wall rows.
  building65535.Put16(10, 65535);
  const Case cases[] = {
      {"a field of 65535 stays positive", 1, building65535,
       "  <GenericBuilding\n    scale=\"0.50\"\n" + std::string(kRectangularCommon) +
           "      roofType=\"FLAT\"\n      sizeX=\"65535\"\n" +
           std::string(kRectangularWalls).substr(std::string("      sizeX=\"1010\"\n").size()) +
           "      textureIndexRoofZ=\"1044\"/>\n  </GenericBuilding>\n\n"},
      {"unlit windsock", 3, Blob().F32(1.0f).F32(1.0f).Zeros(8).U16(2),
       "  <Windsock\n"
       "    poleHeight=\"1.00\"\n"
       "    sockLength=\"1.00\"\n"
       "    lighted=\"FALSE\">\n"
       "    <PoleColor  red=\"0\" blue=\"0\" green=\"0\"/>\n"
       "    <SockColor  red=\"0\" blue=\"0\" green=\"0\"/>\n"
       "  </Windsock>\n\n"},
      {"no parameters when byte 80 is zero", 4, EffectData("fx_<fire>", "").Str("ignored"),
       "  <Effect\n"
       "    effectName=\"fx_&lt;fire&gt;\"\n"
       "  />\n"},
      {"weather type 5 writes no type line", 7,
       Blob().U16(3).F32(0.0f).U16(5).F32(1.0f).F32(2.0f).U32(0),
       "  <Trigger\n"
       "    type=\"WEATHER\"\n"
       "    triggerHeight=\"0.00\">\n"
       "    <TriggerWeatherData\n"
       "      heading=\"1.00\"\n"
       "      scalar=\"2.00\"/>\n"
       "  </Trigger>\n"},
      {"every fuel, each availability", 7, Blob().U16(0).F32(0.0f).U32(0xFFFFFF00u | 0xE4u).U32(0),
       "  <Trigger\n"
       "    type=\"REFUEL_REPAIR\"\n"
       "    triggerHeight=\"0.00\">\n"
       "    <Fuel type=\"87\"\n      availability=\"UNKNOWN\"/>\n"
       "    <Fuel type=\"100\"\n      availability=\"PRIOR_REQUEST\"/>\n"
       "    <Fuel type=\"130\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"145\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"MOGAS\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JET\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JETA\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JETA1\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JETAP\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JETB\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JET4\"\n      availability=\"YES\"/>\n"
       "    <Fuel type=\"JET5\"\n      availability=\"YES\"/>\n"
       "  </Trigger>\n"},
  };
  // Each record stands alone in its block, so a variant that goes wrong cannot disturb the next
  // one. For the fuel case the low byte 0xE4 is binary 11 10 01 00: fuel 73 is left out, then come
  // UNKNOWN, PRIOR_REQUEST and YES; the six bits above the thirteenth fuel are set as well and
  // must add nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(RunBlocks({ObjectRecord(Kind(c.kind), c.data)}).Body(), Object(c.child)) << c.what;
  }
}

// An attached object counts only when it directly follows a library object in the same block.
// Anywhere else its leading number is taken as an object kind, which is too high and ends the
// block with the message for newer content.
TEST(SceneryObjects, AttachedObjects) {
  AttachedSpec odd;
  odd.type = 3;
  odd.beacon = 244;
  odd.name = "a&b";
  AttachedSpec heliport;
  heliport.beacon = 250;
  struct Case {
    const char* what;
    std::vector<Blob> blocks;
    std::string body;
    std::string console;
  };
  const Case cases[] = {
      {"unexpected type: warned, written all the same; code 244 has no beacon",
       {Blob().Append(ObjectRecord(Kind(2), LibraryData())).Append(AttachedObject(odd))},
       Object(kLibrary + "  <AttachedObject\n"
                         "    attachpointName=\"a&amp;b\"\n"
                         "    pitch=\"0.00\"\n"
                         "    bank=\"0.00\"\n"
                         "    heading=\"0.00\">\n"
                         "  </AttachedObject>\n"),
       "Error: attachement not of expected type\n"},
      // The next block opens with an attached-object record, which is not
      // taken by the library object that ends the block before it.
      {"library object last in its block",
       {ObjectRecord(Kind(2), LibraryData()), AttachedObject(heliport)},
       Object(kLibrary),
       "This file contains FS X specific code that cannot be analyzed by this program\n"},
      {"only directly behind a library object",
       {Blob().Append(ObjectRecord(Kind(0))).Append(AttachedObject(heliport))},
       Object(""),
       "This file contains FS X specific code that cannot be analyzed by this program\n"},
  };
  // The body and the console are compared separately, because a wrong type yields both a message
  // and the complete element.
  for (const Case& c : cases) {
    kit::KitRun r = RunBlocks(c.blocks);
    EXPECT_EQ(r.Body(), c.body) << c.what;
    EXPECT_EQ(ConsoleAfterProgress(r), c.console) << c.what;
  }
}

// The weather types and beacon codes around and inside their tables; codes
// outside them write no line.
TEST(SceneryObjects, WeatherTypeAndBeaconLines) {
  struct Case {
    unsigned code;
    const char* line;
  };
  const Case weather[] = {
      {0, ""},
      {1, "      type=\"RIDGE_LIFT\"\n"},
      {2, "      type=\"UNIDIRECTIONAL_TURBULENCE\"\n"},
      {3, "      type=\"DIRECTIONAL_TURBULENCE\"\n"},
      {4, "      type=\"THERMAL\"\n"},
      {0xFFFF, ""},
  };
  // The empty line for codes 0 and 0xFFFF means that just the type row is dropped; heading and
  // scalar are still expected. The vertex count is 0, so no Vertex rows appear.
  for (const Case& c : weather) {
    Blob data = Blob().U16(1).F32(0.0f).U16(c.code).F32(0.0f).F32(0.0f).U32(0);
    EXPECT_EQ(RunBlocks({ObjectRecord(Kind(7), data)}).Body(),
              Object("  <Trigger\n"
                     "    type=\"WEATHER\"\n"
                     "    triggerHeight=\"0.00\">\n"
                     "    <TriggerWeatherData\n" +
                     std::string(c.line) +
                     "      heading=\"0.00\"\n"
                     "      scalar=\"0.00\"/>\n"
                     "  </Trigger>\n"))
        << "weather type " << c.code;
  }

  // Codes 245 to 247 are civilian and 248 to 250 military, each run going airport, heliport, sea
  // base. The neighbours 244 and 251 guard both ends of the table, and 0 and 255 the ends of the
  // byte.
  const Case beacons[] = {
      {0, ""},
      {244, ""},
      {245, "    <Beacon type=\"CIVILIAN\" baseType=\"AIRPORT\"/>\n"},
      {246, "    <Beacon type=\"CIVILIAN\" baseType=\"HELIPORT\"/>\n"},
      {247, "    <Beacon type=\"CIVILIAN\" baseType=\"SEA_BASE\"/>\n"},
      {248, "    <Beacon type=\"MILITARY\" baseType=\"AIRPORT\"/>\n"},
      {249, "    <Beacon type=\"MILITARY\" baseType=\"HELIPORT\"/>\n"},
      {250, "    <Beacon type=\"MILITARY\" baseType=\"SEA_BASE\"/>\n"},
      {251, ""},
      {255, ""},
  };
  // Without a beacon line the AttachedObject element must still be opened and closed.
  for (const Case& c : beacons) {
    AttachedSpec attached;
    attached.beacon = static_cast<uint8_t>(c.code);
    Blob block;
    block.Append(ObjectRecord(Kind(2), LibraryData())).Append(AttachedObject(attached));
    EXPECT_EQ(RunBlocks({block}).Body(), Object(kLibrary +
                                                "  <AttachedObject\n"
                                                "    attachpointName=\"attach_1\"\n"
                                                "    pitch=\"0.00\"\n"
                                                "    bank=\"0.00\"\n"
                                                "    heading=\"0.00\">\n" +
                                                c.line + "  </AttachedObject>\n"))
        << "beacon code " << c.code;
  }
}

// The kind is compared as an unsigned number, before the size field is
// looked at.
TEST(SceneryObjects, NewerKindEndsItsBlockOnly) {
  struct Case {
    uint16_t kind;
    uint16_t size;
  };
  // Kind 8 is the first one past the known range. 0x8000 and 0xFFFF would be negative as signed
  // 16-bit numbers and could slip below the limit. The size of 36 is correct, 28 header bytes plus
  // 8 of data; the last case has size 0 and must still report the kind, not an invalid size.
  const Case cases[] = {{8, 36}, {0x8000, 36}, {0xFFFF, 36}, {8, 0}};
  for (const Case& c : cases) {
    Blob newer = ObjectRecord(Kind(c.kind), Blob().Zeros(8));
    newer.Put16(2, c.size);
    Blob block;
    block.Append(ObjectRecord(Kind(0)));
    block.Append(newer);
    // A complete windsock, 18 bytes of data, which would be written if the walk went on past the
    // newer record. Its absence from the body shows that the block was abandoned.
    block.Append(ObjectRecord(Kind(3), Blob().Zeros(18)));
    // The second block must still be processed, and the empty third one must add neither output
    // nor a message.
    kit::KitRun r = RunBlocks({block, ObjectRecord(Kind(6)), Blob()});
    // Content that had to be left out makes the exit code 2, even though a document was written.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.Body(), Object("") + Object("")) << "kind " << c.kind;
    EXPECT_EQ(ConsoleAfterProgress(r),
              "This file contains FS X specific code that cannot be analyzed by this program\n")
        << "kind " << c.kind << ", size " << c.size;
  }
}

// Data starts at 0x6c: header, one section entry, two subsection entries.
TEST(SceneryObjects, DamagedRecordsEndTheirBlock) {
  // Offsets in the expected messages follow from this: the damaged record at 0x88 has its data at
  // 0x88 + 28 = 0xa4. Behind a library object of 48 bytes, an attached object starts at 0x88 + 48
  // = 0xb8.
  const Blob good = ObjectRecord(Kind(0));  // 28 bytes: the next record is at 0x88
  Blob zeroSize = ObjectRecord(Kind(0));
  // The size field is at byte 2 of the record. A size of 0 would leave the walk on the same record
  // for ever if it were accepted.
  zeroSize.Put16(2, 0);
  Blob shortSize = ObjectRecord(Kind(0));
  // 20 is less than the 28 bytes of the common header, so the record could not hold even its fixed
  // fields.
  shortSize.Put16(2, 20);
  Blob pastBlock = ObjectRecord(Kind(0));
  // The block has 56 bytes left at this point, the record itself and the good one after it, so 200
  // reaches well beyond the end.
  pastBlock.Put16(2, 200);
  // Claims 1000 vertices, 8000 bytes, with room for one. The list starts 14 bytes into the data,
  // after type, height, fuel word and count, hence 0xb2 in the message.
  Blob vertices = ObjectRecord(Kind(7), Blob().U16(0).F32(1.0f).U32(0).U32(1000).Zeros(8));
  // 90 characters without a zero byte anywhere in the record's data, so the name has no end.
  Blob effectName = ObjectRecord(Kind(4), Blob().Str(std::string(90, 'x'), false));
  // Overwrites the zero of the empty parameter text at offset 80. The text now starts with a
  // character and the record ends before a terminator, which gives 0xa4 + 80 = 0xf4.
  Blob effectParams = ObjectRecord(Kind(4), EffectData("fx", "").Put8(80, 'p'));
  Blob library = ObjectRecord(Kind(2), LibraryData());
  Blob attachedPast = AttachedObject(AttachedSpec());
  // The stored length of an attached object, at byte 6, leaves out the first 8 bytes of the
  // record; 400 means 408 bytes, more than the block holds.
  attachedPast.Put16(6, 400);
  Blob attachedTiny = AttachedObject(AttachedSpec());
  // 16 stands for a record of 24 bytes, the number the message reports, which is too short for the
  // fixed fields that come before the name at byte 32.
  attachedTiny.Put16(6, 16);
  AttachedSpec unterminated;
  unterminated.name = "";
  Blob attachedName = AttachedObject(unterminated);
  // Removing the zero of the empty name leaves exactly the 32 bytes of fixed fields, and the
  // length of 24 is set to match. The name would start right at the record's end, 0xb8 + 32 =
  // 0xd8, and the search for its zero must not run on into the next record.
  attachedName.bytes().pop_back();
  attachedName.Put16(6, 24);

  struct Case {
    const char* what;
    Blob damaged;
    std::string body;
    std::string console;
  };
  const Case cases[] = {
      {"size 0", zeroSize, "", "Error: scenery object at 0x88 has an invalid size of 0 bytes\n"},
      {"size below the header", shortSize, "",
       "Error: scenery object at 0x88 has an invalid size of 20 bytes\n"},
      {"record past its block", pastBlock, "",
       "Error: scenery object at 0x88 runs past the end of its subsection\n"},
      {"building layout past the record", ObjectRecord(Kind(1), Blob().Zeros(8).U16(6).Zeros(30)),
       "", "Error: generic building data at 0xa4 runs past the end of its record\n"},
      {"library object data", ObjectRecord(Kind(2), Blob().Zeros(16)), "",
       "Error: library object data at 0xa4 runs past the end of its record\n"},
      {"windsock data", ObjectRecord(Kind(3), Blob().Zeros(16)), "",
       "Error: windsock data at 0xa4 runs past the end of its record\n"},
      {"trigger vertex count", vertices, "",
       "Error: trigger vertex list at 0xb2 runs past the end of its record\n"},
      {"weather trigger head", ObjectRecord(Kind(7), Blob().U16(1).Zeros(12)), "",
       "Error: trigger data at 0xa4 runs past the end of its record\n"},
      {"effect name without its zero", effectName, "",
       "Error: effect name at 0xa4 runs past the end of its record\n"},
      {"effect parameters without their zero", effectParams, "",
       "Error: effect parameter text at 0xf4 runs past the end of its record\n"},
      // The library object is written and its element closed.
      {"attached object cut inside its length field",
       Blob().Append(library).Append(Blob().U16(0x1000).U16(0).U8(0)), Object(kLibrary),
       "Error: attached object at 0xb8 runs past the end of its subsection\n"},
      {"attached object past the block", Blob().Append(library).Append(attachedPast),
       Object(kLibrary), "Error: attached object at 0xb8 runs past the end of its subsection\n"},
      {"attached object too short for its fields", Blob().Append(library).Append(attachedTiny),
       Object(kLibrary), "Error: attached object at 0xb8 has an invalid size of 24 bytes\n"},
      {"attach point name without its zero", Blob().Append(library).Append(attachedName),
       Object(kLibrary), "Error: attach point name at 0xd8 runs past the end of its record\n"},
  };
  // The good record behind the damaged one must not be written, even where the damaged record's
  // own size is correct: an error ends the walk through that block. An empty body entry also means
  // that the failed record leaves no half-written element behind.
  for (const Case& c : cases) {
    Blob block;
    block.Append(good).Append(c.damaged).Append(good);
    kit::KitRun r = RunBlocks({block, good});
    EXPECT_EQ(r.exitCode, 2) << c.what;
    // The good record before the damage and the next block are written.
    EXPECT_EQ(r.Body(), Object("") + c.body + Object("")) << c.what;
    // Exactly one message is expected per damaged block, so a second error caused by the first
    // would fail the test.
    EXPECT_EQ(ConsoleAfterProgress(r), c.console) << c.what;
  }

  // Two bytes remain after the good record, too few for a header, so they are reported as a record
  // running past the block instead of being ignored.
  kit::KitRun tail = RunBlocks({Blob().Append(good).U16(0), good});
  EXPECT_EQ(tail.Body(), Object("") + Object(""));
  EXPECT_EQ(ConsoleAfterProgress(tail),
            "Error: scenery object at 0x88 runs past the end of its subsection\n");
}

// Sign groups are not written by the section; they are queued in the run's object list with their
// position and a view of their record, while the ordinary object between them goes to the document
// as usual.
TEST(SceneryObjects, SignGroupsGoToTheObjectList) {
  std::vector<uint8_t> file;
  Blob block;
  block.Append(kit::SignGroup(kit::RawLat(45.0), kit::RawLon(1.0), {}, 0));
  block.Append(ObjectRecord(Kind(0)));
  block.Append(kit::SignGroup(kit::RawLat(46.0), kit::RawLon(2.0), {}, 0));
  // The bytes are copied into a vector declared at the top of the test, so the storage behind the
  // view outlives the run and the records queued in it.
  file.assign(block.bytes().begin(), block.bytes().end());

  CXmlOutput out;
  out.OpenInMemory();
  CConsole console = CConsole::InMemory();
  // The base of 0x200 makes file offsets differ from offsets in the buffer, so the checks below
  // show that queued records report their place in the file.
  ByteView view(file.data(), file.size(), 0x200);
  CRunContext run(view, out, console, "kit.xml");
  CObjectSection section(run, SectionEntry{});
  section.ProcessSubsection(0, 3, view);

  EXPECT_EQ(kit::Unix(out.Document()), Object(""));
  // Ends the test on a wrong count, ahead of front() and back(), which need a vector that is not
  // empty.
  ASSERT_EQ(run.objectList.size(), 2u);
  std::vector<CObjectListEntry> groups = run.objectList.Left();
  const CObjectListEntry& first = groups.front();
  const CObjectListEntry& second = groups.back();
  EXPECT_EQ(first.m_dwLat, kit::RawLat(45.0));
  EXPECT_EQ(first.m_dwLon, kit::RawLon(1.0));
  EXPECT_EQ(first.m_pRecord.FileOffset(), 0x200u);
  EXPECT_EQ(first.m_pRecord.size(), 32u);
  EXPECT_EQ(second.m_dwLat, kit::RawLat(46.0));
  EXPECT_EQ(second.m_dwLon, kit::RawLon(2.0));
  // The first group takes 32 bytes and the plain object 28, so the second group is found at 0x200
  // + 60, in the order the records were stored.
  EXPECT_EQ(second.m_pRecord.FileOffset(), 0x200u + 32 + 28);
}

}  // namespace
}  // namespace morvane
