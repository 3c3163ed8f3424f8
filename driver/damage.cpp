/*
 * Words the one-line errors for damaged input, with file offsets in hexadecimal and sizes in
 * decimal; they only report, and ending the walk is left to the caller, as WalkCheckedRecords does
 * by returning kDamaged.
 */
#include "driver/damage.h"

#include <fmt/format.h>

namespace morvane {

void ReportCutShort(CConsole& console, std::string_view what, uint32_t fileOffset,
                    std::string_view container) {
  console.OutF("Error: %s at 0x%x runs past the end of its %s", what, fileOffset, container);
}

void ReportBadSize(CConsole& console, std::string_view what, uint32_t fileOffset, uint32_t size) {
  console.OutF("Error: %s at 0x%x has an invalid size of %u bytes", what, fileOffset, size);
}

void ReportOverlap(CConsole& console, std::string_view what, uint32_t fileOffset) {
  console.Out(fmt::format("Error: {} at 0x{:x} overlaps data already read in this section", what,
                          fileOffset));
}

}  // namespace morvane
