// The threads of the program: one pool type, one way to start a thread,
// one answer to a system that refuses one, and the number of processors
// the process may run on.
//
// A system that gives no thread (std::thread throws std::system_error)
// leaves a pool with no thread at all: each job then runs on the thread
// that posts it, when it is posted, so that the work is done in the order
// it was handed over and writes what it would have written on threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {

// The processors this process may run on (its affinity mask, which
// `taskset` or a container narrows), at least 1.
unsigned UsableProcessors();

// Starts `body` on a thread of its own; throws std::system_error when the
// system refuses one, or when the refusal hook does.
std::thread StartThread(std::function<void()> body);

// For tests: called before each thread is started, on the thread that
// starts it; true refuses that thread as a system that has none to give
// would. Empty (the default): none is refused.
void SetThreadRefusalHook(std::function<bool()> refuse);

// Threads that take jobs in the order posted until the pool is destroyed.
class CThreadPool {
 public:
  // Starts `threads` threads, or none at all when the system refuses one
  // of them.
  explicit CThreadPool(unsigned threads);
  // Waits for the jobs posted, then ends the threads.
  ~CThreadPool();
  CThreadPool(const CThreadPool&) = delete;
  CThreadPool& operator=(const CThreadPool&) = delete;

  // The threads of the pool: as many as asked for, or 0.
  unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }
  // Queues `job` for the next free thread; a pool without threads runs it
  // here and now. A job must not throw.
  void Post(std::function<void()> job);
  // Waits until every job posted so far has ended.
  void Wait();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable ready_;  // a job is queued, or the pool ends
  std::condition_variable idle_;   // the last job running has ended
  std::deque<std::function<void()>> queue_;
  size_t running_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace morvane
