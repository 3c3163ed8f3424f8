#include "threads/thread_pool.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "kit/run_kit.h"

namespace morvane {
namespace {

// The jobs of a pool of one thread run there in the order posted; those of
// a larger pool each run once; a pool is used again after Wait, and the
// jobs still queued when it goes are run before it has gone.
TEST(ThreadPool, RunsEveryJobOnceOnItsThreads) {
  const std::thread::id caller = std::this_thread::get_id();
  {
    CThreadPool pool(1);
    ASSERT_EQ(pool.Threads(), 1u);
    std::vector<int> order;
    bool elsewhere = true;
    for (int i = 0; i < 100; ++i) {
      pool.Post([&, i] {
        order.push_back(i);
        if (std::this_thread::get_id() == caller) elsewhere = false;
      });
    }
    pool.Wait();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(elsewhere);
  }
  {
    CThreadPool pool(4);
    ASSERT_EQ(pool.Threads(), 4u);
    std::vector<std::atomic<int>> runs(1000);
    for (int round = 1; round <= 2; ++round) {
      for (auto& r : runs) pool.Post([&r] { ++r; });
      pool.Wait();
      for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), round) << i;
    }
  }
  std::atomic<int> ran{0};
  {
    CThreadPool pool(1);
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    pool.Post([&] {
      std::lock_guard<std::mutex> wait(gate);
      ++ran;
    });
    for (int i = 0; i < 10; ++i) pool.Post([&] { ++ran; });
    closed.unlock();
  }
  EXPECT_EQ(ran.load(), 11);
}

// A system that refuses a thread leaves the pool with none, whichever of
// its threads was refused: each job then runs on the posting thread before
// Post returns, in the order posted.
TEST(ThreadPool, WithoutThreadsEachJobRunsHereWhenPosted) {
  for (int refused : {1, 3}) {
    SCOPED_TRACE(refused);
    std::atomic<int> starts{0};
    SetThreadRefusalHook([&] { return ++starts == refused; });
    {
      CThreadPool pool(4);
      EXPECT_EQ(starts.load(), refused);
      EXPECT_EQ(pool.Threads(), 0u);
      const std::thread::id caller = std::this_thread::get_id();
      std::vector<int> order;
      for (int i = 0; i < 5; ++i) {
        pool.Post([&, i] {
          EXPECT_EQ(std::this_thread::get_id(), caller);
          order.push_back(i);
        });
        ASSERT_EQ(order.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(order.back(), i);
      }
      pool.Wait();
    }
    SetThreadRefusalHook({});
  }
  kit::NoThreads none;
  EXPECT_THROW(StartThread([] {}), std::system_error);
}

#ifdef __linux__
// The number of processors follows the affinity mask (as `taskset -c 0,1`
// sets it), not the machine's count. Looked at on a thread of its own, whose
// mask alone is narrowed.
TEST(UsableProcessors, FollowsTheAffinityMask) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&all)));
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "fewer than three processors to choose from";
  std::vector<int> mine;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) mine.push_back(cpu);
  }
  for (size_t count : {size_t{1}, size_t{2}}) {
    std::optional<unsigned> seen;
    std::thread narrowed([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (size_t k = 0; k < count; ++k) CPU_SET(mine[k], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) seen = UsableProcessors();
    });
    narrowed.join();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, count);
  }
}
#endif

}  // namespace
}  // namespace morvane
