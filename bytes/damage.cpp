/*
 * Formats each kind of damage into one finished line, without a line break, and hands it to the
 * sink; nothing here ends a walk, so the caller must stop or skip by itself.
 */
#include "bytes/damage.h"

#include <fmt/compile.h>
#include <fmt/format.h>

namespace morvane {

void ReportCutShort(CLineSink& console, std::string_view what, uint32_t fileOffset,
                    std::string_view container) {
  console.Out(fmt::format(FMT_COMPILE("Error: {} at 0x{:x} runs past the end of its {}"), what,
                          fileOffset, container));
}

void ReportBadSize(CLineSink& console, std::string_view what, uint32_t fileOffset, uint32_t size) {
  // Offset in hex, size in decimal: 4096 and 4 give "at 0x1000 has an invalid size of 4 bytes".
  console.Out(fmt::format(FMT_COMPILE("Error: {} at 0x{:x} has an invalid size of {} bytes"), what,
                          fileOffset, size));
}

void ReportOverlap(CLineSink& console, std::string_view what, uint32_t fileOffset) {
  console.Out(
      fmt::format(FMT_COMPILE("Error: {} at 0x{:x} overlaps data already read in this section"),
                  what, fileOffset));
}

}  // namespace morvane
