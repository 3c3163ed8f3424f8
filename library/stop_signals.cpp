#include "library/stop_signals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cerrno>
#include <ctime>

#include "driver/output_files.h"

namespace morvane {

#ifdef _WIN32

namespace {
std::atomic<std::atomic<bool>*> windowsStop{nullptr};
std::atomic<std::atomic<int>*> windowsSignal{nullptr};

// Called before the handler of the output files (the last one installed
// is asked first): Ctrl-C and Ctrl-Break stop the run in order; any other
// event goes on to that handler.
BOOL WINAPI StopOnControlC(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::atomic<bool>* stop = windowsStop.load();
  std::atomic<int>* signal = windowsSignal.load();
  if (!stop || !signal) return FALSE;
  int none = 0;
  signal->compare_exchange_strong(none, SIGINT);
  stop->store(true);
  return TRUE;
}
}  // namespace

CStopSignals::CStopSignals() {
  InstallSignalCleanup();
  windowsSignal.store(&signal_);
  windowsStop.store(&stop_);
  SetConsoleCtrlHandler(StopOnControlC, TRUE);
}

CStopSignals::~CStopSignals() {
  SetConsoleCtrlHandler(StopOnControlC, FALSE);
  windowsStop.store(nullptr);
  windowsSignal.store(nullptr);
}

#else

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

#endif

}  // namespace morvane
