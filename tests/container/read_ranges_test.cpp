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

// Ranges added back to back, inside, across and out of order leave covered
// exactly the bytes of some range, and no byte between them.
TEST(ReadRanges, CoversTheRangesAddedAndNothingBetween) {
  CReadRanges ranges;
  for (auto [b, e] : std::vector<Range>{
           {10, 20}, {20, 30}, {25, 28}, {40, 50}, {35, 38}, {30, 31}, {60, 70}, {45, 62}}) {
    ranges.Add(b, e);
  }
  // Covered now: [10, 31), [35, 38), [40, 70).
  struct Probe {
    Range range;
    bool overlaps;
  };
  const Probe kProbes[] = {
      {{0, 10}, false},  {{9, 11}, true},  {{30, 31}, true}, {{31, 35}, false}, {{34, 36}, true},
      {{38, 40}, false}, {{41, 42}, true}, {{61, 63}, true}, {{69, 70}, true},  {{70, 80}, false},
  };
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(::testing::Message() << p.range.first << ".." << p.range.second);
    EXPECT_EQ(ranges.Overlaps(p.range.first, p.range.second), p.overlaps);
  }
}

}  // namespace
}  // namespace morvane
