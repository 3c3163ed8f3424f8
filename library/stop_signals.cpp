#include "library/stop_signals.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace morvane {

CStopSignals::CStopSignals() {
  sigemptyset(&blocked_);
  sigaddset(&blocked_, SIGINT);
  sigaddset(&blocked_, SIGTERM);
  sigaddset(&blocked_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &blocked_, &previous_);
  watcher_ = std::thread([this] {
    // Looks every tenth of a second whether the run has ended.
    const timespec wait{0, 100 * 1000 * 1000};
    while (!ended_.load()) {
      int signo = sigtimedwait(&blocked_, nullptr, &wait);
      if (signo > 0 && signal_.load() == 0) {
        signal_.store(signo);
        stop_.store(true);
      }
    }
  });
}

CStopSignals::~CStopSignals() {
  ended_.store(true);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace morvane
