// Record layouts that must not compile: each case is built on its own
// (-DFIELD_CASE=n) and the build must fail; case 0 is the control that must
// compile, so that a failure is the layout's own.
#include <cstddef>
#include <cstdint>

#include "bytes/byte_view.h"

namespace morvane {

struct TenBytes : Layout<10> {
#if FIELD_CASE == 0
  static constexpr Field<uint32_t> kLast{6};
  static constexpr Field<uint8_t> kLastByte{9};
#elif FIELD_CASE == 1
  // A field whose last byte lies behind the layout.
  static constexpr Field<uint32_t> kLast{7};
#elif FIELD_CASE == 2
  // A field that begins at the layout's end.
  static constexpr Field<uint8_t> kLastByte{10};
#elif FIELD_CASE == 3
  // A field that begins far past the layout's end.
  static constexpr Field<uint16_t> kFar{SIZE_MAX - 1};
#elif FIELD_CASE == 4
  // A width that no field of the file has.
  static constexpr Field<uint64_t> kWide{0};
#endif
};

uint32_t ReadFields(ByteView record, size_t at) {
#if FIELD_CASE == 5
  // A field of a layout whose offset is only known at run time.
  const TenBytes::Field<uint16_t> field{at};
  return record.Get(field);
#else
  (void)at;
  return record.Get(Field<uint32_t>{0});
#endif
}

}  // namespace morvane
