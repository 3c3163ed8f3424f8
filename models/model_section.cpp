#include "models/model_section.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewModelSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CModelSection>(run, entry);
}

void CModelSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
