#include "container/run_lists.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

// An NDB entry whose record view stands for its place in the order of Add.
CNdbListEntry Ndb(std::string airport, uint32_t order) {
  return CNdbListEntry{std::move(airport), ByteView(nullptr, 0, order)};
}

std::vector<uint32_t> Orders(const std::vector<CNdbListEntry>& entries) {
  std::vector<uint32_t> orders;
  for (const CNdbListEntry& e : entries) orders.push_back(e.m_pRecord.FileOffset());
  return orders;
}

TEST(EntryBuckets, TakesEachIdentifiersEntriesInTheOrderTheyCame) {
  CEntryBuckets<CNdbListEntry> ndbs(&CNdbListEntry::m_strAirport);
  EXPECT_TRUE(ndbs.empty());
  EXPECT_EQ(ndbs.TakeFirst("KMVN"), nullptr);
  ndbs.TakeAll("KMVN", [](CNdbListEntry&) { ADD_FAILURE() << "nothing to take"; });

  const char* airports[] = {"KMVN", "KX2", "KMVN", "", "KX2", "KMVN"};
  for (uint32_t i = 0; i < std::size(airports); ++i) ndbs.Add(Ndb(airports[i], i));
  EXPECT_EQ(ndbs.size(), 6u);

  std::vector<uint32_t> taken;
  ndbs.TakeAll("KMVN", [&](CNdbListEntry& e) { taken.push_back(e.m_pRecord.FileOffset()); });
  EXPECT_EQ(taken, (std::vector<uint32_t>{0, 2, 5}));
  EXPECT_EQ(ndbs.size(), 3u);
  EXPECT_EQ(Orders(ndbs.Left()), (std::vector<uint32_t>{1, 3, 4}));

  // Taken entries are not taken again; an identifier that came later is a
  // bucket of its own.
  ndbs.TakeAll("KMVN", [](CNdbListEntry&) { ADD_FAILURE() << "taken twice"; });
  ndbs.Add(Ndb("KMVN", 6));
  ASSERT_NE(ndbs.TakeFirst("KMVN"), nullptr);
  EXPECT_EQ(ndbs.TakeFirst("KMVN"), nullptr);

  // The first entry of a bucket for which a test holds, wherever it stands.
  const CNdbListEntry* second =
      ndbs.TakeFirst("KX2", [](const CNdbListEntry& e) { return e.m_pRecord.FileOffset() == 4; });
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->m_pRecord.FileOffset(), 4u);
  EXPECT_EQ(ndbs.TakeFirst("KX2")->m_pRecord.FileOffset(), 1u);
  EXPECT_EQ(ndbs.TakeFirst("")->m_pRecord.FileOffset(), 3u);
  EXPECT_TRUE(ndbs.empty());
}

// Room made ahead, however many bytes it is made for, changes nothing of
// what the list holds and gives.
TEST(EntryBuckets, RoomMadeAheadLeavesTheListAsItWas) {
  for (size_t bytes : {size_t{0}, size_t{4096}, SIZE_MAX}) {
    SCOPED_TRACE(bytes);
    CEntryBuckets<CNdbListEntry> ndbs(&CNdbListEntry::m_strAirport);
    ndbs.ReserveFor(bytes, 1);
    for (uint32_t i = 0; i < 100; ++i) ndbs.Add(Ndb(i % 2 ? "KX2" : "KMVN", i));
    EXPECT_EQ(ndbs.size(), 100u);
    ASSERT_NE(ndbs.TakeFirst("KX2"), nullptr);
    EXPECT_EQ(ndbs.TakeFirst("KX2")->m_pRecord.FileOffset(), 3u);
  }
}

