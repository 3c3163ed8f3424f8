// Taxiway signs, written inside the airport whose taxiway points hold them.
#include "airport/airport_section.h"
#include "bytes/damage.h"
#include "decode/coords.h"
#include "objects/object_records.h"

namespace morvane {

void WriteTaxiwaySigns(CRunContext& run, const CObjectListEntry& signs) {
  using S = TaxiwaySignRecord;
  CXmlOutput& xmlOut = run.xmlOut;
  ByteView group = signs.m_pRecord;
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

    xmlOut.WriteString("  <TaxiwaySign\n");
    xmlOut.Format("    lat=\"%s\"\n", FormatLat(LatWithBias(signs.m_dwLat, sign.F32(S::kNorth))));
    xmlOut.Format("    lon=\"%s\"\n",
                  FormatLon(LonWithBias(signs.m_dwLat, signs.m_dwLon, sign.F32(S::kEast))));
    xmlOut.Format("    heading=\"%.2f\"\n", sign.U16(S::kHeading) * kDegreesPerAngleUnit);
    xmlOut.Format("    size=\"SIZE%d\"\n", sign.U8(S::kSize));
    if (sign.U8(S::kJustification) == 1) {
      xmlOut.WriteString("    justification=\"LEFT\"\n");
    } else {
      xmlOut.WriteString("    justification=\"RIGHT\"\n");
    }
    xmlOut.Format("    label=\"%s\"/>\n\n", Text{label});

    // The next sign begins behind the label's zero byte, moved on to an even
    // file offset.
    pos += S::kLabel + label.size() + 1;
    if (group.FileOffset(pos) % 2 != 0) ++pos;
  }
}

}  // namespace morvane
