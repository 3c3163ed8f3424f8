// Finding the scenery files of a folder tree, and the names a library run
// gives each of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct SceneryFile {
  // Path below the folder, components joined by the system's separator
  // ('\\' on Windows, '/' elsewhere).
  std::string relative;
  uint64_t size = 0;  // bytes, as the file system reported them in the walk
};

struct SceneryListing {
  std::vector<SceneryFile> files;  // in path order
  // Set when the folder itself cannot be read: the line to print.
  std::string error;
  // One line for each folder below it that could not be read.
  std::vector<std::string> unreadFolders;
};

// Every regular file (or link to one) below `folder` whose name has the
// scenery extension, found recursively. Links to folders are not followed,
// so a link loop is no loop; other files are passed over. The files come
// sorted component by component, so "a/z.bgl" comes before "a.bgl/x.bgl"
// and after "a/b/c.bgl" (with the system's separator).
SceneryListing FindSceneryFiles(const std::string& folder);

// `folder` and `relative` joined by one separator of the system (none
// added when the folder already ends in one, on Windows in '/' or '\' or a
// drive prefix: "C:/scn/" and "D:" take "a\b.bgl" as "C:/scn/a\b.bgl" and
// "D:a\b.bgl", which Windows reads as paths as they are).
std::string JoinPath(std::string_view folder, std::string_view relative);

}  // namespace morvane
