/*
 * Turns a folder tree into a sorted map of names and contents, with the time stamp in a document
 * masked, so that the trees of two runs compare equal when nothing else differs.
 */
#include "kit/tree_kit.h"

#include <algorithm>
#include <filesystem>

#include "kit/run_kit.h"
#include "output/platform.h"

namespace morvane::kit {

namespace fs = std::filesystem;

std::string MaskTime(std::string text) {
  const std::string mark = " disassembled by Morvane ";
  size_t at = text.find(mark);
  // The stamp is 24 characters, as in "Tue Dec 22 10:00:00 2026"; as many '#' replace it, so the
  // length stays.
  if (at != std::string::npos && at < 4096) text.replace(at + mark.size(), 24, 24, '#');
  return text;
}

Tree Snapshot(const std::string& dir) {
  Tree tree;
  if (!fs::exists(dir)) return tree;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = fs::relative(it->path(), dir).generic_string();
    // Links are tested first because is_directory() follows them: a link to a folder would else be
    // recorded as a folder and its target lost.
    if (it->is_symlink()) {
      std::string& link = tree[name];
      link.assign("-> ");
      link.append(fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      tree[name].push_back('/');
    } else {
      tree[name] = MaskTime(ReadFile(it->path().string()));
    }
  }
  return tree;
}

std::vector<std::string> Names(const Tree& tree) {
  std::vector<std::string> names;
  for (const auto& [name, content] : tree) names.push_back(name);
  return names;
}

std::string Host(std::string names) {
  std::replace(names.begin(), names.end(), '/', kHostSeparator);
  return names;
}

}  // namespace morvane::kit
