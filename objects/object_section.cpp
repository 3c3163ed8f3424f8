/*
 * Turns a block of scenery-object records into SceneryObject elements of the XML output.
 * ProcessSubsection walks the block and looks each record's kind up in a table that gives its
 * least length and its writer. A writer first checks what varies in length, then calls
 * BeginObject, which writes the common header and hands back the kind data; the end tag is written
 * by the walk, not by the writer. Taxiway sign groups go to the run's object list instead of the
 * document. A record that cannot be used is reported on the console and ends its callback with
 * nullopt in place of a length.
 */
#include "objects/object_section.h"

#include <fmt/compile.h>

#include <memory>
#include <string>
#include <string_view>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "decode/units.h"
#include "decode/value_names.h"
#include "objects/object_records.h"

namespace morvane {

HandlerPtr NewObjectSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CObjectSection>(run, entry);
}

namespace {

constexpr uint16_t kGenericBuildingKind = 1;
constexpr uint16_t kLibraryObjectKind = 2;
constexpr uint16_t kWindsockKind = 3;
constexpr uint16_t kEffectKind = 4;
// Has no row in the kind table, because the walk sets these records aside before it looks a kind
// up.
constexpr uint16_t kTaxiwaySignGroupKind = 5;
constexpr uint16_t kTriggerKind = 7;
// Kinds from here on belong to the newer FS X format.
constexpr uint16_t kFirstNewerKind = 8;

constexpr std::string_view kImageComplexityNames[] = {
    "VERY_SPARSE", "SPARSE", "NORMAL", "DENSE", "VERY_DENSE", "EXTREMELY_DENSE"};

// Weather trigger types 1 to 4; other types write no type line.
constexpr Literal kWeatherTypeLines[] = {
    "",
    "      type=\"RIDGE_LIFT\"\r\n",
    "      type=\"UNIDIRECTIONAL_TURBULENCE\"\r\n",
    "      type=\"DIRECTIONAL_TURBULENCE\"\r\n",
    "      type=\"THERMAL\"\r\n",
};

// Two-bit fuel availability codes; 0 (not offered) writes nothing.
constexpr Literal kFuelAvailabilityLines[] = {
    "",
    "      availability=\"UNKNOWN\"/>\r\n",
    "      availability=\"PRIOR_REQUEST\"/>\r\n",
    "      availability=\"YES\"/>\r\n",
};

// Beacon codes from kFirstBeaconCode on; other codes write no beacon.
constexpr uint8_t kFirstBeaconCode = 245;
// The index is the code less kFirstBeaconCode, so the order of the lines matters: code 248 gives
// index 3, the military airport. Six lines cover codes 245 to 250.
constexpr Literal kBeaconLines[] = {
    "    <Beacon type=\"CIVILIAN\" baseType=\"AIRPORT\"/>\r\n",
    "    <Beacon type=\"CIVILIAN\" baseType=\"HELIPORT\"/>\r\n",
    "    <Beacon type=\"CIVILIAN\" baseType=\"SEA_BASE\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"AIRPORT\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"HELIPORT\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"SEA_BASE\"/>\r\n",
};

// The angle is unsigned, so the result runs from 0 to just below 360: 16384 gives 90 degrees, and
// a small turn to the negative side appears as a value near 360.
double Degrees(uint16_t angle) { return angle * kDegreesPerAngleUnit; }

// True when `count` vertices fit in `data` from `at` on.
bool VerticesFit(ByteView data, size_t at, uint32_t count) {
  // `at` is tested first, since the unsigned subtraction would wrap if it lay past the end.
  // Dividing the space left, rather than multiplying `count`, keeps a huge count from overflowing.
  // With 30 bytes and `at` 14, 16 bytes are left and at most 2 vertices fit.
  return data.Has(at, 0) && count <= (data.size() - at) / TriggerVertex::kLength;
}

}  // namespace

