#include "library/scenery_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "driver/command_line.h"
#include "driver/platform.h"

namespace morvane {

namespace fs = std::filesystem;

namespace {

// Path order: component by component, each compared byte by byte.
bool PathBefore(const SceneryFile& a, const SceneryFile& b) {
  std::string_view x = a.relative, y = b.relative;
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

void Walk(const fs::path& dir, const std::string& prefix, const std::string& shownDir,
          SceneryListing& listing, bool top) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    std::string line = fmt::format("Error: unable to read folder {}: {}", shownDir, ec.message());
    if (top) {
      listing.error = line;
    } else {
      listing.unreadFolders.push_back(line);
    }
    return;
  }
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    entries.push_back(*it);
  }
  if (ec) {
    listing.unreadFolders.push_back(
        fmt::format("Error: unable to read folder {}: {}", shownDir, ec.message()));
  }
  for (const fs::directory_entry& entry : entries) {
    std::string name = Utf8Of(entry.path().filename());
    std::string relative = prefix.empty() ? name : prefix + kHostSeparator + name;
    std::error_code sec;
    fs::file_status own = entry.symlink_status(sec);
    if (sec) continue;
    if (fs::is_directory(own)) {
      Walk(entry.path(), relative, JoinPath(shownDir, name), listing, false);
      continue;
    }
    if (!HasSceneryExtension(name)) continue;
    // A link counts when it leads to a regular file; one that leads to a
    // folder is not followed.
    fs::file_status target = fs::is_symlink(own) ? entry.status(sec) : own;
    if (sec || !fs::is_regular_file(target)) continue;
    uint64_t size = entry.file_size(sec);
    listing.files.push_back({relative, sec ? 0 : size});
  }
}

}  // namespace

SceneryListing FindSceneryFiles(const std::string& folder) {
  SceneryListing listing;
  Walk(PathOf(folder), "", folder, listing, true);
  std::sort(listing.files.begin(), listing.files.end(), PathBefore);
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
