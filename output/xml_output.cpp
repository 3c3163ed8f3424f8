#include "output/xml_output.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "output/platform.h"
#include "threads/thread_pool.h"

namespace morvane {

// Shows the blocks to the tap and writes them to the file in order, on a
// thread of its own. The formatting thread hands a block over and goes on
// with another one; up to `blocks` blocks are in use, so that the
// formatting waits only when all the others wait to be written, and the
// writing only when the formatting is behind. Without a thread each block
// is shown and written as it is handed over.
class CXmlOutput::CBlockWriter {
 public:
  // The thread lives from the first full block to Close, so that the
  // files are renamed into place with no writer left; a signal it takes
  // runs the same cleanup as on any other thread.
  CBlockWriter(COutputFile& file, size_t blockSize, size_t blocks,
               const std::function<void(std::string_view)>& tap)
      : file_(file), blockSize_(blockSize), blocks_(blocks), tap_(tap) {}
  CBlockWriter(const CBlockWriter&) = delete;
  CBlockWriter& operator=(const CBlockWriter&) = delete;

  // Hands over `block`, whose first `size` bytes are formatted, and
  // returns the block to format into next.
  std::unique_ptr<char[]> Submit(std::unique_ptr<char[]> block, size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back(std::move(block), size);
    }
    // One job for each block: the one thread takes them in the order
    // handed over.
    thread_.Post([this] { WriteNext(); });
    std::unique_lock<std::mutex> lock(mutex_);
    if (free_.empty() && made_ < blocks_) {
      ++made_;
      lock.unlock();
      return std::unique_ptr<char[]>(new char[blockSize_]);
    }
    written_.wait(lock, [this] { return !free_.empty(); });
    std::unique_ptr<char[]> next = std::move(free_.back());
    free_.pop_back();
    return next;
  }
  // What the tap threw, taken: null when it threw nothing.
  std::exception_ptr TakeTapError() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(tapError_, nullptr);
  }
  // The blocks not yet shown are not shown: the tap may be gone.
  void StopTapping() {
    std::lock_guard<std::mutex> lock(mutex_);
    tapStopped_ = true;
  }
  // Waits until every block handed over is written; false when any write
  // failed.
  bool Wait() {
    thread_.Wait();
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_;
  }

 private:
  void WriteNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    auto [block, size] = std::move(queue_.front());
    queue_.pop_front();
    const bool skip = failed_;
    const bool show = tap_ && !tapStopped_;
    lock.unlock();
    std::exception_ptr error;
    if (show) {
      try {
        tap_(std::string_view(block.get(), size));
      } catch (...) {
        error = std::current_exception();
      }
    }
    bool ok = skip || file_.Write(block.get(), size);
    lock.lock();
    if (!ok) failed_ = true;
    if (error) {
      // The tap is shown nothing after what it threw on.
      tapError_ = error;
      tapStopped_ = true;
    }
    free_.push_back(std::move(block));
    written_.notify_one();
  }

  COutputFile& file_;
  const size_t blockSize_;
  const size_t blocks_;
  size_t made_ = 1;  // the block the formatting thread began with
  std::mutex mutex_;
  std::condition_variable written_;  // a block is free again
  std::deque<std::pair<std::unique_ptr<char[]>, size_t>> queue_;
  std::vector<std::unique_ptr<char[]>> free_;
  bool failed_ = false;
  const std::function<void(std::string_view)>& tap_;
  bool tapStopped_ = false;
  std::exception_ptr tapError_;
  // Last, so that the blocks still queued are written before the rest goes.
  CThreadPool thread_{1};
};

CXmlOutput::CXmlOutput() = default;

CXmlOutput::~CXmlOutput() {
  if (!open_) return;
  // What the tap would throw has no caller left to go to.
  try {
    Close();
  } catch (...) {
  }
}

std::exception_ptr CXmlOutput::StopWriter(bool show) {
  if (!writer_) return nullptr;
  if (!show) writer_->StopTapping();
  if (!writer_->Wait()) failed_ = true;
  std::exception_ptr error = writer_->TakeTapError();
  writer_.reset();
  return error;
}

void CXmlOutput::Open(COutputFile& file, bool writerThread) {
  // The document goes out in whole blocks.
  Begin(&file);
  writerThread_ = writerThread;
}

void CXmlOutput::OpenDiscarding() { Begin(nullptr); }

