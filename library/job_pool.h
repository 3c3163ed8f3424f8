// A pool of threads that works through a numbered list of jobs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

namespace morvane {

// Runs `job(i)` once for every i below `count`, on `threads` threads (at
// least one); each thread takes the next number from one shared counter,
// so the jobs start in order. Once `stop` is set no further job starts.
// Meanwhile the calling thread calls `tick` every `interval`, and once more
// when every thread has ended.
void RunJobs(size_t count, unsigned threads, const std::function<void(size_t)>& job,
             const std::atomic<bool>& stop, std::chrono::milliseconds interval,
             const std::function<void()>& tick);

}  // namespace morvane
