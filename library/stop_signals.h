// Interruption of a library run. While a CStopSignals lives, SIGINT,
// SIGTERM and SIGHUP are not delivered to any thread of the run; one thread
// of its own waits for them and, when one comes, sets the stop flag that
// the jobs look at. The run then ends in order: files in progress are
// abandoned, the report is printed. On Windows, Ctrl-C and Ctrl-Break in
// the console stop the run the same way (as SIGINT); closing the console
// still removes the temporaries and ends the process at once.
#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

namespace morvane {

class CStopSignals {
 public:
  // Must be made before the run's other threads, which take its mask.
  CStopSignals();
  ~CStopSignals();
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  const std::atomic<bool>& Stop() const { return stop_; }
  // The number of the signal that stopped the run; 0 when none came.
  int Signal() const { return signal_.load(); }

 private:
#ifndef _WIN32
  sigset_t blocked_;
  sigset_t previous_;
#endif
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> signal_{0};
  std::thread watcher_;
};

}  // namespace morvane
