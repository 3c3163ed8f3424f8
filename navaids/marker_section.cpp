/*
 * Writes marker beacon records as Marker elements. ProcessSubsection gives WalkCheckedRecords two
 * callbacks: `check` judges a record by its header, and the other passes the record to
 * WriteMarker, which reads its fields at fixed offsets and converts them to text. Nothing is
 * stored between records except the running count.
 */
#include "navaids/marker_section.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/units.h"

namespace morvane {

HandlerPtr NewMarkerSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CMarkerSection>(run, entry);
}

namespace {

struct MarkerRecord : Layout<26> {
  static constexpr uint16_t kRecordId = 0x18;
  static constexpr Field<uint8_t> kHeading{6};  // 1/256 of a full circle
  static constexpr Field<uint8_t> kType{7};
  static constexpr Field<uint32_t> kLon{8};       // raw
  static constexpr Field<uint32_t> kLat{12};      // raw
  static constexpr Field<int32_t> kAltitude{16};  // millimetres
  static constexpr Field<uint32_t> kIdent{20};    // identifier field
  static constexpr Field<uint16_t> kRegion{24};   // region in bits 0-10
};

// 360 / 256: a stored 64 becomes 90 degrees, and the highest value, 255, gives 358.59375, so 360
// is never reached.
constexpr double kDegreesPerHeadingStep = 1.40625;

// Indexed by the stored type, so the order of the lines carries the meaning: 0 is INNER, 3 is
// BACKCOURSE. From 4 on WriteMarker falls back to the empty type below.
constexpr Literal kMarkerTypeLines[] = {
    "  type=\"INNER\"\r\n",
    "  type=\"MIDDLE\"\r\n",
    "  type=\"OUTER\"\r\n",
    "  type=\"BACKCOURSE\"\r\n",
};
constexpr Literal kUnknownMarkerTypeLine = "  type=\"\"\r\n";

void WriteMarker(CXmlOutput& xmlOut, ByteView record) {
  uint8_t type = record.Get(MarkerRecord::kType);
  std::string ident = IdentToString(record.Get(MarkerRecord::kIdent));
  std::string region = RegionToString(record.Get(MarkerRecord::kRegion) & kRegionMask);

  xmlOut.Write("<Marker\r\n");
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(record.Get(MarkerRecord::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(record.Get(MarkerRecord::kLon)));
  xmlOut.Row(FMT_COMPILE("  alt=\"{}M\"\r\n"),
             Fixed<4>(record.Get(MarkerRecord::kAltitude) * kMetresPerMillimetre));
  xmlOut.Write(type < std::size(kMarkerTypeLines) ? kMarkerTypeLines[type]
                                                  : kUnknownMarkerTypeLine);
  xmlOut.Row(FMT_COMPILE("  heading=\"{}\"\r\n"),
             Fixed<1>(record.Get(MarkerRecord::kHeading) * kDegreesPerHeadingStep));
  if (!ident.empty()) xmlOut.Row(FMT_COMPILE("  ident=\"{}\"\r\n"), ident);
  // The "/>" that closes the element is part of the region line, so a marker without a region
  // needs a closing line of its own.
  if (!region.empty()) {
    xmlOut.Row(FMT_COMPILE("  region=\"{}\"\r\n/>\r\n\r\n"), region);
  } else {
    xmlOut.Write("  />\r\n");
  }
}

}  // namespace

void CMarkerSection::ProcessSubsection(uint32_t, uint32_t count, ByteView data) {
  uint32_t seen = 0;
  auto check = [&](uint16_t id, ByteView at) {
    // `count` only leads to a warning and refuses nothing: with a count of 2, the third and the
    // fourth record each print it. A record with a wrong id is counted as well.
    if (++seen > count) console.Out("Warning: more records in Marker section than expected");
    if (id != MarkerRecord::kRecordId) {
      console.Out(fmt::format(FMT_COMPILE("Error: illegal record in Marker section at {:>16X}"),
                              at.FileOffset()));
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
