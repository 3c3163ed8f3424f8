// Taxiway signs, written inside the airport whose taxiway points hold them.
#include <fmt/compile.h>

#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/text.h"
#include "driver/damage.h"
#include "objects/object_records.h"
#include "objects/object_section.h"

namespace morvane {

void CObjectListEntry::WriteTaxiwaySigns(CRunContext& run) {
  using S = TaxiwaySignRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  ByteView group = m_pRecord;
  if (!group.Has(TaxiwaySignGroupRecord::kSignCount, 4)) {
    ReportCutShort(run.console, "taxiway sign count",
                   group.FileOffset(TaxiwaySignGroupRecord::kSignCount), "record");
    return;
  }
  uint32_t count = group.U32(TaxiwaySignGroupRecord::kSignCount);
  size_t pos = TaxiwaySignGroupRecord::kSigns;
  for (uint32_t i = 0; i < count; ++i) {
    ByteView sign = group.From(pos);
    if (!sign.Has(0, S::kLabel)) {
      ReportCutShort(run.console, "taxiway sign", sign.FileOffset(), "record");
      return;
    }
    if (!sign.HasCString(S::kLabel)) {
      ReportCutShort(run.console, "taxiway sign label", sign.FileOffset(S::kLabel), "record");
      return;
    }
    std::string_view label = sign.CString(S::kLabel);

    xmlOut.Write("  <TaxiwaySign\r\n");
    xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"),
               Latitude{LatWithBias(m_dwLat, sign.F32(S::kNorth))});
    xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"),
               Longitude{LonWithBias(m_dwLat, m_dwLon, sign.F32(S::kEast))});
    xmlOut.Row(FMT_COMPILE("    heading=\"{}\"\r\n"),
               Fixed<2>(sign.U16(S::kHeading) * kDegreesPerAngleUnit));
    xmlOut.Row(FMT_COMPILE("    size=\"SIZE{}\"\r\n"), sign.U8(S::kSize));
    if (sign.U8(S::kJustification) == 1) {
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
