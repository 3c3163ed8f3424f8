// Reporting damaged input, and the walk over records that open with a
// RecordHeader (u16 id, u32 size counting the whole record).
//
// A record that would run past its container, or whose size cannot hold its
// own header, is not read: one console line names it and its file offset,
// and the walk of that container ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/byte_view.h"
#include "driver/console.h"

namespace morvane {

struct RecordHeader {
  static constexpr size_t kId = 0;    // u16
  static constexpr size_t kSize = 2;  // u32, the whole record with its sub-records
  static constexpr size_t kLength = 6;
};

// "Error: <what> at 0x<offset> runs past the end of its <container>"
void ReportCutShort(CConsole& console, std::string_view what, uint32_t fileOffset,
                    std::string_view container);
// "Error: <what> at 0x<offset> has an invalid size of <size> bytes"
void ReportBadSize(CConsole& console, std::string_view what, uint32_t fileOffset, uint32_t size);

enum class WalkEnd { kComplete, kStopped, kDamaged };

// Calls fn(uint16_t id, ByteView record) for each record of `container`,
// back to back from its first byte; `record` ends at the record's size. The
// walk ends when fn returns false (kStopped), at the container's end
// (kComplete), or at a record whose size is below `minSize` (at least the
// header) or that runs past the container (kDamaged, reported).
template <class Fn>
WalkEnd WalkRecords(CConsole& console, ByteView container, std::string_view what,
                    std::string_view containerName, uint32_t minSize, Fn&& fn) {
  if (minSize < RecordHeader::kLength) minSize = RecordHeader::kLength;
  size_t pos = 0;
  while (pos < container.size()) {
    if (!container.Has(pos, RecordHeader::kLength)) {
      ReportCutShort(console, what, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    uint16_t id = container.U16(pos + RecordHeader::kId);
    uint32_t size = container.U32(pos + RecordHeader::kSize);
    if (size < minSize) {
      ReportBadSize(console, what, container.FileOffset(pos), size);
      return WalkEnd::kDamaged;
    }
    std::optional<ByteView> record = container.Sub(pos, size);
    if (!record) {
      ReportCutShort(console, what, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    if (!fn(id, *record)) return WalkEnd::kStopped;
    pos += size;
  }
  return WalkEnd::kComplete;
}

}  // namespace morvane
