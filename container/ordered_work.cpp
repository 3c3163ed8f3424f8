#include "container/ordered_work.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace morvane {

namespace {

// What the threads of one RunInOrder share.
struct OrderedRun {
  std::mutex mutex;
  std::condition_variable claimable;  // a piece may be started, or the run ends
  std::condition_variable done;       // a piece is done, or a helper has left
  size_t count = 0;
  size_t ahead = 0;
  size_t next = 0;      // the first piece not started
  size_t finished = 0;  // the first piece not finished
  std::vector<char> isDone;
  unsigned helpers = 0;  // pool threads inside the run
  bool stop = false;

  bool CanStart() const { return !stop && next < count && next < finished + ahead; }
};

}  // namespace

void RunInOrder(CThreadPool& pool, size_t count, size_t ahead,
                const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& finish) {
  if (count == 0) return;
  auto run = std::make_shared<OrderedRun>();
  run->count = count;
  run->ahead = ahead == 0 ? 1 : ahead;
  run->isDone.assign(count, 0);

  // Starts the next piece and marks it done; called with the lock held,
  // when CanStart(). Only the calling thread waits for a piece, and only
  // for the next one to be finished: it is woken when that one is done,
  // not at every change.
  auto startPiece = [&work](OrderedRun& r, std::unique_lock<std::mutex>& lock) {
    size_t i = r.next++;
    lock.unlock();
    work(i);
    lock.lock();
    r.isDone[i] = 1;
    if (i == r.finished) r.done.notify_one();
  };

  // The helpers hold references to `work` and `startPiece`: they are all
  // gone before this returns, also when posting or finish throws.
  struct Leave {
    OrderedRun& r;
    ~Leave() {
      std::unique_lock<std::mutex> lock(r.mutex);
      r.stop = true;
      r.claimable.notify_all();
      r.done.wait(lock, [this] { return r.helpers == 0; });
    }
  } leave{*run};

  const unsigned helpers = pool.Threads();
  for (unsigned h = 0; h < helpers; ++h) {
    {
      std::lock_guard<std::mutex> lock(run->mutex);
      ++run->helpers;
    }
    try {
      pool.Post([run, &startPiece] {
        std::unique_lock<std::mutex> lock(run->mutex);
        for (;;) {
          while (run->CanStart()) startPiece(*run, lock);
          if (run->stop || run->next >= run->count) break;
          run->claimable.wait(lock);
        }
        --run->helpers;
        run->done.notify_all();
      });
    } catch (...) {
      std::lock_guard<std::mutex> lock(run->mutex);
      --run->helpers;
      throw;
    }
  }

  for (size_t i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> lock(run->mutex);
      while (!run->isDone[i]) {
        if (run->CanStart()) {
          // The caller works too rather than wait: piece i may still be
          // waiting for a thread.
          startPiece(*run, lock);
        } else {
          run->done.wait(lock);
        }
      }
    }
    finish(i);
    {
      std::lock_guard<std::mutex> lock(run->mutex);
      run->finished = i + 1;
    }
    // One more piece may be started now.
    run->claimable.notify_one();
  }
}

}  // namespace morvane
