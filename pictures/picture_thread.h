// The pictures of a document drawn on a thread of their own. The run's
// thread hands over the document's pieces as the output's tap shows them
// and goes on formatting; the other thread follows the tags and draws, and
// the finished pictures come back to the run's thread, in the document's
// order, to be written there (the run's output files belong to it).
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pictures/airport_pictures.h"

namespace morvane {

class CPictureThread {
 public:
  using PictureFn = CAirportPictures::PictureFn;
  // `onPicture` is called on the thread that calls Feed and Finish, never
  // on the drawing thread. When the system gives no thread, the pictures
  // are drawn in Feed.
  CPictureThread(std::string stem, PictureFn onPicture);
  // Stops the drawing thread; pictures not yet handed back are dropped.
  ~CPictureThread();
  CPictureThread(const CPictureThread&) = delete;
  CPictureThread& operator=(const CPictureThread&) = delete;

  // Copies `piece` for the drawing thread, after handing back the pictures
  // finished so far. Waits while the thread is several pieces behind, so
  // that the copies held stay few.
  void Feed(std::string_view piece);
  // Waits until every piece is drawn and hands back the last pictures.
  // A failure of the drawing thread (out of memory) is thrown here.
  void Finish();

 private:
  void Run();
  void HandBack();

  PictureFn onPicture_;
  CAirportPictures pictures_;  // used by the drawing thread only
  std::mutex mutex_;
  std::condition_variable ready_;  // a piece or the stop for the thread
  std::condition_variable done_;   // a piece taken or drawn
  std::deque<std::string> pieces_;
  std::vector<std::string> spare_;  // taken pieces, kept for their buffers
  std::vector<AirportPicture> finished_;
  bool drawing_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace morvane
