#include "library/table_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace morvane {

namespace {

std::string Refusal(const std::string& path, std::string_view reason) {
  return fmt::format("Error: unable to open output file {}: {}", path, reason);
}

// Why the file at `path` may not be replaced; empty when it may.
std::string WhyNotReplace(const std::string& path, std::string_view header, bool force) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // Nothing there, or a link that leads nowhere: the rename puts the
    // table in its place.
    if (errno == ENOENT) return {};
    return Refusal(path, std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return Refusal(path, "not a regular file");
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refusal(path, std::strerror(errno));
  std::string start(header.size(), '\0');
  size_t got = 0;
  while (got < start.size()) {
    ssize_t n = read(fd, start.data() + got, start.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  start.resize(got);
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
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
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
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Refusal(path, std::strerror(errno));
  bool ok = WriteAll(fd, text);
  if (close(fd) != 0) ok = false;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return {};
  unlink(temporary.c_str());
  return fmt::format("Error: unable to write output file {}", path);
}

}  // namespace morvane
