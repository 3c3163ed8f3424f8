#include "bytes/field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "bytes/byte_view.h"

namespace morvane {
namespace {

// FE FF | 78 56 34 12 | 00 00 80 BF: -2 in one and two bytes, 0x12345678,
// and -1.0 as a float.
const std::vector<uint8_t> kBytes = {0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0xBF};

struct TenBytes : Layout<10> {
  static constexpr Field<uint16_t> kFirst{0};
  static constexpr Field<float> kLast{6};
};
static_assert(TenBytes::kLength == 10);
static_assert(TenBytes::kLast.End() == 10);
// A layout's field is read as its own type.
static_assert(std::is_same_v<decltype(ByteView().Get(TenBytes::kLast)), float>);
static_assert(std::is_same_v<decltype(ByteView().Get(Field<int16_t>{0})), int16_t>);

constexpr size_t kNoMiss = SIZE_MAX;

// Each width and signedness, inside the view and past its end: a field
// that does not wholly fit reads as 0 and is remembered where it begins.
TEST(Field, ReadsItsWidthAndSignednessInsideTheView) {
  struct Case {
    const char* what;
    double (*read)(const ByteView&);
    double value;
    size_t firstMiss;
  } cases[] = {
      {"u8", [](const ByteView& v) -> double { return v.Get(Field<uint8_t>{0}); }, 254, kNoMiss},
      {"i8", [](const ByteView& v) -> double { return v.Get(Field<int8_t>{0}); }, -2, kNoMiss},
      {"u16", [](const ByteView& v) -> double { return v.Get(Field<uint16_t>{0}); }, 65534,
       kNoMiss},
      {"i16", [](const ByteView& v) -> double { return v.Get(Field<int16_t>{0}); }, -2, kNoMiss},
      {"u32", [](const ByteView& v) -> double { return v.Get(Field<uint32_t>{2}); }, 0x12345678,
       kNoMiss},
      {"i32", [](const ByteView& v) -> double { return v.Get(Field<int32_t>{6}); }, -1082130432.0,
       kNoMiss},
      {"float", [](const ByteView& v) -> double { return v.Get(TenBytes::kLast); }, -1.0, kNoMiss},
      {"u16 of the record at 4",
       [](const ByteView& v) -> double { return v.Get(TenBytes::kFirst, 4); }, 0x1234, kNoMiss},
      {"u8 at the end", [](const ByteView& v) -> double { return v.Get(Field<uint8_t>{10}); }, 0,
       10},
      {"i8 far outside", [](const ByteView& v) -> double { return v.Get(Field<int8_t>{SIZE_MAX}); },
       0, SIZE_MAX},
      {"u16 over the end", [](const ByteView& v) -> double { return v.Get(Field<uint16_t>{9}); }, 0,
       9},
      {"i16 of the record at 8",
       [](const ByteView& v) -> double { return v.Get(Field<int16_t>{1}, 8); }, 0, 9},
      {"u32 over the end", [](const ByteView& v) -> double { return v.Get(Field<uint32_t>{7}); }, 0,
       7},
      {"i32 over the end", [](const ByteView& v) -> double { return v.Get(Field<int32_t>{8}); }, 0,
       8},
      {"float of the record at 4",
       [](const ByteView& v) -> double { return v.Get(TenBytes::kLast, 4); }, 0, 10},
  };
  for (const Case& c : cases) {
    ByteView v(kBytes.data(), kBytes.size());
    EXPECT_EQ(c.read(v), c.value) << c.what;
    EXPECT_EQ(v.Missed(), c.firstMiss != kNoMiss) << c.what;
    if (v.Missed()) {
      EXPECT_EQ(v.FirstMiss(), c.firstMiss) << c.what;
    }
  }
}

}  // namespace
}  // namespace morvane