// The kinds that have a child element, with the least size of a record of
// the kind: its header and the fixed part of its kind data. Kinds 0 and 6
// write the header only. A writer checks the parts of its kind data whose
// length varies before it writes anything, and returns false when they do
// not fit (it has reported what is cut short).
struct CObjectSectionKinds {
  using Kind = SubrecordKind<bool (CObjectSection::*)(ByteView record)>;
  // Least lengths count from the record's first byte, while the kind layouts count from the end of
  // the header, so each row adds the header: a windsock needs 28 + 18 = 46 bytes.
  static constexpr size_t kHead = ObjectRecordHeader::kLength;
  static constexpr Kind kKinds[] = {
      {kGenericBuildingKind, kHead + GenericBuildingRecord::kFields, "generic building data",
       &CObjectSection::WriteGenericBuilding},
      {kLibraryObjectKind, kHead + LibraryObjectRecord::kLength, "library object data",
       &CObjectSection::WriteLibraryObject},
      {kWindsockKind, kHead + WindsockRecord::kLength, "windsock data",
       &CObjectSection::WriteWindsock},
      {kEffectKind, kHead + EffectRecord::kParams, "effect data", &CObjectSection::WriteEffect},
      {kTriggerKind, kHead + TriggerRecord::kLength, "trigger data", &CObjectSection::WriteTrigger},
  };
};

void CObjectSection::ProcessSubsection(uint32_t, uint32_t, ByteView block) {
  auto check = [&](uint16_t kind, ByteView) {
    // Kinds from 8 on are refused here, before the record callback could treat them as header-only
    // objects.
    if (kind >= kFirstNewerKind) {
      console.Out("This file contains FS X specific code that cannot be analyzed by this program");
      return HeaderCheck{false};
    }
    return HeaderCheck{true, ObjectRecordHeader::kLength};
  };
  WalkCheckedRecords<ObjectRecordHeader>(
      console, block, "scenery object", "subsection", check,
      [&](uint16_t kind, ByteView record) -> std::optional<size_t> {
        // Only the raw position and the record are kept; no line is written here. Returning the
        // full size steps over the group as over a written record.
        if (kind == kTaxiwaySignGroupKind) {
          m_run.objectList.Add(CObjectListEntry{record.Get(ObjectRecordHeader::kLat),
                                                record.Get(ObjectRecordHeader::kLon), record});
          return record.size();
        }
        // A record too short for its kind is reported before any of its
        // lines is written, so that no half object reaches the document.
        if (const auto* row = FindKind(CObjectSectionKinds::kKinds, kind)) {
          if (record.size() < row->minLength) {
            // The offset reported is the end of the header, where the kind data should begin.
            ReportCutShort(console, row->what, record.FileOffset(ObjectRecordHeader::kLength),
                           "record");
            return std::nullopt;
          }
          // A writer that returns false has not yet opened the element, so leaving without the end
          // tag keeps the document well-formed.
          if (!(this->*row->write)(record)) return std::nullopt;
        } else {
          WriteObjectHeader(record);
        }
        // An attached object that follows a library object belongs to it.
        size_t used = record.size();
        bool intact = true;
        // The record's place in the block is the difference of the two file offsets. For a block
        // at 1000 and a 48-byte record at 1200, `rest` begins at 200 + 48 = 248.
        ByteView rest = block.From(record.FileOffset() - block.FileOffset() + used);
        if (kind == kLibraryObjectKind && !rest.empty() &&
            rest.Get(AttachedObjectRecord::kId) == kAttachedObjectId) {
          std::optional<size_t> attached = WriteAttachedObject(rest);
          if (attached) {
            // The attached bytes must count as used. Otherwise the walk would meet the id 0x1000
            // as the next object's kind, which the check above refuses.
            used += *attached;
          } else {
            intact = false;
          }
        }
        // Written even when the attached object failed, because the library object is already in
        // the document and its element must be closed before the callback gives up.
        xmlOut.Write("</SceneryObject>\r\n\r\n");
        if (!intact) return std::nullopt;
        return used;
      });
}

