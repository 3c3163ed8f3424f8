// The simulator's list of scenery areas (scenery.cfg): an INI text with a
// [General] section and one [Area.nnn] section per area, read whatever the
// editor that last saved it made of it (Windows-1252, UTF-8 with or without
// a byte-order mark, UTF-16 with one), and each area's folder found on the
// disk as the simulator would find it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

struct SceneryArea {
  std::string number;  // the nnn of [Area.nnn], as written
  size_t line = 0;     // the line of its section header
  std::string title;
  std::string local;   // as written, with '\' separators
  std::string remote;  // as written
  std::optional<long long> layer;
  bool active = true;
  bool activeGiven = false;
};

struct SceneryConfig {
  std::vector<SceneryArea> areas;  // in the order of the file
  // One line per thing the file gets wrong (a line that cannot be parsed, a
  // value of the wrong form, a missing key, a layer taken twice).
  std::vector<std::string> problems;
};

// True when the last component of `name` is "scenery.cfg" in any case.
bool IsSceneryConfigName(std::string_view name);

// The text as UTF-8: UTF-16 (either order) and UTF-8 with a byte-order mark
// lose it, UTF-8 without one stays, anything else is read as Windows-1252.
std::string ConfigTextAsUtf8(std::string_view bytes);

// Parses the text (already UTF-8); `shown` names the file in the lines.
SceneryConfig ParseSceneryConfig(std::string_view text, std::string_view shown);

// `path` (as scenery.cfg writes it: '\' separators, relative to `root`
// unless absolute) as a path of this system, each component that does not
// exist by its exact name matched without regard to case. `absolute` tells
// whether it was an absolute path. Returns nothing when some component does
// not exist in any case.
std::optional<std::string> ResolveAreaPath(const std::string& root, std::string_view path,
                                           bool& absolute);

// The entry named `name` in `folder` in any case (its exact name first);
// nothing when there is none.
std::optional<std::string> FindCaseless(const std::string& folder, std::string_view name);

// A scenery file of an active area.
struct AreaFile {
  std::string input;     // the name to open it by
  std::string relative;  // its name below the root (or below "Area.<nnn>")
  uint64_t size = 0;
  std::string area, areaTitle;
  std::optional<long long> layer;
};

struct AreaListing {
  std::vector<AreaFile> files;  // in path order of `relative`
  // The configuration's problems, the areas' ones included.
  std::vector<std::string> problems;
  // What the report says of areas besides: those not read, and those read
  // from their Remote folder.
  std::vector<std::string> notes;
  std::string root;   // the folder that holds the list
  std::string error;  // set when the list itself cannot be read
};

// The scenery files of every active area of the list at `path`: the files
// with the scenery extension (any case) directly in the `scenery` folder
// (any case) of each area's folder.
AreaListing ListAreaFiles(const std::string& path);

}  // namespace morvane
