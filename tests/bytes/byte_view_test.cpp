#include "bytes/byte_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00, 'A', 'B'};

ByteView View(size_t size = kBytes.size(), uint32_t fileOffset = 0x100) {
  return ByteView(kBytes.data(), size, fileOffset);
}

TEST(ByteView, ReadsLittleEndianInsideTheView) {
  ByteView v = View();
  EXPECT_EQ(v.U8(0), 0x01);
  EXPECT_EQ(v.U16(1), 0x0302);
  EXPECT_EQ(v.U32(2), 0x06050403u);
  EXPECT_EQ(v.I8(5), 6);
  EXPECT_EQ(v.FileOffset(3), 0x103u);
}

// A field that does not lie wholly inside the view reads as 0, though the
// bytes behind the view's end are not 0.
TEST(ByteView, ReadsOutsideItsBoundsAsZero) {
  struct Case {
    const char* what;
    size_t size;  // of the view
    size_t at;    // of a 4-byte read
    uint32_t value;
  } cases[] = {
      {"ends at the view's end", 8, 4, 0x41000605},
      {"one byte past the end", 7, 4, 0},
      {"starts at the end", 8, 8, 0},
      {"starts far outside", 8, SIZE_MAX - 1, 0},
      {"empty view", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(View(c.size).U32(c.at), c.value) << c.what;
  }

  // A read outside the view leaves the reads inside it as they are.
  ByteView v = View(4);
  EXPECT_EQ(v.U16(3), 0);
  EXPECT_EQ(v.U8(9), 0);
  EXPECT_EQ(v.U8(0), 0x01);
  EXPECT_EQ(v.U16(2), 0x0403);
}

TEST(ByteView, SubViewsKeepTheirOwnEnd) {
  ByteView v = View();
  std::optional<ByteView> sub = v.Sub(2, 3);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->FileOffset(), 0x102u);
  EXPECT_EQ(sub->U16(1), 0x0504);
  EXPECT_EQ(sub->U16(2), 0);  // the byte behind it belongs to the parent only

  EXPECT_FALSE(v.Sub(8, 2));
  EXPECT_FALSE(v.Sub(SIZE_MAX, 2));
  EXPECT_TRUE(v.From(20).empty());
  EXPECT_EQ(v.From(20).FileOffset(), 0x109u);
  EXPECT_EQ(v.From(2).U16(0), 0x0403);
}

TEST(ByteView, TextsEndAtAZeroByteOrTheView) {
  ByteView v = View();
  EXPECT_EQ(v.CString(7), "AB");
  EXPECT_FALSE(v.HasCString(7));
  EXPECT_TRUE(v.HasCString(5));
  EXPECT_EQ(v.CString(6), "");
  EXPECT_EQ(v.CString(9), "");
  EXPECT_EQ(v.CString(100), "");
}

}  // namespace
}  // namespace morvane
