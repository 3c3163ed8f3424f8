#include "bytes/damage.h"

namespace morvane {

void ReportCutShort(CConsole& console, std::string_view what, uint32_t fileOffset,
                    std::string_view container) {
  console.OutF("Error: %s at 0x%x runs past the end of its %s", what, fileOffset, container);
}

void ReportBadSize(CConsole& console, std::string_view what, uint32_t fileOffset, uint32_t size) {
  console.OutF("Error: %s at 0x%x has an invalid size of %u bytes", what, fileOffset, size);
}

}  // namespace morvane
