#include "library/job_pool.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace morvane {

unsigned MachineThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

void RunJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job,
             const std::atomic<bool>& stop, std::chrono::milliseconds interval,
             const std::function<void()>& tick) {
  if (threads == 0) threads = 1;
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
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    // A system that gives no more threads leaves fewer workers; with none
    // at all, the jobs run here.
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex);
      running -= threads - t;
      break;
    }
  }
  if (pool.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++running;
    }
    worker();
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      if (!ended.wait_for(lock, interval, [&] { return running == 0; })) {
        lock.unlock();
        tick();
        lock.lock();
      }
    }
  }
  for (std::thread& t : pool) t.join();
  tick();
}

}  // namespace morvane
