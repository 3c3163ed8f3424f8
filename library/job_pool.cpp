/*
 * Spreads numbered jobs over a thread pool: each posted worker draws indices from one shared
 * atomic counter until they run out or the stop flag is set, while the caller waits on a condition
 * variable and ticks.
 */
#include "library/job_pool.h"

#include <condition_variable>
#include <mutex>

#include "threads/thread_pool.h"

namespace morvane {

void RunJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job,
             const std::atomic<bool>& stop, std::chrono::milliseconds interval,
             const std::function<void()>& tick) {
  if (threads == 0) threads = 1;
  // 8 threads become 3 for 3 jobs, and 1 for none.
  if (threads > count) threads = static_cast<unsigned>(count == 0 ? 1 : count);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable ended;
  unsigned running = threads;

  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) break;
      job(i);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) ended.notify_all();
  };
  // Without threads the first worker runs every job here, and the others
  // find none left.
  CThreadPool pool(threads);
  for (unsigned t = 0; t < threads; ++t) pool.Post(worker);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      if (!ended.wait_for(lock, interval, [&] { return running == 0; })) {
        // The mutex is free during the tick, or a worker that ends would have to wait for it to
        // return.
        lock.unlock();
        tick();
        lock.lock();
      }
    }
  }
  pool.Wait();
  tick();
}

}  // namespace morvane
