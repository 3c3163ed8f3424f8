#include "xref/name_list.h"

#include "driver/handlers.h"

namespace morvane {

HandlerPtr NewNameListSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNameListSection>(run, entry);
}

void CNameListSection::ProcessSubsection(uint32_t, uint32_t, ByteView) {}

}  // namespace morvane
