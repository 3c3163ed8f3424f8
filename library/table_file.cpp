#include "library/table_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "driver/platform.h"

namespace morvane {

namespace {

std::string Refusal(const std::string& path, std::string_view reason) {
  return fmt::format("Error: unable to open output file {}: {}", path, reason);
}

// Why the file at `path` may not be replaced; empty when it may.
std::string WhyNotReplace(const std::string& path, std::string_view header, bool force) {
  PathStatus st = StatusOf(path);
  if (!st.exists) {
    // Nothing there, or a link that leads nowhere: the rename puts the
    // table in its place.
    if (st.error == ENOENT) return {};
    return Refusal(path, std::strerror(st.error));
  }
  if (!st.regular) return Refusal(path, "not a regular file");
  std::string start;
  if (!ReadFileStart(path, header.size(), start)) return Refusal(path, std::strerror(errno));
  if (start.size() >= 4 && std::memcmp(start.data(), "\x01\x02\x92\x19", 4) == 0) {
    return Refusal(path, "it is a scenery file");
  }
  if (!force && start != header) {
    return Refusal(path, "it was not written by Morvane (--force replaces it)");
  }
  return {};
}

std::string TemporaryName(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> serial{0};
  size_t start = LastComponentStart(path);
  std::string folder = path.substr(0, start);
  std::string base = path.substr(start);
  return fmt::format("{}.{}.{}-{}-{}.tmp", folder, base, getpid(), serial.fetch_add(1), attempt);
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

CTableFile::~CTableFile() { Abandon(); }

std::string CTableFile::Open(const std::string& path, std::string_view header, bool force) {
  Abandon();
  if (std::string why = WhyNotReplace(path, header, force); !why.empty()) return why;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary_ = TemporaryName(path, attempt);
    fd = CreateNewFile(temporary_);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temporary_.clear();
    return Refusal(path, std::strerror(errno));
  }
  path_ = path;
  fd_ = fd;
  failed_ = false;
  return {};
}

bool CTableFile::Write(std::string_view piece) {
  if (fd_ < 0 || failed_) return false;
  if (!WriteAll(fd_, piece)) failed_ = true;
  return !failed_;
}

std::string CTableFile::Commit() {
  if (temporary_.empty()) return fmt::format("Error: unable to write output file {}", path_);
  bool ok = fd_ >= 0 && !failed_;
  if (fd_ >= 0 && close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && RenameReplacing(temporary_, path_)) {
    temporary_.clear();
    return {};
  }
  Abandon();
  return fmt::format("Error: unable to write output file {}", path_);
}

void CTableFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) RemoveFile(temporary_);
  temporary_.clear();
}

std::string WriteTableFile(const std::string& path, std::string_view header, std::string_view text,
                           bool force) {
  CTableFile file;
  if (std::string error = file.Open(path, header, force); !error.empty()) return error;
  file.Write(text);
  return file.Commit();
}

}  // namespace morvane
