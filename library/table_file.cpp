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

std::string WriteTableFile(const std::string& path, std::string_view header, std::string_view text,
                           bool force) {
  if (std::string why = WhyNotReplace(path, header, force); !why.empty()) return why;
  std::string temporary;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(path, attempt);
    fd = CreateNewFile(temporary);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Refusal(path, std::strerror(errno));
  bool ok = WriteAll(fd, text);
  if (close(fd) != 0) ok = false;
  if (ok && RenameReplacing(temporary, path)) return {};
  RemoveFile(temporary);
  return fmt::format("Error: unable to write output file {}", path);
}

}  // namespace morvane
