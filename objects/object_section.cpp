#include "objects/object_section.h"

#include <fmt/compile.h>

#include <memory>
#include <string>
#include <string_view>

#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "decode/value_names.h"
#include "driver/damage.h"
#include "driver/handlers.h"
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
constexpr uint16_t kTaxiwaySignGroupKind = 5;
constexpr uint16_t kTriggerKind = 7;
// Kinds from here on belong to the newer FS X format.
constexpr uint16_t kFirstNewerKind = 8;

// The kinds that have a child element. Kinds 0 and 6 write the header only.
struct ObjectKind {
  uint16_t kind;
  void (CObjectSection::*write)(ByteView data);
};
constexpr ObjectKind kObjectKinds[] = {
    {kGenericBuildingKind, &CObjectSection::WriteGenericBuilding},
    {kLibraryObjectKind, &CObjectSection::WriteLibraryObject},
    {kWindsockKind, &CObjectSection::WriteWindsock},
    {kEffectKind, &CObjectSection::WriteEffect},
    {kTriggerKind, &CObjectSection::WriteTrigger},
};

constexpr std::string_view kImageComplexityNames[] = {
    "VERY_SPARSE", "SPARSE", "NORMAL", "DENSE", "VERY_DENSE", "EXTREMELY_DENSE"};

// Codes without a name are written as numbers.
std::string ImageComplexityName(uint16_t code) {
  if (code < std::size(kImageComplexityNames)) return std::string(kImageComplexityNames[code]);
  return std::to_string(code);
}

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
constexpr Literal kBeaconLines[] = {
    "    <Beacon type=\"CIVILIAN\" baseType=\"AIRPORT\"/>\r\n",
    "    <Beacon type=\"CIVILIAN\" baseType=\"HELIPORT\"/>\r\n",
    "    <Beacon type=\"CIVILIAN\" baseType=\"SEA_BASE\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"AIRPORT\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"HELIPORT\"/>\r\n",
    "    <Beacon type=\"MILITARY\" baseType=\"SEA_BASE\"/>\r\n",
};

double Degrees(uint16_t angle) { return angle * kDegreesPerAngleUnit; }

// True when `count` vertices fit in `data` from `at` on.
bool VerticesFit(ByteView data, size_t at, uint32_t count) {
  return data.Has(at, 0) && count <= (data.size() - at) / TriggerVertex::kLength;
}

}  // namespace

void CObjectSection::ProcessSubsection(uint32_t, uint32_t, ByteView block) {
  size_t pos = 0;
  while (pos < block.size()) {
    if (!block.Has(pos, ObjectRecordHeader::kSize + 2)) {
      ReportCutShort(console, "scenery object", block.FileOffset(pos), "subsection");
      return;
    }
    uint16_t kind = block.U16(pos + ObjectRecordHeader::kKind);
    if (kind >= kFirstNewerKind) {
      console.Out("This file contains FS X specific code that cannot be analyzed by this program");
      return;
    }
    uint16_t size = block.U16(pos + ObjectRecordHeader::kSize);
    if (size < ObjectRecordHeader::kLength) {
      ReportBadSize(console, "scenery object", block.FileOffset(pos), size);
      return;
    }
    std::optional<ByteView> record = block.Sub(pos, size);
    if (!record) {
      ReportCutShort(console, "scenery object", block.FileOffset(pos), "subsection");
      return;
    }
    pos += size;

    if (kind == kTaxiwaySignGroupKind) {
      auto entry = std::make_unique<CObjectListEntry>();
      entry->m_dwLat = record->U32(ObjectRecordHeader::kLat);
      entry->m_dwLon = record->U32(ObjectRecordHeader::kLon);
      entry->m_pRecord = *record;
      m_run.objectList.push_back(std::move(entry));
      continue;
    }

    // A record too short for its kind is reported before any of its lines
    // is written, so that no half object reaches the document.
    ByteView data = record->From(ObjectRecordHeader::kLength);
    if (!KindDataFits(kind, data)) return;
    WriteObjectHeader(*record);
    for (const ObjectKind& k : kObjectKinds) {
      if (k.kind == kind) (this->*k.write)(data);
    }
    bool intact = true;
    if (kind == kLibraryObjectKind && pos < block.size() &&
        block.U16(pos + AttachedObjectRecord::kId) == kAttachedObjectId) {
      std::optional<size_t> used = WriteAttachedObject(block.From(pos));
      if (used) {
        pos += *used;
      } else {
        intact = false;
      }
    }
    xmlOut.Write("</SceneryObject>\r\n\r\n");
    if (!intact) return;
  }
}

