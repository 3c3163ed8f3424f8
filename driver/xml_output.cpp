#include "driver/xml_output.h"

#include <algorithm>

namespace morvane {

CXmlOutput::CXmlOutput() = default;

CXmlOutput::~CXmlOutput() {
  if (open_) Close();
}

void CXmlOutput::Open(COutputFile& file) {
  if (open_) Close();
  // The document goes out in whole blocks.
  file_ = &file;
  open_ = true;
  inMemory_ = false;
  failed_ = false;
  document_.clear();
  UseBlock(kFileBlockSize);
}

void CXmlOutput::OpenInMemory() {
  if (open_) Close();
  open_ = true;
  inMemory_ = true;
  failed_ = false;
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
    if (pos_ == end_) Flush();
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

void CXmlOutput::Flush() {
  char* start = block_.get();
  size_t size = static_cast<size_t>(pos_ - start);
  pos_ = start;
  if (size == 0) return;
  if (inMemory_) {
    document_.append(start, size);
    return;
  }
  if (tap_) tap_(std::string_view(start, size));
  if (!failed_ && !file_->Write(start, size)) failed_ = true;
}

bool CXmlOutput::Close() {
  if (!open_) return !failed_;
  Flush();
  open_ = false;
  pos_ = end_ = nullptr;
  if (inMemory_) {
    if (tap_) tap_(document_);
    return true;
  }
  if (!file_->Close()) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void CXmlOutput::Abandon() {
  if (!open_ || inMemory_) return;
  open_ = false;
  failed_ = true;
  pos_ = end_ = nullptr;
  file_ = nullptr;
}

}  // namespace morvane
