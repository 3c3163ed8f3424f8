#include "container/read_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

using Range = std::pair<uint64_t, uint64_t>;

// ForEachNew hands on the pieces of a range that no range before covers,
// in order; Overlaps afterwards sees the whole range.
TEST(ReadRanges, HandsOnOnlyTheNewPiecesOfARange) {
  struct Case {
    const char* name;
    std::vector<Range> before;
    Range range;
    std::vector<Range> pieces;
  };
  const Case kCases[] = {
      {"nothing before", {}, {0, 10}, {{0, 10}}},
      {"the same range", {{0, 10}}, {0, 10}, {}},
      {"inside one before", {{0, 10}}, {3, 5}, {}},
      {"around one before", {{4, 6}}, {0, 10}, {{0, 4}, {6, 10}}},
      {"over several, merged or not",
       {{2, 3}, {3, 4}, {6, 7}, {12, 20}},
       {0, 14},
       {{0, 2}, {4, 6}, {7, 12}}},
      {"touching at either end", {{0, 5}, {10, 15}}, {5, 10}, {{5, 10}}},
      {"an empty range", {{0, 5}}, {7, 7}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CReadRanges ranges;
    for (auto [b, e] : c.before) ranges.Add(b, e);
    std::vector<Range> pieces;
    ranges.ForEachNew(c.range.first, c.range.second, [&](uint64_t b, uint64_t e) {
      pieces.push_back({b, e});
    });
    EXPECT_EQ(pieces, c.pieces);
    if (c.range.first < c.range.second) {
      EXPECT_TRUE(ranges.Overlaps(c.range.first, c.range.second));
      EXPECT_TRUE(ranges.Overlaps(c.range.second - 1, c.range.second + 100));
    }
    EXPECT_FALSE(ranges.Overlaps(100, 101));
    EXPECT_FALSE(ranges.Overlaps(3, 3));
  }
}

}  // namespace
}  // namespace morvane
