#include "boundaries/exclusion_section.h"

#include <string_view>

#include "bytes/damage.h"
#include "decode/coords.h"
#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewExclusionSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CExclusionSection>(run, entry);
}

namespace {

struct ExclusionFlag {
  uint16_t bit;
  std::string_view line;
};

constexpr ExclusionFlag kExclusionFlags[] = {
    {0x010, "  excludeBeaconObjects=\"TRUE\"\n"},
    {0x020, "  excludeEffectObjects=\"TRUE\"\n"},
    {0x040, "  excludeGenericBuildingObjects=\"TRUE\"\n"},
    {0x080, "  excludeLibraryObjects=\"TRUE\"\n"},
    {0x100, "  excludeTaxiwaySignObjects=\"TRUE\"\n"},
    {0x200, "  excludeTriggerObjects=\"TRUE\"\n"},
    {0x400, "  excludeWindsockObjects=\"TRUE\"\n"},
};

}  // namespace

// A short record at the end of the subsection is reported and not written.
void CExclusionSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  for (size_t pos = 0; pos < data.size(); pos += ExclusionRecord::kSize) {
    std::optional<ByteView> record = data.Sub(pos, ExclusionRecord::kSize);
    if (!record) {
      ReportCutShort(console, "exclusion rectangle", data.FileOffset(pos), "subsection");
      return;
    }
    xmlOut.WriteString("<ExclusionRectangle\n");
    xmlOut.Format("  latitudeMinimum=\"%s\"\n", LatToString(record->U32(ExclusionRecord::kLatMin)));
    xmlOut.Format("  latitudeMaximum=\"%s\"\n", LatToString(record->U32(ExclusionRecord::kLatMax)));
    xmlOut.Format("  longitudeMinimum=\"%s\"\n",
                  LonToString(record->U32(ExclusionRecord::kLonMin)));
    xmlOut.Format("  longitudeMaximum=\"%s\"\n",
                  LonToString(record->U32(ExclusionRecord::kLonMax)));
    const uint16_t flags = record->U16(ExclusionRecord::kFlags);
    if (flags == ExclusionRecord::kExcludeAll) {
      xmlOut.WriteString("  excludeAllObjects=\"TRUE\"/>\n\n");
      continue;
    }
    xmlOut.WriteString("  excludeAllObjects=\"FALSE\"\n");
    for (const ExclusionFlag& flag : kExclusionFlags) {
      if (flags & flag.bit) xmlOut.WriteString(flag.line);
    }
    xmlOut.WriteString("/>\n\n");
  }
}

}  // namespace morvane
