#include "bytes/field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "bytes/byte_view.h"

namespace morvane {
namespace {

// FE FF | 78 56 34 12 | 00 00 80 BF: -2 in one and two bytes, 0x12345678,
// and -1.0 as a float; the view of the test ends before the two AA bytes.
const std::vector<uint8_t> kBytes = {0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12,
                                     0x00, 0x00, 0x80, 0xBF, 0xAA, 0xAA};
constexpr size_t kViewSize = 10;

struct TenBytes : Layout<10> {
  static constexpr Field<uint16_t> kFirst{0};
  static constexpr Field<float> kLast{6};
};
static_assert(TenBytes::kLength == 10);
static_assert(TenBytes::kLast.End() == 10);
// A field is read as its own type, a layout's field too.
static_assert(std::is_same_v<decltype(ByteView().Get(TenBytes::kLast)), float>);
static_assert(std::is_same_v<decltype(ByteView().Get(Field<int16_t>{0})), int16_t>);

// Each width and signedness, inside the view and past its end: a field
// that does not wholly fit reads as 0.
TEST(Field, ReadsItsWidthAndSignednessInsideTheView) {
  struct Case {
    const char* what;
    double (*read)(const ByteView&);
    double value;
  } cases[] = {
      {"u8", [](const ByteView& v) -> double { return v.Get(Field<uint8_t>{0}); }, 254},
      {"i8", [](const ByteView& v) -> double { return v.Get(Field<int8_t>{0}); }, -2},
      {"u16", [](const ByteView& v) -> double { return v.Get(Field<uint16_t>{0}); }, 65534},
      {"i16", [](const ByteView& v) -> double { return v.Get(Field<int16_t>{0}); }, -2},
      {"u32", [](const ByteView& v) -> double { return v.Get(Field<uint32_t>{2}); }, 0x12345678},
      {"i32", [](const ByteView& v) -> double { return v.Get(Field<int32_t>{6}); }, -1082130432.0},
      {"float", [](const ByteView& v) -> double { return v.Get(TenBytes::kLast); }, -1.0},
      {"u16 of the record at 4",
       [](const ByteView& v) -> double { return v.Get(TenBytes::kFirst, 4); }, 0x1234},
      {"u8 at the end", [](const ByteView& v) -> double { return v.Get(Field<uint8_t>{10}); }, 0},
      {"i8 far outside", [](const ByteView& v) -> double { return v.Get(Field<int8_t>{SIZE_MAX}); },
       0},
      {"u16 over the end", [](const ByteView& v) -> double { return v.Get(Field<uint16_t>{9}); },
       0},
      {"i16 of the record at 8",
       [](const ByteView& v) -> double { return v.Get(Field<int16_t>{1}, 8); }, 0},
      {"u32 over the end", [](const ByteView& v) -> double { return v.Get(Field<uint32_t>{7}); },
       0},
      {"i32 over the end", [](const ByteView& v) -> double { return v.Get(Field<int32_t>{8}); }, 0},
      {"float of the record at 4",
       [](const ByteView& v) -> double { return v.Get(TenBytes::kLast, 4); }, 0},
  };
  const ByteView v(kBytes.data(), kViewSize);
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(v), c.value) << c.what;
  }
}

}  // namespace
}  // namespace morvane