bool CObjectSection::KindDataFits(uint16_t kind, ByteView data) {
  auto fits = [&](bool ok, std::string_view what, size_t at) {
    if (!ok) ReportCutShort(console, what, data.FileOffset(at), "record");
    return ok;
  };
  switch (kind) {
    case kGenericBuildingKind:
      return fits(data.Has(0, GenericBuildingLength(data)), "generic building data", 0);
    case kLibraryObjectKind:
      return fits(data.Has(0, LibraryObjectRecord::kLength), "library object data", 0);
    case kWindsockKind:
      return fits(data.Has(0, WindsockRecord::kLength), "windsock data", 0);
    case kEffectKind:
      return fits(data.Has(0, EffectRecord::kParams), "effect data", 0) &&
             fits(data.HasCString(EffectRecord::kName), "effect name", EffectRecord::kName) &&
             fits(data.U8(EffectRecord::kParams) == 0 || data.HasCString(EffectRecord::kParams),
                  "effect parameter text", EffectRecord::kParams);
    case kTriggerKind: {
      if (!fits(data.Has(0, TriggerRecord::kLength), "trigger data", 0)) return false;
      bool refuel = data.U16(TriggerRecord::kType) == 0;
      size_t countAt =
          refuel ? RefuelTriggerRecord::kVertexCount : WeatherTriggerRecord::kVertexCount;
      size_t verticesAt = refuel ? RefuelTriggerRecord::kVertices : WeatherTriggerRecord::kVertices;
      return fits(data.Has(0, verticesAt), "trigger data", 0) &&
             fits(VerticesFit(data, verticesAt, data.U32(countAt)), "trigger vertex list",
                  verticesAt);
    }
    default:
      return true;
  }
}

void CObjectSection::WriteObjectHeader(ByteView record) {
  using H = ObjectRecordHeader;
  xmlOut.Write("<SceneryObject\r\n");
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(record.U32(H::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(record.U32(H::kLon)));
  xmlOut.Row(FMT_COMPILE("  alt=\"{}M\"\r\n"), Fixed<4>(record.U32(H::kAltitude) * 0.001));
  if (record.U16(H::kAltitudeIsAgl) == 1) {
    xmlOut.Write("  altitudeIsAgl=\"TRUE\"\r\n");
  } else {
    xmlOut.Write("  altitudeIsAgl=\"FALSE\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("  pitch=\"{}\"\r\n"), Fixed<2>(Degrees(record.U16(H::kPitch))));
  xmlOut.Row(FMT_COMPILE("  bank=\"{}\"\r\n"), Fixed<2>(Degrees(record.U16(H::kBank))));
  xmlOut.Row(FMT_COMPILE("  heading=\"{}\"\r\n"), Fixed<2>(Degrees(record.U16(H::kHeading))));
  xmlOut.Row(FMT_COMPILE("  imageComplexity=\"{}\">\r\n"),
             ImageComplexityName(record.U16(H::kImageComplexity)));
}

void CObjectSection::WriteLibraryObject(ByteView data) {
  using L = LibraryObjectRecord;
  xmlOut.Write("  <LibraryObject\r\n");
  xmlOut.Row(FMT_COMPILE("    name=\"{:08x}{:08x}{:08x}{:08x}\"\r\n"), data.U32(L::kName),
             data.U32(L::kName + 4), data.U32(L::kName + 8), data.U32(L::kName + 12));
  xmlOut.Row(FMT_COMPILE("    scale=\"{}\"/>\r\n"), Fixed<2>(data.F32(L::kScale)));
}

void CObjectSection::WriteWindsock(ByteView data) {
  using W = WindsockRecord;
  xmlOut.Write("  <Windsock\r\n");
  xmlOut.Row(FMT_COMPILE("    poleHeight=\"{}\"\r\n"), Fixed<2>(data.F32(W::kPoleHeight)));
  xmlOut.Row(FMT_COMPILE("    sockLength=\"{}\"\r\n"), Fixed<2>(data.F32(W::kSockLength)));
  if (data.U16(W::kLighted) == 1) {
    xmlOut.Write("    lighted=\"TRUE\">\r\n");
  } else {
    xmlOut.Write("    lighted=\"FALSE\">\r\n");
  }
  xmlOut.Row(FMT_COMPILE("    <PoleColor  red=\"{}\" blue=\"{}\" green=\"{}\"/>\r\n"),
             data.U8(W::kPoleRed), data.U8(W::kPoleBlue), data.U8(W::kPoleGreen));
  xmlOut.Row(FMT_COMPILE("    <SockColor  red=\"{}\" blue=\"{}\" green=\"{}\"/>\r\n"),
             data.U8(W::kSockRed), data.U8(W::kSockBlue), data.U8(W::kSockGreen));
  xmlOut.Write("  </Windsock>\r\n\r\n");
}

void CObjectSection::WriteEffect(ByteView data) {
  xmlOut.Write("  <Effect\r\n");
  xmlOut.Row(FMT_COMPILE("    effectName=\"{}\"\r\n"), Text{data.CString(EffectRecord::kName)});
  if (data.U8(EffectRecord::kParams) != 0) {
    xmlOut.Row(FMT_COMPILE("    effectParams=\"{}\"\r\n"),
               Text{data.CString(EffectRecord::kParams)});
  }
  xmlOut.Write("  />\r\n");
}

void CObjectSection::WriteTrigger(ByteView data) {
  uint16_t type = data.U16(TriggerRecord::kType);
  xmlOut.Write("  <Trigger\r\n");
  if (type == 0) {
    xmlOut.Write("    type=\"REFUEL_REPAIR\"\r\n");
  } else {
    xmlOut.Write("    type=\"WEATHER\"\r\n");
  }
  xmlOut.Row(FMT_COMPILE("    triggerHeight=\"{}\">\r\n"),
             Fixed<2>(data.F32(TriggerRecord::kHeight)));
  if (type == 0) {
    using R = RefuelTriggerRecord;
    uint32_t fuel = data.U32(R::kFuel);
    for (int i = 0; i < kFuelKinds; ++i) {
      uint32_t availability = (fuel >> (2 * i)) & 3;
      if (availability == 0) continue;
      xmlOut.Row(FMT_COMPILE("    <Fuel type=\"{}\"\r\n"), FuelTypeNames[i]);
      xmlOut.Write(kFuelAvailabilityLines[availability]);
    }
    WriteVertices(data.From(R::kVertices), data.U32(R::kVertexCount));
  } else {
    using W = WeatherTriggerRecord;
    WriteVertices(data.From(W::kVertices), data.U32(W::kVertexCount));
    xmlOut.Write("    <TriggerWeatherData\r\n");
    uint16_t weather = data.U16(W::kWeatherType);
    if (weather < std::size(kWeatherTypeLines)) xmlOut.Write(kWeatherTypeLines[weather]);
    xmlOut.Row(FMT_COMPILE("      heading=\"{}\"\r\n"), Fixed<2>(data.F32(W::kHeading)));
    xmlOut.Row(FMT_COMPILE("      scalar=\"{}\"/>\r\n"), Fixed<2>(data.F32(W::kScalar)));
  }
  xmlOut.Write("  </Trigger>\r\n");
}

void CObjectSection::WriteVertices(ByteView vertices, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(i) * TriggerVertex::kLength;
    xmlOut.Row(FMT_COMPILE("    <Vertex biasX=\"{}\" biasZ=\"{}\"/>\r\n"),
               Fixed<3>(vertices.F32(at + TriggerVertex::kBiasX)),
               Fixed<3>(vertices.F32(at + TriggerVertex::kBiasZ)));
  }
}

