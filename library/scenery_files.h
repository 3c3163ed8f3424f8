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
  // Set when the system could not open the path (a folder it cannot read,
  // a name too long for it, a loop of links): the line to report for it.
  std::string problem;
};

struct SceneryListing {
  // In path order; among them each path below the folder that the system
  // could not open, with its problem.
  std::vector<SceneryFile> files;
  // Set when the folder itself cannot be read: the line to print.
  std::string error;
};

// Every regular file (or link to one) below `folder` whose name has the
// scenery extension, found recursively. Links to folders are not followed,
// so a link loop is no loop; other files are passed over, and so are links
// that lead nowhere. A folder that cannot be read, and a name with the
// scenery extension that cannot be looked at (a loop of links, a path too
// long), are listed with their problem, never passed over. The files come
// sorted component by component, so "a/z.bgl" comes before "a.bgl/x.bgl"
// and after "a/b/c.bgl" (with the system's separator).
SceneryListing FindSceneryFiles(const std::string& folder);

// Path order: component by component (split at the system's separator),
// each compared byte by byte.
bool PathBefore(std::string_view a, std::string_view b);

// `folder` and `relative` joined by one separator of the system (none
// added when the folder already ends in one, on Windows in '/' or '\' or a
// drive prefix: "C:/scn/" and "D:" take "a\b.bgl" as "C:/scn/a\b.bgl" and
// "D:a\b.bgl", which Windows reads as paths as they are).
std::string JoinPath(std::string_view folder, std::string_view relative);

}  // namespace morvane