// The caller works out `fits`; this only reports a failure and passes the result on, so checks can
// be chained with ||. `at` is an offset in `data` and is turned into a file offset for the
// message.
bool CObjectSection::KindDataHas(ByteView data, bool fits, std::string_view what, size_t at) {
  if (!fits) ReportCutShort(console, what, data.FileOffset(at), "record");
  return fits;
}

// Call this only after the last check that can fail: it opens the element, and a writer that
// returned false afterwards would leave it without an end tag.
ByteView CObjectSection::BeginObject(ByteView record) {
  WriteObjectHeader(record);
  return record.From(ObjectRecordHeader::kLength);
}

// Closes the start tag with the last attribute but leaves the element open for the child that a
// kind writer adds. Kinds without a writer get this header and the end tag alone.
void CObjectSection::WriteObjectHeader(ByteView record) {
  using H = ObjectRecordHeader;
  xmlOut.Write("<SceneryObject\r\n");
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(record.Get(H::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(record.Get(H::kLon)));
  xmlOut.Row(FMT_COMPILE("  alt=\"{}M\"\r\n"),
             Fixed<4>(record.Get(H::kAltitude) * kMetresPerMillimetre));
  if (record.Get(H::kAltitudeIsAgl) == 1) {
    xmlOut.Write("  altitudeIsAgl=\"TRUE\"\r\n");
  } else {
    xmlOut.Write("  altitudeIsAgl=\"FALSE\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("  pitch=\"{}\"\r\n"), Fixed<2>(Degrees(record.Get(H::kPitch))));
  xmlOut.Row(FMT_COMPILE("  bank=\"{}\"\r\n"), Fixed<2>(Degrees(record.Get(H::kBank))));
  xmlOut.Row(FMT_COMPILE("  heading=\"{}\"\r\n"), Fixed<2>(Degrees(record.Get(H::kHeading))));
  xmlOut.Row(FMT_COMPILE("  imageComplexity=\"{}\">\r\n"),
             NameOr(kImageComplexityNames, record.Get(H::kImageComplexity)));
}

// Nothing here varies in length, so the least length in the kind table is check enough and the
// result is always true.
bool CObjectSection::WriteLibraryObject(ByteView record) {
  using L = LibraryObjectRecord;
  ByteView data = BeginObject(record);
  xmlOut.Write("  <LibraryObject\r\n");
  // Each word is padded to eight digits, so the name always has 32; without the padding a word
  // such as 0x1a2b would lose its leading zeros and shift the rest.
  xmlOut.Row(FMT_COMPILE("    name=\"{:08x}{:08x}{:08x}{:08x}\"\r\n"), data.U32(L::kName),
             data.U32(L::kName + 4), data.U32(L::kName + 8), data.U32(L::kName + 12));
  xmlOut.Row(FMT_COMPILE("    scale=\"{}\"/>\r\n"), Fixed<2>(data.Get(L::kScale)));
  return true;
}

bool CObjectSection::WriteWindsock(ByteView record) {
  using W = WindsockRecord;
  ByteView data = BeginObject(record);
  xmlOut.Write("  <Windsock\r\n");
  xmlOut.Row(FMT_COMPILE("    poleHeight=\"{}\"\r\n"), Fixed<2>(data.Get(W::kPoleHeight)));
  xmlOut.Row(FMT_COMPILE("    sockLength=\"{}\"\r\n"), Fixed<2>(data.Get(W::kSockLength)));
  if (data.Get(W::kLighted) == 1) {
    xmlOut.Write("    lighted=\"TRUE\">\r\n");
  } else {
    xmlOut.Write("    lighted=\"FALSE\">\r\n");
  }
  xmlOut.Row(FMT_COMPILE("    <PoleColor  red=\"{}\" blue=\"{}\" green=\"{}\"/>\r\n"),
             data.Get(W::kPoleRed), data.Get(W::kPoleBlue), data.Get(W::kPoleGreen));
  xmlOut.Row(FMT_COMPILE("    <SockColor  red=\"{}\" blue=\"{}\" green=\"{}\"/>\r\n"),
             data.Get(W::kSockRed), data.Get(W::kSockBlue), data.Get(W::kSockGreen));
  xmlOut.Write("  </Windsock>\r\n\r\n");
  return true;
}

bool CObjectSection::WriteEffect(ByteView record) {
  ByteView checked = record.From(ObjectRecordHeader::kLength);
  // The order counts: the parameter text is looked at only once the name has passed. A zero first
  // byte means there are no parameters, which is valid, and the attribute is then left out below.
  if (!KindDataHas(checked, checked.HasCString(EffectRecord::kName), "effect name",
                   EffectRecord::kName) ||
      !KindDataHas(
          checked,
          checked.U8(EffectRecord::kParams) == 0 || checked.HasCString(EffectRecord::kParams),
          "effect parameter text", EffectRecord::kParams)) {
    return false;
  }
  ByteView data = BeginObject(record);
  xmlOut.Write("  <Effect\r\n");
  xmlOut.Row(FMT_COMPILE("    effectName=\"{}\"\r\n"), Text{data.CString(EffectRecord::kName)});
  if (data.U8(EffectRecord::kParams) != 0) {
    xmlOut.Row(FMT_COMPILE("    effectParams=\"{}\"\r\n"),
               Text{data.CString(EffectRecord::kParams)});
  }
  xmlOut.Write("  />\r\n");
  return true;
}

bool CObjectSection::WriteTrigger(ByteView record) {
  ByteView checked = record.From(ObjectRecordHeader::kLength);
  bool refuel = checked.Get(TriggerRecord::kType) == 0;
  size_t verticesAt = refuel ? RefuelTriggerRecord::kVertices : WeatherTriggerRecord::kVertices;
  // The table guarantees only the 6-byte common head. The fixed part of the trigger type, 14 or 20
  // bytes, must be there before the vertex count inside it can be read.
  if (!KindDataHas(checked, checked.Has(0, verticesAt), "trigger data", 0)) return false;
  uint32_t vertexCount = refuel ? checked.Get(RefuelTriggerRecord::kVertexCount)
                                : checked.Get(WeatherTriggerRecord::kVertexCount);
  // The count comes from the file and is checked against the bytes present before any output. A
  // weather trigger with 3 vertices needs 20 + 3 * 8 = 44 bytes of kind data.
  if (!KindDataHas(checked, VerticesFit(checked, verticesAt, vertexCount), "trigger vertex list",
                   verticesAt)) {
    return false;
  }
  ByteView data = BeginObject(record);
  uint16_t type = data.Get(TriggerRecord::kType);
  xmlOut.Write("  <Trigger\r\n");
  if (type == 0) {
    xmlOut.Write("    type=\"REFUEL_REPAIR\"\r\n");
  } else {
    xmlOut.Write("    type=\"WEATHER\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("    triggerHeight=\"{}\">\r\n"),
             Fixed<2>(data.Get(TriggerRecord::kHeight)));
  if (type == 0) {
    using R = RefuelTriggerRecord;
    uint32_t fuel = data.Get(R::kFuel);
    for (int i = 0; i < kFuelKinds; ++i) {
      // Fuel kind i has bits 2i and 2i + 1. For a value of 13, binary 1101, kind 0 has code 1
      // (UNKNOWN) and kind 1 has code 3 (YES).
      uint32_t availability = (fuel >> (2 * i)) & 3;
      // Must come before the Fuel row, which leaves its tag open for the availability line to
      // close; the line for code 0 is empty.
      if (availability == 0) continue;
      xmlOut.Row(FMT_COMPILE("    <Fuel type=\"{}\"\r\n"), FuelTypeNames[i]);
      xmlOut.Write(kFuelAvailabilityLines[availability]);
    }
    WriteVertices(data.From(R::kVertices), data.Get(R::kVertexCount));
  } else {
    using W = WeatherTriggerRecord;
    WriteVertices(data.From(W::kVertices), data.Get(W::kVertexCount));
    xmlOut.Write("    <TriggerWeatherData\r\n");
    uint16_t weather = data.Get(W::kWeatherType);
    // The bound keeps types above 4 from reading past the table; type 0 meets the empty entry. The
    // heading and scalar are written in either case.
    if (weather < std::size(kWeatherTypeLines)) xmlOut.Write(kWeatherTypeLines[weather]);
    xmlOut.Row(FMT_COMPILE("      heading=\"{}\"\r\n"), Fixed<2>(data.Get(W::kHeading)));
    xmlOut.Row(FMT_COMPILE("      scalar=\"{}\"/>\r\n"), Fixed<2>(data.Get(W::kScalar)));
  }
  xmlOut.Write("  </Trigger>\r\n");
  return true;
}

// Does not check `count` itself: WriteTrigger has already made sure that the list fits. `vertices`
// must begin at the first vertex.
void CObjectSection::WriteVertices(ByteView vertices, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(i) * TriggerVertex::kLength;
    xmlOut.Row(FMT_COMPILE("    <Vertex biasX=\"{}\" biasZ=\"{}\"/>\r\n"),
               Fixed<3>(vertices.Get(TriggerVertex::kBiasX, at)),
               Fixed<3>(vertices.Get(TriggerVertex::kBiasZ, at)));
  }
}

