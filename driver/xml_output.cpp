#include "driver/xml_output.h"

#include <cstring>

namespace morvane {

namespace {
constexpr size_t kFlushAt = 1 << 18;
}

CXmlOutput::CXmlOutput() { m_strLine.reserve(1024); }

CXmlOutput::~CXmlOutput() {
  if (open_) Close();
}

bool CXmlOutput::OpenForWriting(const std::string& fileName) {
  if (open_) Close();
  file_ = std::fopen(fileName.c_str(), "wb");
  if (!file_) return false;
  open_ = true;
  inMemory_ = false;
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kFlushAt + 4096);
  return true;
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
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) {
      buffer_.append(p, static_cast<size_t>(end - p));
      break;
    }
    buffer_.append(p, static_cast<size_t>(nl - p));
    buffer_.append("\r\n", 2);
    p = nl + 1;
  }
  if (!inMemory_ && buffer_.size() >= kFlushAt) Flush();
}

void CXmlOutput::Flush() {
  if (!file_ || buffer_.empty()) return;
  if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
  }
  buffer_.clear();
}

bool CXmlOutput::Close() {
  if (!open_) return !failed_;
  open_ = false;
  if (inMemory_) return true;
  Flush();
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace morvane
