// The pictures of a document drawn on threads of their own. The run's
// thread hands over the document's pieces as the output's tap shows them
// and goes on formatting; one thread follows the tags and gathers each
// airport, a few others draw them, and either the finished pictures come
// back to the caller's thread, in the document's order, or each is written
// by the thread that drew it and only a failure to write comes back.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pictures/airport_pictures.h"

namespace morvane {

// Of a document given in pieces, hands on the opening lines and the Airport
// elements, and passes over the other top-level elements at the cost of a
// search for the next airport's start tag, so that only the airports' tags
// are followed. Markup characters in text are written as entities, so
// that the two tags cannot stand anywhere else.
class CAirportSpans {
 public:
  void Feed(std::string_view piece, const std::function<void(std::string_view)>& on);

 private:
  size_t prologLines_ = 0;
  bool inside_ = false;  // in an Airport element
  // The last bytes seen, fewer than a tag looked for: it may begin there.
  std::string seen_;
};

class CPictureThread {
 public:
  using PictureFn = CAirportPictures::PictureFn;
  // Writes a picture where it was drawn: called on the drawing threads,
  // several at once. Nothing when the picture is written; otherwise the
  // line to report (empty: none), and no later picture is written.
  using WriteFn = std::function<std::optional<std::string>(const AirportPicture&)>;
  using FailureFn = std::function<void(const std::string& line)>;

  // `onPicture` is called on the thread that calls Feed and Finish, never
  // on the others. When the system gives no thread, the pictures are
  // drawn in Feed.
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

  struct Finished {
    AirportPicture picture;              // unless written where drawn
    std::optional<std::string> failure;  // the write failed
  };

  void Start();
  void Read();
  void Draw();
  // Writes the picture, or hands its failure to onFailure_, on the
  // caller's thread (without drawing threads).
  void WriteHere(const AirportPicture& picture);
  void HandBack();
  void Stop();
  bool Idle() const;
  // Wakes every waiting thread; with the mutex held.
  void WakeAll();

  PictureFn onPicture_;
  WriteFn write_;
  FailureFn onFailure_;
  CAirportPictures pictures_;  // used by the reading thread only
  CAirportSpans spans_;        // the same
  bool threaded_ = false;
  std::mutex mutex_;
  // Each waits for one change of what is below, so that a change wakes
  // only a thread that waits for it: a piece to read (the reading thread),
  // room for a piece (Feed), an airport to draw (the drawing threads),
  // room for an airport (the reading thread), all done (Finish). A stop or
  // a failure wakes every thread.
  std::condition_variable pieceReady_, roomForPiece_, jobReady_, roomForJob_, idle_;
  bool feederWaits_ = false;  // Feed waits for room
  bool readerWaits_ = false;  // the reading thread waits for room
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;  // taken pieces, kept for their buffers
  bool reading_ = false;
  std::deque<Job> jobs_;
  size_t gathered_ = 0;  // airports gathered so far
  size_t drawing_ = 0;   // jobs being drawn
  std::map<size_t, Finished> finished_;
  size_t handedBack_ = 0;     // the number of the next picture to hand back
  bool writeFailed_ = false;  // no more pictures are written
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace morvane
