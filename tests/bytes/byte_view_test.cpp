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
  EXPECT_FALSE(v.Missed());
}

// A field that does not lie wholly inside the view reads as 0, and the view
// remembers where the first such read began.
TEST(ByteView, RemembersTheFirstReadOutsideItsBounds) {
  struct Case {
    const char* what;
    size_t size;  // of the view
    size_t at;    // of a 4-byte read
    bool missed;
  } cases[] = {
      {"ends at the view's end", 8, 4, false},
      {"one byte past the end", 7, 4, true},
      {"starts at the end", 8, 8, true},
      {"starts far outside", 8, SIZE_MAX - 1, true},
      {"empty view", 0, 0, true},
  };
  for (const Case& c : cases) {
    ByteView v = View(c.size);
    uint32_t value = v.U32(c.at);
    EXPECT_EQ(v.Missed(), c.missed) << c.what;
    if (c.missed) {
      EXPECT_EQ(value, 0u) << c.what;
      EXPECT_EQ(v.FirstMiss(), c.at) << c.what;
    }
  }

  // Later misses and reads inside the view leave the first miss as it was.
  ByteView v = View(4);
  EXPECT_EQ(v.U16(3), 0);
  EXPECT_EQ(v.U8(9), 0);
  EXPECT_EQ(v.U8(0), 0x01);
  EXPECT_TRUE(v.Missed());
  EXPECT_EQ(v.FirstMiss(), 3u);
}

TEST(ByteView, SubViewsKeepTheirOwnEndAndStartAfresh) {
  ByteView v = View();
  EXPECT_EQ(v.U32(7), 0u);
  ASSERT_TRUE(v.Missed());

  std::optional<ByteView> sub = v.Sub(2, 3);
  ASSERT_TRUE(sub);
  EXPECT_FALSE(sub->Missed());
  EXPECT_EQ(sub->FileOffset(), 0x102u);
  EXPECT_EQ(sub->U16(1), 0x0504);
  EXPECT_EQ(sub->U16(2), 0);  // the byte behind it belongs to the parent only
  EXPECT_TRUE(sub->Missed());

  EXPECT_FALSE(v.Sub(8, 2));
  EXPECT_FALSE(v.Sub(SIZE_MAX, 2));
  EXPECT_TRUE(v.From(20).empty());
  EXPECT_EQ(v.From(20).FileOffset(), 0x109u);
  EXPECT_FALSE(v.From(2).Missed());

  // A copy takes over what its original remembered.
  ByteView copy = v;
  EXPECT_TRUE(copy.Missed());
}

TEST(ByteView, TextsEndAtAZeroByteOrTheView) {
  ByteView v = View();
  EXPECT_EQ(v.CString(7), "AB");
  EXPECT_FALSE(v.HasCString(7));
  EXPECT_TRUE(v.HasCString(5));
  EXPECT_EQ(v.CString(6), "");
  EXPECT_EQ(v.CString(9), "");
  EXPECT_EQ(v.CString(100), "");
  EXPECT_FALSE(v.Missed());
}

}  // namespace
}  // namespace morvane
