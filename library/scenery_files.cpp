#include "library/scenery_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "output/platform.h"

namespace morvane {

namespace fs = std::filesystem;

namespace {

bool FileBefore(const SceneryFile& a, const SceneryFile& b) {
  return PathBefore(a.relative, b.relative);
}

}  // namespace

bool PathBefore(std::string_view x, std::string_view y) {
  while (true) {
    size_t xs = x.find(kHostSeparator), ys = y.find(kHostSeparator);
    std::string_view xc = x.substr(0, xs), yc = y.substr(0, ys);
    if (xc != yc) return xc < yc;
    if (xs == std::string_view::npos || ys == std::string_view::npos) {
      return xs == std::string_view::npos && ys != std::string_view::npos;
    }
    x.remove_prefix(xs + 1);
    y.remove_prefix(ys + 1);
  }
}

namespace {

// Whether an entry whose file the system cannot look at is listed: a
// name that leads nowhere is not a file, any other failure is reported.
bool Unopenable(const std::error_code& ec) { return ec != std::errc::no_such_file_or_directory; }

void Walk(const fs::path& dir, const std::string& prefix, const std::string& shownDir,
          SceneryListing& listing, bool top) {
  // A folder below the top that cannot be read is a row of its own; the
  // top folder is named "." there.
  auto unread = [&](const std::error_code& ec) {
    std::string line = fmt::format("Error: unable to read folder {}: {}", shownDir, ec.message());
    listing.files.push_back({prefix.empty() ? std::string(".") : prefix, 0, std::move(line)});
  };
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (top) {
      listing.error = fmt::format("Error: unable to read folder {}: {}", shownDir, ec.message());
    } else {
      unread(ec);
    }
    return;
  }
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  if (ec) unread(ec);
  for (const fs::directory_entry& entry : entries) {
    std::string name = Utf8Of(entry.path().filename());
    std::string relative = prefix.empty() ? name : prefix + kHostSeparator + name;
    std::string shown = JoinPath(shownDir, name);
    std::error_code sec;
    fs::file_status own = entry.symlink_status(sec);
    if (sec) {
      // The type the folder's listing gave tells a folder (whose walk
      // reports it) from a file.
      std::error_code tec;
      if (entry.is_directory(tec) && !entry.is_symlink(tec)) {
        Walk(entry.path(), relative, shown, listing, false);
      } else if (HasSceneryExtension(name) && Unopenable(sec)) {
        listing.files.push_back(
            {relative, 0,
             fmt::format("Error: unable to open input file {}: {}", shown, sec.message())});
      }
      continue;
    }
    if (fs::is_directory(own)) {
      Walk(entry.path(), relative, shown, listing, false);
      continue;
    }
    if (!HasSceneryExtension(name)) continue;
    // A link counts when it leads to a regular file; one that leads to a
    // folder is not followed.
    fs::file_status target = fs::is_symlink(own) ? entry.status(sec) : own;
    if (sec) {
      if (Unopenable(sec)) {
        listing.files.push_back(
            {relative, 0,
             fmt::format("Error: unable to open input file {}: {}", shown, sec.message())});
      }
      continue;
    }
    if (!fs::is_regular_file(target)) continue;
    uint64_t size = entry.file_size(sec);
    listing.files.push_back({relative, sec ? 0 : size, {}});
  }
}

}  // namespace

SceneryListing FindSceneryFiles(const std::string& folder) {
  SceneryListing listing;
  Walk(PathOf(folder), "", folder, listing, true);
  std::sort(listing.files.begin(), listing.files.end(), FileBefore);
  return listing;
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
  std::string joined(folder);
  // A folder that ends in a separator (on Windows '/' or '\\', or a drive
  // such as "C:") gains none.
  if (!joined.empty() && LastComponentStart(joined) != joined.size()) joined += kHostSeparator;
  joined += relative;
  return joined;
}

}  // namespace morvane
