#include "navaids/vor_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewNavaidSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNavaidSection>(run, entry);
}

void CNavaidSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

void CIlsListEntry::WriteIls(CRunContext&, int) {}

}  // namespace morvane
