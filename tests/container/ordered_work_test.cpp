#include "container/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace morvane {
namespace {

// Pieces finish in order, each after its work, and no piece is started
// more than `ahead` places after the next one to finish, with any number
// of threads.
TEST(OrderedWork, FinishesInOrderAndStaysWithinItsLead) {
  for (unsigned threads : {0u, 1u, 3u, 8u}) {
    CThreadPool pool(threads);
    constexpr size_t kCount = 200;
    constexpr size_t kAhead = 3;
    std::vector<std::atomic<int>> worked(kCount);
    std::atomic<size_t> finished{0};
    std::atomic<bool> tooFarAhead{false};
    std::vector<size_t> order;
    RunInOrder(
        pool, kCount, kAhead,
        [&](size_t i) {
          if (i >= finished.load() + kAhead) tooFarAhead = true;
          ++worked[i];
        },
        [&](size_t i) {
          EXPECT_EQ(worked[i].load(), 1) << i;
          order.push_back(i);
          finished = i + 1;
        });
    ASSERT_EQ(order.size(), kCount) << threads;
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(tooFarAhead) << threads;
  }
}

// A finish that throws ends the run: the exception reaches the caller once
// the work in progress is done, and the pool can run again.
TEST(OrderedWork, AThrowingFinishStopsTheRunAndReachesTheCaller) {
  CThreadPool pool(4);
  std::atomic<size_t> started{0};
  EXPECT_THROW(RunInOrder(
                   pool, 1000, 4, [&](size_t) { ++started; },
                   [&](size_t i) {
                     if (i == 10) throw std::runtime_error("piece 10");
                   }),
               std::runtime_error);
  EXPECT_LE(started.load(), 15u);
  size_t finished = 0;
  RunInOrder(
      pool, 5, 2, [](size_t) {}, [&](size_t) { ++finished; });
  EXPECT_EQ(finished, 5u);
}

}  // namespace
}  // namespace morvane
