// Reporting damaged input, the walk over records that open with an id and
// a size, and the table kind of the sub-records a record may hold.
//
// A record that would run past its container, or whose size cannot hold its
// own header, is not read: one console line names it and its file offset,
// and the walk of that container ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

#include "bytes/byte_view.h"
#include "bytes/line_sink.h"

namespace morvane {

// The header of most records: an id, and a size that counts the whole
// record.
struct RecordHeader : Layout<6> {
  static constexpr Field<uint16_t> kId{0};
  static constexpr Field<uint32_t> kSize{2};  // the whole record with its sub-records
  // The bytes that must be there before the id and the size can be read.
  static constexpr size_t kIdAndSize = kLength;
  static uint32_t Size(ByteView container, size_t at) { return container.Get(kSize, at); }
};

// "Error: <what> at 0x<offset> runs past the end of its <container>"
void ReportCutShort(CLineSink& console, std::string_view what, uint32_t fileOffset,
                    std::string_view container);
// "Error: <what> at 0x<offset> has an invalid size of <size> bytes"
void ReportBadSize(CLineSink& console, std::string_view what, uint32_t fileOffset, uint32_t size);
// "Error: <what> at 0x<offset> overlaps data already read in this section";
// the caller passes over what it names.
void ReportOverlap(CLineSink& console, std::string_view what, uint32_t fileOffset);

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
// (kComplete), or at a record whose size is below its least size (and the
// length of a Header) or that runs past the container (kDamaged, reported).
//
// fn returns true to go on behind the record, false to end the walk; or,
// for a record that takes what follows it along, the bytes from the
// record's start to go on behind (nullopt to end the walk).
template <class Header = RecordHeader, class Check, class Fn>
WalkEnd WalkCheckedRecords(CLineSink& console, ByteView container, std::string_view what,
                           std::string_view containerName, Check&& check, Fn&& fn) {
  size_t pos = 0;
  while (pos < container.size()) {
    if (!container.Has(pos, Header::kIdAndSize)) {
      ReportCutShort(console, what, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    const uint16_t id = container.Get(Header::kId, pos);
    const HeaderCheck header = check(id, container.From(pos));
    if (!header.accept) return WalkEnd::kStopped;
    const std::string_view name = header.what.empty() ? what : header.what;
    const uint32_t size = Header::Size(container, pos);
    if (size < header.minSize || size < Header::kLength) {
      ReportBadSize(console, name, container.FileOffset(pos), size);
      return WalkEnd::kDamaged;
    }
    std::optional<ByteView> record = container.Sub(pos, size);
    if (!record) {
      ReportCutShort(console, name, container.FileOffset(pos), containerName);
      return WalkEnd::kDamaged;
    }
    if constexpr (std::is_same_v<std::invoke_result_t<Fn&, uint16_t, ByteView>, bool>) {
      if (!fn(id, *record)) return WalkEnd::kStopped;
      pos += size;
    } else {
      std::optional<size_t> used = fn(id, *record);
      if (!used) return WalkEnd::kStopped;
      pos += *used;
    }
  }
  return WalkEnd::kComplete;
}

// The same walk for records of any id whose least size is `minSize`.
template <class Fn>
WalkEnd WalkRecords(CLineSink& console, ByteView container, std::string_view what,
                    std::string_view containerName, uint32_t minSize, Fn&& fn) {
  return WalkCheckedRecords(
      console, container, what, containerName,
      [minSize](uint16_t, ByteView) {
        return HeaderCheck{true, minSize, {}};
      },
      fn);
}

// One row of a table of the sub-records a record may hold: the id, the
// least size of its layout (its header included), its name in the damage
// line of one that is shorter, and its writer, a pointer to a function or
// to a member function that the walk calls with its context and the
// sub-record. A writer returns nothing, or false to end the walk.
template <class Write>
struct SubrecordKind {
  uint16_t id;
  uint32_t minLength;
  std::string_view what;
  Write write;
};

// The row of `id`, or nullptr.
template <class Write, size_t N>
constexpr const SubrecordKind<Write>* FindKind(const SubrecordKind<Write> (&kinds)[N],
                                               uint16_t id) {
  for (const SubrecordKind<Write>& kind : kinds) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

// How a walk over a sub-record table ended; `tooShort` is the row of a
// sub-record that was shorter than its layout (the walk has reported it).
template <class Write>
struct SubrecordWalk {
  WalkEnd end = WalkEnd::kComplete;
  const SubrecordKind<Write>* tooShort = nullptr;
};

// Walks the sub-records of `container`, each opening with a RecordHeader,
// and hands each whose id has a row in `kinds` to the row's writer. One
// shorter than its row's least size is reported ("has an invalid size")
// and ends the walk. For an id without a row, unknown(id) is asked as soon
// as the header is there: true passes over the sub-record by its size,
// false ends the walk (unknown has said why).
template <class Write, size_t N, class Context, class Unknown>
SubrecordWalk<Write> WalkSubrecords(CLineSink& console, ByteView container, std::string_view what,
                                    std::string_view containerName,
                                    const SubrecordKind<Write> (&kinds)[N], Context& context,
                                    Unknown&& unknown) {
  SubrecordWalk<Write> walk;
  const SubrecordKind<Write>* kind = nullptr;
  auto check = [&](uint16_t id, ByteView) {
    kind = FindKind(kinds, id);
    return HeaderCheck{kind != nullptr || unknown(id)};
  };
  walk.end = WalkCheckedRecords(
      console, container, what, containerName, check, [&](uint16_t, ByteView sub) {
        if (!kind) return true;
        if (sub.size() < kind->minLength) {
          ReportBadSize(console, kind->what, sub.FileOffset(), static_cast<uint32_t>(sub.size()));
          walk.tooShort = kind;
          return false;
        }
        if constexpr (std::is_void_v<std::invoke_result_t<Write, Context&, ByteView>>) {
          std::invoke(kind->write, context, sub);
          return true;
        } else {
          return static_cast<bool>(std::invoke(kind->write, context, sub));
        }
      });
  if (walk.tooShort) walk.end = WalkEnd::kDamaged;
  return walk;
}

}  // namespace morvane
