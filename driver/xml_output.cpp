#include "driver/xml_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace morvane {

namespace {

// The file is written in blocks of this size; a text longer than half of
// it is written in pieces.
constexpr size_t kBlockSize = 1 << 20;
constexpr size_t kPieceSize = kBlockSize / 2;

}  // namespace

CXmlOutput::CXmlOutput() { m_strLine.reserve(1024); }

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
  buffer_.clear();
  if (!pending_) pending_ = std::make_unique<char[]>(kBlockSize);
  pendingSize_ = 0;
}

void CXmlOutput::OpenDiscarding() {
  if (open_) Close();
  file_ = nullptr;
  open_ = true;
  inMemory_ = false;
  failed_ = false;
  buffer_.clear();
  if (!pending_) pending_ = std::make_unique<char[]>(kBlockSize);
  pendingSize_ = 0;
}

void CXmlOutput::OpenInMemory() {
  if (open_) Close();
  open_ = true;
  inMemory_ = true;
  failed_ = false;
  buffer_.clear();
}

void CXmlOutput::WriteString(std::string_view text) {
  if (!open_) return;
  if (inMemory_) {
    // Room for CR LF at every byte of a short text; a long one is counted,
    // so that the document grows by what it takes.
    size_t used = buffer_.size();
    size_t room =
        text.size() <= kPieceSize
            ? 2 * text.size()
            : text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    buffer_.resize(used + room);
    char* end = CopyWithCrLf(buffer_.data() + used, text.data(), text.size());
    buffer_.resize(static_cast<size_t>(end - buffer_.data()));
    return;
  }
  if (text.size() <= kPieceSize) {
    if (kBlockSize - pendingSize_ < 2 * text.size()) Flush();
    char* start = pending_.get() + pendingSize_;
    pendingSize_ += static_cast<size_t>(CopyWithCrLf(start, text.data(), text.size()) - start);
    return;
  }
  while (!text.empty()) {
    std::string_view piece = text.substr(0, kPieceSize);
    text.remove_prefix(piece.size());
    WriteString(piece);
  }
}

void CXmlOutput::FormatLine(std::string_view format, const FmtArg* args, size_t count) {
  if (!open_) return;
  const FormatProgram& program = formats_.Get(format);
  size_t room = FormatRoom(program, true, args, count);
  if (inMemory_) {
    size_t used = buffer_.size();
    buffer_.resize(used + room);
    char* end = FormatWith(buffer_.data() + used, program, true, args, count);
    buffer_.resize(static_cast<size_t>(end - buffer_.data()));
    return;
  }
  if (room <= kPieceSize) {
    if (kBlockSize - pendingSize_ < room) Flush();
    char* start = pending_.get() + pendingSize_;
    pendingSize_ += static_cast<size_t>(FormatWith(start, program, true, args, count) - start);
    return;
  }
  // A line that may be longer than half a block: by way of the line
  // buffer, and written in pieces.
  m_strLine.resize(FormatRoom(program, false, args, count));
  char* end = FormatWith(m_strLine.data(), program, false, args, count);
  m_strLine.resize(static_cast<size_t>(end - m_strLine.data()));
  WriteString(m_strLine);
}

void CXmlOutput::Flush() {
  if (pendingSize_ == 0) return;
  if (tap_) tap_(std::string_view(pending_.get(), pendingSize_));
  if (file_ && !failed_ && !file_->Write(pending_.get(), pendingSize_)) failed_ = true;
  pendingSize_ = 0;
}

bool CXmlOutput::Close() {
  if (!open_) return !failed_;
  open_ = false;
  if (inMemory_) {
    if (tap_) tap_(buffer_);
    return true;
  }
  Flush();
  if (file_ && !file_->Close()) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void CXmlOutput::Abandon() {
  if (!open_ || inMemory_) return;
  open_ = false;
  failed_ = true;
  pendingSize_ = 0;
  file_ = nullptr;
}

}  // namespace morvane
