#include "pictures/picture_thread.h"

#include <system_error>
#include <utility>

namespace morvane {

namespace {
// Pieces waiting for the drawing thread before Feed waits for it. The
// output hands over pieces of up to a block (1 MB).
constexpr size_t kPiecesAhead = 4;
}  // namespace

CPictureThread::CPictureThread(std::string stem, PictureFn onPicture)
    : onPicture_(std::move(onPicture)),
      pictures_(std::move(stem), [this](const AirportPicture& picture) {
        if (!thread_.joinable()) {
          if (onPicture_) onPicture_(picture);
          return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        finished_.push_back(picture);
      }) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Drawn on the caller's thread, in Feed.
  }
}

CPictureThread::~CPictureThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pieces_.clear();
  }
  ready_.notify_one();
  thread_.join();
}

void CPictureThread::Feed(std::string_view piece) {
  if (!thread_.joinable()) {
    pictures_.Feed(piece);
    return;
  }
  HandBack();
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return pieces_.size() < kPiecesAhead || failure_; });
  if (failure_) return;  // thrown by Finish
  std::string copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  copy.assign(piece);
  pieces_.push_back(std::move(copy));
  lock.unlock();
  ready_.notify_one();
}

void CPictureThread::Finish() {
  if (thread_.joinable()) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return (pieces_.empty() && !drawing_) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  HandBack();
}

void CPictureThread::HandBack() {
  std::vector<AirportPicture> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished.swap(finished_);
  }
  for (const AirportPicture& picture : finished) {
    if (onPicture_) onPicture_(picture);
  }
}

void CPictureThread::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return !pieces_.empty() || stop_; });
    if (stop_) return;
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    drawing_ = true;
    lock.unlock();
    std::exception_ptr failure;
    try {
      pictures_.Feed(piece);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    drawing_ = false;
    spare_.push_back(std::move(piece));
    done_.notify_one();
    if (failure) {
      failure_ = failure;
      return;
    }
  }
}

}  // namespace morvane
