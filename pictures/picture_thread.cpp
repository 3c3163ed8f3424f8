#include "pictures/picture_thread.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "pictures/airport_svg.h"

namespace morvane {

namespace {
// Pieces waiting for the reading job before Feed waits for it, and the
// most one of them holds (the output's block).
constexpr size_t kPiecesAhead = 4;
constexpr size_t kPieceBytes = size_t{1} << 20;
// Airports gathered and not yet drawn before the reading job waits.
constexpr size_t kAirportsAhead = 64;

// Drawing takes about three times the reading: one thread reads and up to
// three draw, fewer on a machine of few processors.
unsigned PictureThreads() { return 1 + std::clamp(UsableProcessors() / 2, 1u, 3u); }
}  // namespace

CPictureThread::CPictureThread(std::string stem, WriteFn write, FailureFn onFailure)
    : CPictureThread(std::move(stem), PictureFn()) {
  write_ = std::move(write);
  onFailure_ = std::move(onFailure);
}

CPictureThread::CPictureThread(std::string stem, PictureFn onPicture)
    : onPicture_(std::move(onPicture)), pictures_(std::move(stem), {}), threads_(PictureThreads()) {
  pictures_.DrawElsewhere([this](AirportPicture& picture, AirportDrawing& airport) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return drawing_ < kAirportsAhead || stop_ || failure_; });
    if (stop_ || failure_) return;
    const size_t number = gathered_++;
    ++drawing_;
    lock.unlock();
    try {
      auto job = std::make_shared<Job>(Job{number, std::move(picture), std::move(airport)});
      threads_.Post([this, job] { Draw(*job); });
    } catch (...) {
      lock.lock();
      --drawing_;
      throw;
    }
  });
}

CPictureThread::~CPictureThread() { Stop(); }

void CPictureThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pieces_.clear();
  }
  changed_.notify_all();
  threads_.Wait();
}

void CPictureThread::Feed(std::string_view piece) {
  // A whole document kept in memory comes in one piece: it is copied a
  // block at a time, so that no more than a few blocks are held.
  for (size_t at = 0; at < piece.size(); at += kPieceBytes) {
    HandBack();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return pieces_.size() < kPiecesAhead || failure_; });
    if (failure_) return;  // thrown by Finish
    std::string copy;
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
    copy.assign(piece.substr(at, kPieceBytes));
    pieces_.push_back(std::move(copy));
    const bool start = !reading_;
    reading_ = true;
    lock.unlock();
    changed_.notify_all();
    if (start) {
      try {
        threads_.Post([this] { Read(); });
      } catch (...) {
        lock.lock();
        reading_ = false;
        throw;
      }
    }
  }
}

bool CPictureThread::Idle() const { return pieces_.empty() && !reading_ && drawing_ == 0; }

void CPictureThread::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return Idle() || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  HandBack();
}

void CPictureThread::HandBack() {
  std::vector<Finished> ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = finished_.begin(); it != finished_.end() && it->first == handedBack_;
         it = finished_.erase(it), ++handedBack_) {
      ready.push_back(std::move(it->second));
    }
  }
  for (const Finished& done : ready) {
    if (write_) {
      if (done.failure && onFailure_) onFailure_(*done.failure);
    } else if (onPicture_) {
      onPicture_(done.picture);
    }
  }
}

void CPictureThread::Read() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (pieces_.empty() || stop_ || failure_) break;
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      pictures_.Feed(piece);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    spare_.push_back(std::move(piece));
    if (failure && !failure_) failure_ = failure;
    changed_.notify_all();
  }
  // A piece fed after this sees no reading job and posts one.
  reading_ = false;
  changed_.notify_all();
}

void CPictureThread::Draw(Job& job) {
  std::exception_ptr failure;
  bool drop = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a failed write no picture is drawn or written any more.
    drop = stop_ || failure_ || writeFailed_;
  }
  Finished done;
  if (!drop) {
    try {
      job.picture.svg = AirportSvg(job.airport);
      job.airport = AirportDrawing();
      if (write_) {
        done.failure = write_(job.picture);
      } else {
        done.picture = std::move(job.picture);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  --drawing_;
  if (failure) {
    if (!failure_) failure_ = failure;
  } else if (!stop_ && !failure_) {
    // Only the first failure is reported.
    if (done.failure && std::exchange(writeFailed_, true)) done.failure.reset();
    finished_.emplace(job.number, std::move(done));
  }
  changed_.notify_all();
}

}  // namespace morvane