// Returns the whole length of the attached record, for the walk to skip, or nullopt after a
// report. All checks come before the first line of output, so a failure leaves no partial child
// element.
std::optional<size_t> CObjectSection::WriteAttachedObject(ByteView rest) {
  using A = AttachedObjectRecord;
  // The length field ends the head.
  if (!rest.Has(0, A::kHead)) {
    ReportCutShort(console, "attached object", rest.FileOffset(), "subsection");
    return std::nullopt;
  }
  // The stored length leaves out the 8-byte head, so a field of 40 means a record of 48 bytes.
  size_t size = rest.Get(A::kLengthAfterHead) + A::kHead;
  std::optional<ByteView> record = rest.Sub(0, size);
  if (!record) {
    ReportCutShort(console, "attached object", rest.FileOffset(), "subsection");
    return std::nullopt;
  }
  // The size may fit the block and still be too small for the fixed fields read below, which take
  // 32 bytes; the length field must therefore be at least 24.
  if (size < A::kName) {
    ReportBadSize(console, "attached object", rest.FileOffset(), static_cast<uint32_t>(size));
    return std::nullopt;
  }
  // Looks in the record and not in `rest`, so that a zero byte in a later record cannot end the
  // name.
  if (!record->HasCString(A::kName)) {
    ReportCutShort(console, "attach point name", record->FileOffset(A::kName), "record");
    return std::nullopt;
  }

  // An unexpected type is only reported; the object is still written from the same fields.
  if (record->Get(A::kType) != kAttachedBeaconType) {
    console.Out("Error: attachement not of expected type");
  }
  xmlOut.Write("  <AttachedObject\r\n");
  xmlOut.Row(FMT_COMPILE("    attachpointName=\"{}\"\r\n"), Text{record->CString(A::kName)});
  xmlOut.Row(FMT_COMPILE("    pitch=\"{}\"\r\n"), Fixed<2>(Degrees(record->Get(A::kPitch))));
  xmlOut.Row(FMT_COMPILE("    bank=\"{}\"\r\n"), Fixed<2>(Degrees(record->Get(A::kBank))));
  xmlOut.Row(FMT_COMPILE("    heading=\"{}\">\r\n"), Fixed<2>(Degrees(record->Get(A::kHeading))));
  uint8_t beacon = record->Get(A::kBeacon);
  // The lower bound is tested first because the difference is a signed int and would be a negative
  // index for codes below 245.
  if (beacon >= kFirstBeaconCode && beacon - kFirstBeaconCode < std::ssize(kBeaconLines)) {
    xmlOut.Write(kBeaconLines[beacon - kFirstBeaconCode]);
  }
  xmlOut.Write("  </AttachedObject>\r\n");
  return size;
}

}  // namespace morvane
