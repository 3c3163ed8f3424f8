#include "navaids/marker_section.h"

#include <optional>
#include <string>
#include <string_view>

#include "bytes/damage.h"
#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewMarkerSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CMarkerSection>(run, entry);
}

namespace {

struct MarkerRecord {
  static constexpr uint16_t kRecordId = 0x18;
  static constexpr size_t kHeading = 6;    // u8, 1/256 of a full circle
  static constexpr size_t kType = 7;       // u8
  static constexpr size_t kLon = 8;        // u32, raw
  static constexpr size_t kLat = 12;       // u32, raw
  static constexpr size_t kAltitude = 16;  // i32, millimetres
  static constexpr size_t kIdent = 20;     // u32, identifier field
  static constexpr size_t kRegion = 24;    // u16, region in bits 0-10
  static constexpr size_t kLength = 26;
};

constexpr double kDegreesPerHeadingStep = 1.40625;

constexpr std::string_view kMarkerTypeLines[] = {
    "  type=\"INNER\"\n",
    "  type=\"MIDDLE\"\n",
    "  type=\"OUTER\"\n",
    "  type=\"BACKCOURSE\"\n",
};
constexpr std::string_view kUnknownMarkerTypeLine = "  type=\"\"\n";

void WriteMarker(CXmlOutput& xmlOut, ByteView record) {
  uint8_t type = record.U8(MarkerRecord::kType);
  std::string ident = IdentToString(record.U32(MarkerRecord::kIdent));
  std::string region = RegionToString(record.U16(MarkerRecord::kRegion) & kRegionMask);

  xmlOut.WriteString("<Marker\n");
  xmlOut.Format("  lat=\"%s\"\n", LatToString(record.U32(MarkerRecord::kLat)));
  xmlOut.Format("  lon=\"%s\"\n", LonToString(record.U32(MarkerRecord::kLon)));
  xmlOut.Format("  alt=\"%.4fM\"\n", record.I32(MarkerRecord::kAltitude) * kMetresPerMillimetre);
  xmlOut.WriteString(type < std::size(kMarkerTypeLines) ? kMarkerTypeLines[type]
                                                        : kUnknownMarkerTypeLine);
  xmlOut.Format("  heading=\"%.1f\"\n", record.U8(MarkerRecord::kHeading) * kDegreesPerHeadingStep);
  if (!ident.empty()) xmlOut.Format("  ident=\"%s\"\n", ident);
  if (!region.empty()) {
    xmlOut.Format("  region=\"%s\"\n/>\n\n", region);
  } else {
    xmlOut.WriteString("  />\n");
  }
}

}  // namespace

void CMarkerSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    if (++seen > count) console.Out("Warning: more records in Marker section than expected");
    if (id != MarkerRecord::kRecordId) {
      console.OutF("Error: illegal record in Marker section at %16X", at.FileOffset());
      return HeaderCheck{false};
    }
    return HeaderCheck{true, MarkerRecord::kLength};
  };
  WalkCheckedRecords(console, data, "marker record", "subsection", check,
                     [&](uint16_t, ByteView record) {
                       WriteMarker(xmlOut, record);
                       return true;
                     });
}

}  // namespace morvane
