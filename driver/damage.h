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

// "Error: <what> at 0x<offset> overlaps data already read in this section";
// the caller passes over what it names.
void ReportOverlap(CConsole& console, std::string_view what, uint32_t fileOffset);

enum class WalkEnd { kComplete, kStopped, kDamaged };

// What a walk's check says of a record once its header is there, before its
// size field is trusted.
struct HeaderCheck {
  bool accept = true;                        // false: the walk ends here; the check has said why
  uint32_t minSize = RecordHeader::kLength;  // the least size the record can have
  std::string_view what = {};                // its name in the damage lines; empty: the walk's own
};

// Calls fn(uint16_t id, ByteView record) for each record of `container`,
// back to back from its first byte; `record` ends at the record's size. For
// each record, check(uint16_t id, ByteView rest) is asked first, with the
// container from the record on, as soon as the header is there: so a record
// of a foreign kind gets its own message whatever its size field holds. The
// walk ends when check or fn says so (kStopped), at the container's end
// (kComplete), or at a record whose size is below its least size or that
// runs past the container (kDamaged, reported).
template <class Check, class Fn>
WalkEnd WalkCheckedRecords(CConsole& console, ByteView container, std::string_view what,
                           std::string_view containerName, Check&& check, Fn&& fn) {
  size_t pos = 0;
  while (pos < container.size()) {
    if (!container.Has(pos, RecordHeader::kLength)) {
      ReportCutShort(console, what, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    const uint16_t id = container.U16(pos + RecordHeader::kId);
    const HeaderCheck header = check(id, container.From(pos));
    if (!header.accept) return WalkEnd::kStopped;
    const std::string_view name = header.what.empty() ? what : header.what;
    const uint32_t size = container.U32(pos + RecordHeader::kSize);
    if (size < header.minSize || size < RecordHeader::kLength) {
      ReportBadSize(console, name, container.FileOffset(pos), size);
      return WalkEnd::kDamaged;
    }
    std::optional<ByteView> record = container.Sub(pos, size);
    if (!record) {
      ReportCutShort(console, name, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    if (!fn(id, *record)) return WalkEnd::kStopped;
    pos += size;
  }
  return WalkEnd::kComplete;
}

// The same walk for records of any id whose least size is `minSize`.
template <class Fn>
WalkEnd WalkRecords(CConsole& console, ByteView container, std::string_view what,
                    std::string_view containerName, uint32_t minSize, Fn&& fn) {
  return WalkCheckedRecords(
      console, container, what, containerName,
      [minSize](uint16_t, ByteView) {
        return HeaderCheck{true, minSize, {}};
      },
      fn);
}

}  // namespace morvane