std::optional<size_t> CObjectSection::WriteAttachedObject(ByteView rest) {
  using A = AttachedObjectRecord;
  if (!rest.Has(0, A::kHead)) {
    ReportCutShort(console, "attached object", rest.FileOffset(), "subsection");
    return std::nullopt;
  }
  size_t size = rest.U16(A::kLength) + A::kHead;
  std::optional<ByteView> record = rest.Sub(0, size);
  if (!record) {
    ReportCutShort(console, "attached object", rest.FileOffset(), "subsection");
    return std::nullopt;
  }
  if (size < A::kName) {
    ReportBadSize(console, "attached object", rest.FileOffset(), static_cast<uint32_t>(size));
    return std::nullopt;
  }
  if (!record->HasCString(A::kName)) {
    ReportCutShort(console, "attach point name", record->FileOffset(A::kName), "record");
    return std::nullopt;
  }

  if (record->U16(A::kType) != kAttachedBeaconType) {
    console.Out("Error: attachement not of expected type");
  }
  xmlOut.Write("  <AttachedObject\r\n");
  xmlOut.Row(FMT_COMPILE("    attachpointName=\"{}\"\r\n"), Text{record->CString(A::kName)});
  xmlOut.Row(FMT_COMPILE("    pitch=\"{}\"\r\n"), Fixed<2>(Degrees(record->U16(A::kPitch))));
  xmlOut.Row(FMT_COMPILE("    bank=\"{}\"\r\n"), Fixed<2>(Degrees(record->U16(A::kBank))));
  xmlOut.Row(FMT_COMPILE("    heading=\"{}\">\r\n"), Fixed<2>(Degrees(record->U16(A::kHeading))));
  uint8_t beacon = record->U8(A::kBeacon);
  if (beacon >= kFirstBeaconCode && beacon - kFirstBeaconCode < std::ssize(kBeaconLines)) {
    xmlOut.Write(kBeaconLines[beacon - kFirstBeaconCode]);
  }
  xmlOut.Write("  </AttachedObject>\r\n");
  return size;
}

}  // namespace morvane
