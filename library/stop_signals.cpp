#include "library/stop_signals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <system_error>

#include "output/output_files.h"
#include "threads/thread_pool.h"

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
  try {
    watcher_ = StartThread([this] {
      // Waits for a stop signal without a timeout; the end of the run wakes
      // it with one of the same signals sent to this thread alone, which is
      // told from a user's signal by its sender and kind.
      const auto pid = ::getpid();
      for (;;) {
        siginfo_t info{};
        int signo = sigwaitinfo(&blocked_, &info);
        if (signo <= 0) continue;
        bool wake = info.si_code == SI_TKILL && info.si_pid == pid && ended_.load();
        if (wake) break;
        if (signal_.load() == 0) {
          signal_.store(signo);
          stop_.store(true);
        }
        if (ended_.load()) break;
      }
    });
  } catch (const std::system_error&) {
    // No thread to wait for them: the signals are delivered as in a run
    // over one file, which removes the temporaries and ends the process.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
}

CStopSignals::~CStopSignals() {
  if (!watcher_.joinable()) return;
  ended_.store(true);
  // A signal that came meanwhile may already have ended the wait; the wake
  // then stays pending on a thread that ends and is dropped with it.
  pthread_kill(watcher_.native_handle(), SIGHUP);
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

#endif

}  // namespace morvane
