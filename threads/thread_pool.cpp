#include "threads/thread_pool.h"

#include <cerrno>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace morvane {

namespace {

std::function<bool()>& RefusalHook() {
  static std::function<bool()> hook;
  return hook;
}

// What the system says of the processors it has, when it tells nothing of
// the process's own.
unsigned MachineProcessors() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace

unsigned UsableProcessors() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned n = 0;
    for (; process != 0; process &= process - 1) ++n;
    return n;
  }
#elif defined(__linux__)
  // The set grows until it holds every processor the system numbers.
  for (int processors = 1024; processors <= (1 << 16); processors *= 2) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (!set) break;
    const size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, set);
    const bool told = sched_getaffinity(0, size, set) == 0;
    const int n = told ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (told) return n > 0 ? static_cast<unsigned>(n) : MachineProcessors();
    if (errno != EINVAL) break;
  }
#endif
  return MachineProcessors();
}

std::thread StartThread(std::function<void()> body) {
  if (const std::function<bool()>& refuse = RefusalHook(); refuse && refuse()) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "thread refused");
  }
  return std::thread(std::move(body));
}

void SetThreadRefusalHook(std::function<bool()> refuse) { RefusalHook() = std::move(refuse); }

CThreadPool::CThreadPool(unsigned threads) {
  try {
    threads_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) threads_.push_back(StartThread([this] { Run(); }));
  } catch (const std::system_error&) {
    // All or none: the work of a pool that has only some of its threads
    // would depend on how many it has.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
  }
}

CThreadPool::~CThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void CThreadPool::Post(std::function<void()> job) {
  if (threads_.empty()) {
    job();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void CThreadPool::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void CThreadPool::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The jobs queued are all run before the pool ends.
    ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    job();
    // Its captures go before the pool is seen idle.
    job = nullptr;
    lock.lock();
    if (--running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace morvane
