#include "pictures/picture_thread.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "pictures/airport_svg.h"

namespace morvane {

namespace {
// Pieces waiting for the reading thread before Feed waits for it, and
// the most one of them holds (the output's block).
constexpr size_t kPiecesAhead = 4;
constexpr size_t kPieceBytes = size_t{1} << 20;
// Airports waiting to be drawn before the reading thread waits; it is
// woken once half of them are taken, not for each.
constexpr size_t kAirportsAhead = 64;

// Drawing takes about three times the reading: up to three threads draw,
// fewer on a machine of few processors.
size_t DrawingThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp<size_t>(processors / 2, 1, 3);
}
}  // namespace

// The document's opening lines: the XML declaration, the comment that
// names the input, and the FSData start tag (as the run writes them).
constexpr size_t kPrologLines = 7;
constexpr std::string_view kAirportOpen = "<Airport ";
constexpr std::string_view kAirportClose = "</Airport>";

void CAirportSpans::Feed(std::string_view piece, const std::function<void(std::string_view)>& on) {
  while (!piece.empty()) {
    if (prologLines_ < kPrologLines) {
      size_t at = 0;
      while (prologLines_ < kPrologLines && at < piece.size()) {
        const size_t line = piece.find('\n', at);
        if (line == std::string_view::npos) {
          at = piece.size();
          break;
        }
        at = line + 1;
        ++prologLines_;
      }
      on(piece.substr(0, at));
      piece.remove_prefix(at);
      continue;
    }
    // The last bytes seen, joined to the first of this piece, may hold the
    // mark looked for: `seen_` keeps as many as a mark has, less one.
    const std::string_view mark = inside_ ? kAirportClose : kAirportOpen;
    size_t across = std::string::npos;
    if (!seen_.empty()) {
      std::string window = seen_;
      window.append(piece.substr(0, std::min(piece.size(), mark.size() - 1)));
      across = window.find(mark);
    }
    size_t end = std::string_view::npos;    // where the mark ends in `piece`
    size_t begin = std::string_view::npos;  // where it begins, when in `piece`
    if (across != std::string::npos) {
      end = across + mark.size() - seen_.size();
    } else {
      begin = piece.find(mark);
      if (begin != std::string_view::npos) end = begin + mark.size();
    }
    if (end == std::string_view::npos) {
      // No mark: inside an airport everything is handed on.
      if (inside_) on(piece);
      const size_t keep = mark.size() - 1;
      if (piece.size() >= keep) {
        seen_.assign(piece.substr(piece.size() - keep));
      } else {
        seen_.append(piece);
        if (seen_.size() > keep) seen_.erase(0, seen_.size() - keep);
      }
      return;
    }
    if (inside_) {
      // The airport ends with its end tag; what follows up to the next
      // airport is passed over.
      on(piece.substr(0, end));
      piece.remove_prefix(end);
    } else if (begin == std::string_view::npos) {
      // The start tag began in the bytes seen before.
      on(std::string_view(seen_).substr(across));
    } else {
      piece.remove_prefix(begin);
    }
    inside_ = !inside_;
    seen_.clear();
  }
}

CPictureThread::CPictureThread(std::string stem, PictureFn onPicture)
    : onPicture_(std::move(onPicture)),
      pictures_(std::move(stem), [this](const AirportPicture& picture) {
        if (onPicture_) onPicture_(picture);
      }) {
  Start();
}

CPictureThread::CPictureThread(std::string stem, WriteFn write, FailureFn onFailure)
    : write_(std::move(write)),
      onFailure_(std::move(onFailure)),
      pictures_(std::move(stem), [this](const AirportPicture& picture) { WriteHere(picture); }) {
  Start();
}

void CPictureThread::WriteHere(const AirportPicture& picture) {
  if (writeFailed_) return;
  std::optional<std::string> failure = write_(picture);
  if (!failure) return;
  writeFailed_ = true;
  if (onFailure_) onFailure_(*failure);
}

