#include "library/row_spool.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <utility>

#include "bytes/byte_view.h"
#include "library/scenery_files.h"
#include "output/output_files.h"
#include "output/platform.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace morvane {

namespace {

// A row's texts in the order they are kept.
template <typename Row>
auto Texts(Row& r) {
  return std::array{&r.ident, &r.region, &r.country, &r.state,   &r.city,      &r.name,
                    &r.lat,   &r.lon,    &r.alt,     &r.picture, &r.deletesAll};
}

// A row's counts in the order they are kept.
template <typename Row>
auto Counts(Row& r) {
  return std::array{&r.runways, &r.deletedRunways, &r.deletedStarts, &r.deletedFrequencies};
}

void AppendU64(std::string& to, uint64_t value) {
  for (int i = 0; i < 8; ++i) to += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t U64(const ByteView& bytes, size_t at) {
  return static_cast<uint64_t>(bytes.U32(at)) | (static_cast<uint64_t>(bytes.U32(at + 4)) << 32);
}

// Each row as its counts and its texts, each text its length and its
// bytes.
void AppendRow(std::string& to, const AirportRow& row) {
  for (const uint64_t* count : Counts(row)) AppendU64(to, *count);
  for (const std::string* text : Texts(row)) {
    AppendU64(to, text->size());
    to += *text;
  }
}

// Reads the number at `at`, moving `at` past it; false when the bytes end
// inside it.
bool ReadU64(const ByteView& bytes, size_t& at, uint64_t& value) {
  if (!bytes.Has(at, 8)) return false;
  value = U64(bytes, at);
  at += 8;
  return true;
}

// Reads the row at `at`, moving `at` past it; false when the bytes end
// inside it.
bool ReadRow(const ByteView& bytes, size_t& at, AirportRow& row) {
  for (uint64_t* count : Counts(row)) {
    if (!ReadU64(bytes, at, *count)) return false;
  }
  for (std::string* text : Texts(row)) {
    uint64_t size = 0;
    if (!ReadU64(bytes, at, size) || size > bytes.size() - at) return false;
    std::optional<ByteView> part = bytes.Sub(at, static_cast<size_t>(size));
    if (!part) return false;
    text->assign(reinterpret_cast<const char*>(part->data()), part->size());
    at += static_cast<size_t>(size);
  }
  return true;
}

bool Seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

uint64_t ProcessId() {
#ifdef _WIN32
  return static_cast<uint64_t>(_getpid());
#else
  return static_cast<uint64_t>(getpid());
#endif
}

// A name no other spool is likely to have.
std::string SpoolName() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = counter.fetch_add(1);
  try {
    std::random_device device;
    x ^= (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    x ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&x));
  }
  return fmt::format(".morvane-rows-{}-{:016x}.tmp", ProcessId(), x);
}

// Creates `name`, which must not exist, for reading and writing; the name
// is removed at once (on Windows when the file is closed). Null when it
// cannot be made.
std::FILE* CreateGone(const std::string& name) {
#ifdef _WIN32
  int fd = _wopen(Widen(name).c_str(),
                  _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "w+b");
  if (!file) _close(fd);
  return file;
#else
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  ::unlink(name.c_str());
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) ::close(fd);
  return file;
#endif
}

}  // namespace

uint64_t HeldBytes(const AirportRow& row) {
  uint64_t bytes = sizeof(AirportRow);
  for (const std::string* text : Texts(row)) bytes += text->size();
  return bytes;
}

CRowSpool::CRowSpool(std::string folder) : folder_(std::move(folder)) {}

CRowSpool::~CRowSpool() {
  if (file_) std::fclose(file_);
}

bool CRowSpool::Open() {
  std::string folder = folder_;
  if (folder.empty()) {
    std::error_code ec;
    std::filesystem::path temporaries = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    folder = Utf8Of(temporaries);
  }
  for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
    file_ = CreateGone(JoinPath(folder, SpoolName()));
    if (!file_ && errno != EEXIST) break;
  }
  return file_ != nullptr;
}

void CRowSpool::Keep(FileResult& result) {
  if (result.airports.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) return;
  std::string bytes;
  for (const AirportRow& row : result.airports) AppendRow(bytes, row);
  if (!file_ && !Open()) {
    failed_ = true;
    return;
  }
  if (!Seek(file_, end_) || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    // What the spool holds already can still be read; the rest stays held.
    failed_ = true;
    return;
  }
  result.spooled.push_back({end_, bytes.size()});
  end_ += bytes.size();
  std::vector<AirportRow>().swap(result.airports);
}

bool CRowSpool::ForEach(const FileResult& result, const std::function<bool(const AirportRow&)>& row,
                        std::string& error) {
  std::string bytes;
  AirportRow read;
  for (const SpooledRows& part : result.spooled) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes.resize(static_cast<size_t>(part.size));
      errno = 0;
      if (!file_ || std::fflush(file_) != 0 || !Seek(file_, part.offset) ||
          std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        error = SystemErrorText(errno != 0 ? errno : EIO);
        return false;
      }
    }
    const ByteView view(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    size_t at = 0;
    while (at < view.size()) {
      if (!ReadRow(view, at, read)) {
        error = SystemErrorText(EIO);
        return false;
      }
      if (!row(read)) return false;
    }
  }
  for (const AirportRow& held : result.airports) {
    if (!row(held)) return false;
  }
  return true;
}

bool CRowSpool::Used() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ != nullptr;
}

}  // namespace morvane
