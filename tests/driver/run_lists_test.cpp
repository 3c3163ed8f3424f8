/*
 * Adds entries to the bucket and sign-group containers, takes them back out by identifier or by
 * extent, and checks what is left after each step. Entries must come out in the order they were
 * added and at most once. The NDB entries carry no record bytes: the file offset of each view is a
 * serial number, which the tests read back to tell entries of one airport apart.
 */
#include "driver/run_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// An NDB entry whose record view stands for its place in the order of Add.
CNdbListEntry Ndb(std::string airport, uint32_t order) {
  // The view is null and empty, so only its FileOffset may be used.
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
  // The loop index becomes the serial number: KMVN holds 0, 2 and 5, KX2 holds 1 and 4, and the
  // empty identifier, a key like the others, holds 3.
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
  // Taking 4 out of the middle must leave 1, which was passed over, to be found next.
  EXPECT_EQ(ndbs.TakeFirst("KX2")->m_pRecord.FileOffset(), 1u);
  EXPECT_EQ(ndbs.TakeFirst("")->m_pRecord.FileOffset(), 3u);
  EXPECT_TRUE(ndbs.empty());
}

TEST(EntryBuckets, FindsEveryIdentifierAmongMany) {
  CEntryBuckets<CNdbListEntry> ndbs(&CNdbListEntry::m_strAirport);
  constexpr uint32_t kCount = 5000;
  // Five entries for each of 1000 identifiers, 1000 apart: A7 gets 7, 1007, 2007, 3007 and 4007.
  for (uint32_t i = 0; i < kCount; ++i) ndbs.Add(Ndb("A" + std::to_string(i % 1000), i));
  for (uint32_t k = 0; k < 1000; ++k) {
    std::vector<uint32_t> taken;
    ndbs.TakeAll("A" + std::to_string(k),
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
  // Both ranges include their ends: {30, 20} lies on the corner and is taken, while {50, 10} fails
  // on latitude and {30, 99} on longitude.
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

}  // namespace
}  // namespace morvane