// A document afresh, going to `file` (none: formatted and dropped) in
// whole blocks.
void CXmlOutput::Begin(COutputFile* file) {
  if (open_) Close();
  file_ = file;
  open_ = true;
  accepting_ = true;
  charged_ = 0;
  inMemory_ = false;
  failed_ = false;
  outgrown_ = false;
  handedOn_ = false;
  limit_ = 0;
  document_.clear();
  UseBlock(kFileBlockSize);
}

void CXmlOutput::OpenInMemory(std::string reuse, size_t limit) {
  if (open_) Close();
  open_ = true;
  accepting_ = true;
  charged_ = 0;
  inMemory_ = true;
  failed_ = false;
  outgrown_ = false;
  limit_ = limit;
  document_ = std::move(reuse);
  document_.clear();
  UseBlock(kMemoryBlockSize);
}

// The block is not cleared: only what is formatted into it is read.
void CXmlOutput::UseBlock(size_t size) {
  if (blockSize_ != size) {
    block_.reset(new char[size]);
    blockSize_ = size;
  }
  pos_ = block_.get();
  end_ = pos_ + size;
}

bool CXmlOutput::MakeRoom() {
  Flush();
  return true;
}

void CXmlOutput::WriteLong(std::string_view text) {
  while (!text.empty()) {
    if (pos_ == end_) {
      Flush();
      if (!accepting_ || !open_) return;
    }
    size_t n = std::min(text.size(), static_cast<size_t>(end_ - pos_));
    std::memcpy(pos_, text.data(), n);
    pos_ += n;
    text.remove_prefix(n);
  }
}

const std::string& CXmlOutput::Document() const {
  if (open_ && inMemory_) {
    document_.append(block_.get(), pos_);
    pos_ = block_.get();
  }
  return document_;
}

std::string CXmlOutput::TakeDocument() {
  Close();
  return std::move(document_);
}

void CXmlOutput::Flush(bool closing) {
  char* start = block_.get();
  size_t size = static_cast<size_t>(pos_ - start);
  pos_ = start;
  if (size == 0) return;
  if (budget_) {
    if (!accepting_ || !budget_->Charge(size)) {
      // The run stops: what is formatted from now on is dropped.
      accepting_ = false;
      failed_ = true;
      return;
    }
    charged_ += size;
  }
  if (inMemory_) {
    const size_t needed = document_.size() + size;
    if (limit_ != 0) {
      if (needed > limit_) {
        // Outgrown: nothing more is taken, nor formatted. The string
        // keeps its memory for the next document it is given to.
        outgrown_ = true;
        open_ = false;
        accepting_ = false;
        document_.clear();
        return;
      }
      // The string grows as it would, but never past the limit.
      if (needed > document_.capacity()) {
        document_.reserve(std::min(limit_, std::max(needed, 2 * document_.capacity())));
      }
    }
    document_.append(start, size);
    return;
  }
  handedOn_ = true;
  // The first full block starts the writer: a document of one block is
  // written at Close, without a thread.
  if (!writer_ && file_ && !failed_ && !closing && writerThread_) {
    writer_ = std::make_unique<CBlockWriter>(*file_, kFileBlockSize, kFileBlocks, tap_);
  }
  if (writer_) {
    // It shows the block to the tap and writes it.
    block_ = writer_->Submit(std::move(block_), size);
    pos_ = block_.get();
    end_ = pos_ + kFileBlockSize;
    if (std::exception_ptr error = writer_->TakeTapError()) std::rethrow_exception(error);
    return;
  }
  if (tap_) tap_(std::string_view(start, size));
  if (failed_ || !file_) return;
  if (!file_->Write(start, size)) failed_ = true;
}

bool CXmlOutput::Close() {
  if (!open_) return !failed_;
  Flush(true);
  open_ = false;
  accepting_ = false;
  pos_ = end_ = nullptr;
  if (inMemory_) {
    if (tap_ && !outgrown_) tap_(document_);
    return true;
  }
  const std::exception_ptr error = StopWriter(true);
  if (file_ && !file_->Close()) failed_ = true;
  file_ = nullptr;
  if (error) {
    failed_ = true;
    std::rethrow_exception(error);
  }
  return !failed_;
}

void CXmlOutput::Abandon() {
  if (!open_ || inMemory_) return;
  StopWriter(false);
  open_ = false;
  accepting_ = false;
  failed_ = true;
  pos_ = end_ = nullptr;
  file_ = nullptr;
}

}  // namespace morvane
