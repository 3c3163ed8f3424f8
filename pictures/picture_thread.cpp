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
// Airports gathered and not yet drawn before the reading job waits, and
// the airports of one drawing job: a job for each airport would cost a
// hand-over and a wake-up of the threads for each.
constexpr size_t kAirportsAhead = 64;
constexpr size_t kAirportsInBatch = 8;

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
    batch_.push_back(Job{gathered_++, std::move(picture), std::move(airport)});
    if (batch_.size() >= kAirportsInBatch) PostBatch();
  });
}

void CPictureThread::PostBatch() {
  if (batch_.empty()) return;
  const size_t count = batch_.size();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock,
                [this, count] { return drawing_ + count <= kAirportsAhead || stop_ || failure_; });
  if (stop_ || failure_) {
    batch_.clear();
    return;
  }
  drawing_ += count;
  lock.unlock();
  try {
    auto jobs = std::make_shared<std::vector<Job>>(std::move(batch_));
    batch_.clear();
    threads_.Post([this, jobs] { Draw(*jobs); });
  } catch (...) {
    lock.lock();
    drawing_ -= count;
    throw;
  }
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
      // The airports that end in this piece are drawn before the next
      // piece comes, however few.
      PostBatch();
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

void CPictureThread::Draw(std::vector<Job>& jobs) {
  std::exception_ptr failure;
  bool drop = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    drop = stop_ || failure_;
  }
  std::vector<std::pair<size_t, Finished>> done;
  try {
    done.reserve(jobs.size());
    for (Job& job : jobs) {
      Finished& finished = done.emplace_back(job.number, Finished()).second;
      // After a failed write no picture is drawn or written any more; each
      // still takes its place in the order, so that the failure is handed
      // back whichever picture it was.
      if (drop || writeFailed_.load(std::memory_order_acquire)) continue;
      job.picture.svg = AirportSvg(job.airport);
      job.airport = AirportDrawing();
      if (write_) {
        finished.failure = write_(job.picture);
        // Only the first failure is reported.
        if (finished.failure && writeFailed_.exchange(true, std::memory_order_acq_rel)) {
          finished.failure.reset();
        }
      } else {
        finished.picture = std::move(job.picture);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  drawing_ -= jobs.size();
  if (failure) {
    if (!failure_) failure_ = failure;
  } else if (!stop_ && !failure_) {
    for (auto& [number, finished] : done) finished_.emplace(number, std::move(finished));
  }
  changed_.notify_all();
}

}  // namespace morvane
