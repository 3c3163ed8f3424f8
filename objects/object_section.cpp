#include "objects/object_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewObjectSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CObjectSection>(run, entry);
}

void CObjectSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
