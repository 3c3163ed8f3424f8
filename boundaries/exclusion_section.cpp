/*
 * Writes each fixed-size record of a subsection as one ExclusionRectangle element: the four limits
 * first, then what is excluded. The flags field either holds one special value that stands for all
 * objects, or a set of bits that each add an attribute line. Nothing is kept between calls.
 */
#include "boundaries/exclusion_section.h"

#include <fmt/compile.h>

#include <string_view>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/coords.h"

namespace morvane {

HandlerPtr NewExclusionSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CExclusionSection>(run, entry);
}

namespace {

// Pairs a bit of the flags field with the complete attribute line written when it is set.
struct ExclusionFlag {
  uint16_t bit;
  Literal line;
};

constexpr ExclusionFlag kExclusionFlags[] = {
    {0x010, "  excludeBeaconObjects=\"TRUE\"\r\n"},
    {0x020, "  excludeEffectObjects=\"TRUE\"\r\n"},
    {0x040, "  excludeGenericBuildingObjects=\"TRUE\"\r\n"},
    {0x080, "  excludeLibraryObjects=\"TRUE\"\r\n"},
    {0x100, "  excludeTaxiwaySignObjects=\"TRUE\"\r\n"},
    {0x200, "  excludeTriggerObjects=\"TRUE\"\r\n"},
    {0x400, "  excludeWindsockObjects=\"TRUE\"\r\n"},
};

}  // namespace

// A short record at the end of the subsection is reported and not written.
void CExclusionSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  // An empty subsection writes nothing. With 50 bytes, the records at 0 and 20 are written and the
  // 10 bytes left at 40 are reported.
  for (size_t pos = 0; pos < data.size(); pos += ExclusionRecord::kLength) {
    std::optional<ByteView> record = data.Sub(pos, ExclusionRecord::kLength);
    if (!record) {
      ReportCutShort(console, "exclusion rectangle", data.FileOffset(pos), "subsection");
      return;
    }
    xmlOut.Write("<ExclusionRectangle\r\n");
    xmlOut.Row(FMT_COMPILE("  latitudeMinimum=\"{}\"\r\n"),
               LatAt(record->Get(ExclusionRecord::kLatMin)));
    xmlOut.Row(FMT_COMPILE("  latitudeMaximum=\"{}\"\r\n"),
               LatAt(record->Get(ExclusionRecord::kLatMax)));
    xmlOut.Row(FMT_COMPILE("  longitudeMinimum=\"{}\"\r\n"),
               LonAt(record->Get(ExclusionRecord::kLonMin)));
    xmlOut.Row(FMT_COMPILE("  longitudeMaximum=\"{}\"\r\n"),
               LonAt(record->Get(ExclusionRecord::kLonMax)));
    const uint16_t flags = record->Get(ExclusionRecord::kFlags);
    // Compares the whole value. Flags of 0x018 contain this bit too, but take the path below and
    // give FALSE with the beacon line.
    if (flags == ExclusionRecord::kExcludeAll) {
      xmlOut.Write("  excludeAllObjects=\"TRUE\"/>\r\n\r\n");
      // The element is already closed by the "/>" just written.
      continue;
    }
    xmlOut.Write("  excludeAllObjects=\"FALSE\"\r\n");
    for (const ExclusionFlag& flag : kExclusionFlags) {
      // The lines follow the order of the table; flags of 0x030 give the beacon line, then the
      // effect line.
      if (flags & flag.bit) xmlOut.Write(flag.line);
    }
    xmlOut.Write("/>\r\n\r\n");
  }
}

}  // namespace morvane
