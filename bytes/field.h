// The fields of a record layout.
//
// A field is its offset from the record's first byte; its type says how
// wide it is and how its bytes are read (ByteView::Get), so a layout states
// both once and every read of the field agrees with it.
//
//   struct StartRecord : Layout<24> {
//     static constexpr Field<uint32_t> kLon{8};
//     ...
//   };
//   record.Get(StartRecord::kLon)
//
// A layout derived from Layout<N> has a fixed part of N bytes (its kLength),
// and a field declared in it that does not lie inside those bytes does not
// compile. Runs of entries and texts, whose extent is only known from the
// record, keep plain offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace morvane {

template <class T>
struct Field {
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                    std::is_same_v<T, uint32_t> || std::is_same_v<T, int8_t> ||
                    std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                    std::is_same_v<T, float>,
                "a field is a little-endian integer of 1, 2 or 4 bytes or a 4-byte float");
  size_t offset;

  // The offset of the byte behind the field.
  constexpr size_t End() const { return offset + sizeof(T); }
};

// Not defined, and not constexpr: a field that lies past its layout's end
// calls it while it is built at compile time, which does not compile.
void FieldLiesPastTheEndOfItsLayout();

template <size_t Length>
struct Layout {
  static constexpr size_t kLength = Length;

  // A field of this layout: built only at compile time, and only inside
  // the layout's Length bytes.
  template <class T>
  struct Field : morvane::Field<T> {
    consteval Field(size_t offset) : morvane::Field<T>{offset} {
      if (offset > Length || sizeof(T) > Length - offset) FieldLiesPastTheEndOfItsLayout();
    }
  };
};

}  // namespace morvane
