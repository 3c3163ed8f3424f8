// The pictures of a document drawn on threads of their own. The run's
// thread hands over the document's pieces as the output's tap shows them
// and goes on formatting; one thread follows the tags and gathers each
// airport, a few others draw them, and the finished pictures come back to
// the run's thread, in the document's order, to be written there (the
// run's output files belong to it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/airport_pictures.h"
#include "threads/thread_pool.h"

namespace morvane {

class CPictureThread {
 public:
  using PictureFn = CAirportPictures::PictureFn;
  // Writes a picture where it was drawn: called on the drawing threads,
  // several at once. Nothing when the picture is written; otherwise the
  // line to report (empty: none), and no later picture is written.
  using WriteFn = std::function<std::optional<std::string>(const AirportPicture&)>;
  using FailureFn = std::function<void(const std::string& line)>;

  // `onPicture` is called on the thread that calls Feed and Finish, never
  // on the others. When the system gives no thread, each piece is read and
  // drawn in Feed, and its pictures are handed back as with threads.
  CPictureThread(std::string stem, PictureFn onPicture);
  // Each picture is written by `write` as soon as it is drawn; the first
  // failure is given to `onFailure` on the thread that calls Feed and
  // Finish, in its place in the document's order.
  CPictureThread(std::string stem, WriteFn write, FailureFn onFailure);
  // Stops the threads; pictures not yet handed back are dropped.
  ~CPictureThread();
  CPictureThread(const CPictureThread&) = delete;
  CPictureThread& operator=(const CPictureThread&) = delete;

  // Copies `piece` for the reading thread, after handing back the
  // pictures finished so far. Waits while the threads are several pieces
  // behind, so that the copies and airports held stay few.
  void Feed(std::string_view piece);
  // Waits until every piece is read and drawn and hands back the last
  // pictures. A failure of another thread (out of memory) is thrown here.
  void Finish();

 private:
  struct Job {
    size_t number = 0;  // in the document's order
    AirportPicture picture;
    AirportDrawing airport;
  };

  // The jobs of the pool: one reads the pieces (never two at once), one
  // draws each few airports it gathers.
  struct Finished {
    AirportPicture picture;              // unless written where drawn
    std::optional<std::string> failure;  // the write failed
  };

  void Read();
  // Hands the airports gathered so far to a drawing job, once few enough
  // are being drawn; called by the reading job only.
  void PostBatch();
  void Draw(std::vector<Job>& jobs);
  void HandBack();
  void Stop();
  bool Idle() const;

  PictureFn onPicture_;
  WriteFn write_;
  FailureFn onFailure_;
  CAirportPictures pictures_;  // used by the reading job only
  std::vector<Job> batch_;     // the reading job's airports not yet posted
  size_t gathered_ = 0;        // airports gathered so far (the reading job's)
  std::mutex mutex_;
  // Every change of what is below; each job waits for its own turn.
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;  // taken pieces, kept for their buffers
  bool reading_ = false;            // a reading job is posted
  size_t drawing_ = 0;              // airports posted to be drawn, not drawn
  std::map<size_t, Finished> finished_;
  size_t handedBack_ = 0;  // the number of the next picture to hand back
  // A write failed: no more pictures are drawn or written.
  std::atomic<bool> writeFailed_{false};
  bool stop_ = false;
  std::exception_ptr failure_;
  // Last, so that its jobs end before what they use.
  CThreadPool threads_;
};

}  // namespace morvane