TEST(EntryBuckets, FindsEveryIdentifierAmongMany) {
  CEntryBuckets<CNdbListEntry> ndbs(&CNdbListEntry::m_strAirport);
  constexpr uint32_t kCount = 5000;
  for (uint32_t i = 0; i < kCount; ++i) ndbs.Add(Ndb(fmt::format("A{}", i % 1000), i));
  for (uint32_t k = 0; k < 1000; ++k) {
    std::vector<uint32_t> taken;
    ndbs.TakeAll(fmt::format("A{}", k),
                 [&](CNdbListEntry& e) { taken.push_back(e.m_pRecord.FileOffset()); });
    EXPECT_EQ(taken, (std::vector<uint32_t>{k, k + 1000, k + 2000, k + 3000, k + 4000}));
  }
  EXPECT_TRUE(ndbs.empty());
  EXPECT_EQ(ndbs.TakeFirst("A1000"), nullptr);
}

TEST(SignGroups, TakesTheGroupsInsideAnExtentInTheOrderTheyCame) {
  CSignGroups groups;
  struct Place {
    uint32_t lat, lon;
  } places[] = {{50, 10}, {10, 10}, {30, 99}, {30, 20}, {20, 10}, {10, 20}};
  for (const Place& p : places) groups.Add(CObjectListEntry{p.lat, p.lon, {}});

  std::vector<std::pair<uint32_t, uint32_t>> taken;
  auto take = [&](const CObjectListEntry& g) { taken.push_back({g.m_dwLat, g.m_dwLon}); };
  groups.Take(10, 30, 10, 20, take);
  EXPECT_EQ(taken,
            (std::vector<std::pair<uint32_t, uint32_t>>{{10, 10}, {30, 20}, {20, 10}, {10, 20}}));
  EXPECT_EQ(groups.size(), 2u);

  // A group is taken once; one added later is found too.
  taken.clear();
  groups.Add(CObjectListEntry{15, 15, {}});
  groups.Take(0, 100, 0, 100, take);
  EXPECT_EQ(taken, (std::vector<std::pair<uint32_t, uint32_t>>{{50, 10}, {30, 99}, {15, 15}}));
  EXPECT_TRUE(groups.empty());
  EXPECT_TRUE(groups.Left().empty());
}

// Sign groups whose record view stands for their place in the order of
// Add, at rows of latitude and longitudes around the grid's borders.
struct GridPlace {
  uint32_t lat, lon;
};
constexpr uint32_t kRow = 1u << CSignGroups::kRowBits;
constexpr uint32_t kEast180 = 3u << 28;  // raw longitude of 180 degrees east
constexpr uint32_t kSouthPole = 1u << 29;
constexpr GridPlace kGridPlaces[] = {
    {3 * kRow - 1, 100},       // 0: the last latitude of row 2
    {3 * kRow, 100},           // 1: the first of row 3
    {4 * kRow - 1, 100},       // 2: the last of row 3
    {4 * kRow, 100},           // 3: the first of row 4
    {3 * kRow, 99},            // 4
    {3 * kRow, 201},           // 5
    {0, 0},                    // 6: the north pole, 180 degrees west
    {UINT32_MAX, UINT32_MAX},  // 7: the largest raw values
    {0, UINT32_MAX},           // 8
    {UINT32_MAX, 0},           // 9
    {3 * kRow, kEast180},      // 10: 180 degrees east
    {3 * kRow, 1},             // 11: just east of 180 degrees west
    {kSouthPole, 100},         // 12: the south pole
};

CSignGroups GridGroups() {
  CSignGroups groups;
  for (uint32_t i = 0; i < std::size(kGridPlaces); ++i) {
    groups.Add(CObjectListEntry{kGridPlaces[i].lat, kGridPlaces[i].lon, ByteView(nullptr, 0, i)});
  }
  return groups;
}

