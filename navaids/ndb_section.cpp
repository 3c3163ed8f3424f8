#include "navaids/ndb_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewNdbSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNdbSection>(run, entry);
}

void CNdbSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

void CNdbListEntry::WriteAirportNdb(CRunContext&) {}

}  // namespace morvane
