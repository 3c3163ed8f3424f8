// Taxiway signs, written inside the airport whose taxiway points hold them.
#include <fmt/compile.h>

#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "objects/object_records.h"

namespace morvane {

void WriteTaxiwaySigns(CRunContext& run, const CObjectListEntry& signs) {
  using S = TaxiwaySignRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  const ByteView group = signs.m_pRecord;
  // The count ends the group's fixed part.
  if (!group.Has(0, TaxiwaySignGroupRecord::kLength)) {
    ReportCutShort(run.console, "taxiway sign count",
                   group.FileOffset(TaxiwaySignGroupRecord::kSignCount.offset), "record");
    return;
  }
  uint32_t count = group.Get(TaxiwaySignGroupRecord::kSignCount);
  size_t pos = TaxiwaySignGroupRecord::kSigns;
  for (uint32_t i = 0; i < count; ++i) {
    // The fixed fields end where the label begins.
    ByteView sign = group.From(pos);
    if (!sign.Has(0, S::kLength)) {
      ReportCutShort(run.console, "taxiway sign", sign.FileOffset(), "record");
      return;
    }
    const float east = sign.Get(S::kEast);
    const float north = sign.Get(S::kNorth);
    const uint16_t heading = sign.Get(S::kHeading);
    const uint8_t size = sign.Get(S::kSize);
    const uint8_t justification = sign.Get(S::kJustification);
    if (!sign.HasCString(S::kLabel)) {
      ReportCutShort(run.console, "taxiway sign label", sign.FileOffset(S::kLabel), "record");
      return;
    }
    std::string_view label = sign.CString(S::kLabel);

    xmlOut.Write("  <TaxiwaySign\r\n");
    xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), Latitude{LatWithBias(signs.m_dwLat, north)});
    xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"),
               Longitude{LonWithBias(signs.m_dwLat, signs.m_dwLon, east)});
    xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n"), Fixed<2>(heading * kDegreesPerAngleUnit));
    xmlOut.Row(FMT_COMPILE("    size=\"SIZE{}\"\r\n"), size);
    if (justification == 1) {
      xmlOut.Write("    justification=\"LEFT\"\r\n");
    } else {
      xmlOut.Write("    justification=\"RIGHT\"\r\n");
    }
    xmlOut.Row(FMT_COMPILE("    label=\"{}\"/>\r\n\r\n"), Text{label});

    // The next sign begins behind the label's zero byte, moved on to an even
    // file offset.
    pos += S::kLabel + label.size() + 1;
    if (group.FileOffset(pos) % 2 != 0) ++pos;
  }
}

}  // namespace morvane