TEST(SignGroups, TakesTheGroupsOfAnExtentAcrossRowBordersAndAtTheEndsOfTheRawRange) {
  struct Case {
    uint32_t minLat, maxLat, minLon, maxLon;
    std::vector<uint32_t> taken;  // in the order of Add
  } cases[] = {
      // One whole row, between the longitudes.
      {3 * kRow, 4 * kRow - 1, 100, 200, {1, 2}},
      // The two sides of a row border.
      {3 * kRow - 1, 3 * kRow, 100, 100, {0, 1}},
      {3 * kRow - 1, 3 * kRow - 1, 0, UINT32_MAX, {0}},
      // Three rows, the middle one holding longitudes either side.
      {3 * kRow - 1, 4 * kRow, 100, 100, {0, 1, 2, 3}},
      {3 * kRow, 3 * kRow, 99, 201, {1, 4, 5}},
      {3 * kRow, 3 * kRow, 100, 200, {1}},
      // Row 2 holds nothing at these longitudes, row 3 only its group at 201.
      {3 * kRow - 1, 4 * kRow - 1, 150, 250, {5}},
      // The ends of the raw range.
      {0, 0, 0, 0, {6}},
      {0, 0, 1, UINT32_MAX, {8}},
      {UINT32_MAX, UINT32_MAX, 0, UINT32_MAX, {7, 9}},
      {0, UINT32_MAX, 0, UINT32_MAX, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {0, UINT32_MAX, 100, 100, {0, 1, 2, 3, 12}},
      // Longitudes are compared as numbers: an extent at 180 degrees west
      // does not reach a group at 180 degrees east, nor the other way.
      {3 * kRow, 3 * kRow, kEast180 - 10, kEast180, {10}},
      {3 * kRow, 3 * kRow, 0, 10, {11}},
      // Nor do latitudes go on beyond a pole.
      {kSouthPole - 5, kSouthPole, 0, 100, {12}},
      {kSouthPole + 1, UINT32_MAX - 1, 0, UINT32_MAX, {}},
      // An extent with its bounds the wrong way round holds nothing.
      {4 * kRow, 3 * kRow, 0, UINT32_MAX, {}},
      {0, UINT32_MAX, 201, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lat " << c.minLat << ".." << c.maxLat << ", lon "
                                    << c.minLon << ".." << c.maxLon);
    CSignGroups groups = GridGroups();
    std::vector<uint32_t> taken;
    groups.Take(c.minLat, c.maxLat, c.minLon, c.maxLon,
                [&](const CObjectListEntry& g) { taken.push_back(g.m_pRecord.FileOffset()); });
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(groups.size(), std::size(kGridPlaces) - c.taken.size());
  }
}

TEST(SignGroups, FindsWhatTheBoundsHoldOnEveryExtentOfAGrid) {
  // Groups on both sides of the borders of three rows, and extents from
  // every pair of bounds near them: many rows that hold groups, rows that
  // hold none, and extents of more rows than there are groups.
  const uint32_t near[] = {
      0, kRow - 1, kRow, kRow + 1, 2 * kRow, 3 * kRow - 1, 3 * kRow + 1, 9 * kRow, UINT32_MAX};
  CSignGroups groups;
  std::vector<GridPlace> places;
  for (uint32_t lat : near) {
    for (uint32_t lon : near) {
      groups.Add(CObjectListEntry{lat, lon, ByteView(nullptr, 0, places.size())});
      places.push_back({lat, lon});
    }
  }
  groups.Prepare();
  for (uint32_t minLat : near) {
    for (uint32_t maxLat : near) {
      for (uint32_t minLon : near) {
        for (uint32_t maxLon : near) {
          std::vector<size_t> want;
          for (size_t i = 0; i < places.size(); ++i) {
            if (places[i].lat >= minLat && places[i].lat <= maxLat && places[i].lon >= minLon &&
                places[i].lon <= maxLon) {
              want.push_back(i);
            }
          }
          std::vector<size_t> found;
          groups.ForEachInExtent(minLat, maxLat, minLon, maxLon, [&](size_t slot) {
            found.push_back(groups.At(slot).m_pRecord.FileOffset());
          });
          std::sort(found.begin(), found.end());
          ASSERT_EQ(found, want) << "lat " << minLat << ".." << maxLat << ", lon " << minLon << ".."
                                 << maxLon;
        }
      }
    }
  }
}

}  // namespace
}  // namespace morvane