void CPictureThread::Start() {
  pictures_.DrawElsewhere([this](AirportPicture& picture, AirportDrawing& airport) {
    std::unique_lock<std::mutex> lock(mutex_);
    readerWaits_ = true;
    roomForJob_.wait(lock, [this] { return jobs_.size() < kAirportsAhead || stop_ || failure_; });
    readerWaits_ = false;
    if (stop_ || failure_) return;
    jobs_.push_back(Job{gathered_++, std::move(picture), std::move(airport)});
    lock.unlock();
    jobReady_.notify_one();
  });
  try {
    threads_.emplace_back([this] { Read(); });
    for (size_t i = DrawingThreads(); i > 0; --i) threads_.emplace_back([this] { Draw(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    // Read and drawn on the caller's thread, in Feed.
    Stop();
    pictures_.DrawElsewhere(nullptr);
  }
}

CPictureThread::~CPictureThread() { Stop(); }

void CPictureThread::WakeAll() {
  for (std::condition_variable* cv :
       {&pieceReady_, &roomForPiece_, &jobReady_, &roomForJob_, &idle_}) {
    cv->notify_all();
  }
}

void CPictureThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pieces_.clear();
    jobs_.clear();
    WakeAll();
  }
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void CPictureThread::Feed(std::string_view piece) {
  if (!threaded_) {
    pictures_.Feed(piece);
    return;
  }
  // A whole document kept in memory comes in one piece: it is copied a
  // block at a time, so that no more than a few blocks are held.
  for (size_t at = 0; at < piece.size(); at += kPieceBytes) {
    HandBack();
    std::unique_lock<std::mutex> lock(mutex_);
    feederWaits_ = true;
    roomForPiece_.wait(lock, [this] { return pieces_.size() < kPiecesAhead || failure_; });
    feederWaits_ = false;
    if (failure_) return;  // thrown by Finish
    std::string copy;
    if (!spare_.empty()) {
      copy = std::move(spare_.back());
      spare_.pop_back();
    }
    copy.assign(piece.substr(at, kPieceBytes));
    pieces_.push_back(std::move(copy));
    lock.unlock();
    pieceReady_.notify_one();
  }
}

bool CPictureThread::Idle() const {
  return pieces_.empty() && !reading_ && jobs_.empty() && drawing_ == 0;
}

void CPictureThread::Finish() {
  if (threaded_) {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return Idle() || failure_; });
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
    pieceReady_.wait(lock, [this] { return !pieces_.empty() || stop_ || failure_; });
    if (stop_ || failure_) return;
    std::string piece = std::move(pieces_.front());
    pieces_.pop_front();
    reading_ = true;
    if (feederWaits_) roomForPiece_.notify_one();
    lock.unlock();
    std::exception_ptr failure;
    try {
      spans_.Feed(piece, [this](std::string_view span) { pictures_.Feed(span); });
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    reading_ = false;
    spare_.push_back(std::move(piece));
    if (failure && !failure_) {
      failure_ = failure;
      WakeAll();
    } else if (Idle()) {
      idle_.notify_one();
    }
  }
}

void CPictureThread::Draw() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [this] { return !jobs_.empty() || stop_ || failure_; });
    if (stop_ || failure_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++drawing_;
    if (readerWaits_ && jobs_.size() <= kAirportsAhead / 2) roomForJob_.notify_one();
    // After a failed write no picture is drawn or written any more.
    const bool skip = write_ && writeFailed_;
    lock.unlock();
    std::exception_ptr failure;
    Finished done;
    try {
      if (!skip) {
        job.picture.svg = AirportSvg(job.airport);
        job.airport = AirportDrawing();
        if (write_) {
          done.failure = write_(job.picture);
        } else {
          done.picture = std::move(job.picture);
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    --drawing_;
    if (failure) {
      if (!failure_) failure_ = failure;
      WakeAll();
    } else {
      // Only the first failure is reported.
      if (done.failure && std::exchange(writeFailed_, true)) done.failure.reset();
      finished_.emplace(job.number, std::move(done));
      if (Idle()) idle_.notify_one();
    }
  }
}

}  // namespace morvane
