/*
 * Turns a scenery.cfg into the list of scenery files its active areas hold. ListAreaFiles drives
 * the work: it reads the list's bytes, has them made UTF-8, parses them into areas, finds each
 * active area's folder on disk whatever the case of its spelling, and gathers the files of that
 * folder's scenery subfolder. Faults in the list or its folders are collected as problem lines and
 * the work goes on; only a list that cannot be read ends it early. Nothing is shared between
 * calls, so each one reads the disk afresh.
 */
#include "library/scenery_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "library/csv.h"
#include "library/scenery_files.h"
#include "markup/utf8.h"
#include "output/platform.h"

namespace morvane {

namespace fs = std::filesystem;

namespace {

// Folds ASCII only, whatever the locale: the bytes of a UTF-8 letter beyond ASCII pass unchanged,
// so É and é stay different.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The characters of Windows-1252's bytes 0x80 to 0x9F (the five it leaves
// unassigned kept as their own code points).
constexpr uint32_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Expects the byte order mark to be there still: decoding starts at byte 2. An odd last byte is
// dropped.
std::string Utf16AsUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  auto unit = [&](size_t i) -> uint32_t {
    uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    uint32_t cp = unit(i);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // A pair counts as one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The extra step keeps the low half from being read again.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the unit after it is still to be decoded on its own next
        // round.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // A low half with no high one before it, or a high half that ends the text.
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return goes too, because lines are split at the newline alone and a Windows line
  // keeps it at its end.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool IsSceneryConfigName(std::string_view name) {
  return SameCaseless(name.substr(LastComponentStart(name)), "scenery.cfg");
}

// The order of the tests matters: a mark decides first, then valid UTF-8 is taken as it is, and
// only what fails both is read as Windows-1252, where any byte is acceptable.
std::string ConfigTextAsUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16AsUtf8(bytes, false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16AsUtf8(bytes, true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    // Byte 0x80 becomes U+20AC through the table; 0xE9 lies outside it and is its own code point,
    // U+00E9.
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : c);
  }
  return out;
}

// Goes through the text line by line and always returns what it could read. `shown` is only the
// name the problems give the list. A key given twice in an area keeps its last accepted value.
SceneryConfig ParseSceneryConfig(std::string_view text, std::string_view shown) {
  SceneryConfig config;
  // Where the lines of the area being read go; null in [General] and other
  // sections.
  SceneryArea* area = nullptr;
  bool inSection = false;
  size_t lineNumber = 0;
  auto areaName = [](const SceneryArea& a) {
    return fmt::format("area {} \"{}\"", a.number, a.title);
  };
  // What the areas' keys said, checked once the whole section is read.
  auto finish = [&](SceneryArea* a) {
    if (a == nullptr) return;
    // Either folder will do: ListAreaFiles falls back to Remote when Local is empty.
    if (a->local.empty() && a->remote.empty()) {
      config.problems.push_back(
          fmt::format("{}: {} line {}: no Local folder", shown, areaName(*a), a->line));
    }
    // Also reached when a Layer line was there but held no number, so such an area gets two
    // problems.
    if (!a->layer) {
      config.problems.push_back(
          fmt::format("{}: {} line {}: no Layer", shown, areaName(*a), a->line));
    }
  };
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and remarks are skipped, so that the numbers match those an
    // editor shows.
    ++lineNumber;
    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        config.problems.push_back(
            fmt::format("{} line {}: unable to parse: {}", shown, lineNumber, line));
        continue;
      }
      // Must come before the next area is added: `area` points into config.areas, and growing that
      // vector may move its elements.
      finish(area);
      area = nullptr;
      inSection = true;
      // The line has at least two characters here, since a lone "[" does not end in "]" and was
      // turned away above; the subtraction cannot wrap.
      std::string_view name = Trim(line.substr(1, line.size() - 2));
      if (name.size() > 5 && SameCaseless(name.substr(0, 5), "area.")) {
        if (IsDigits(name.substr(5))) {
          config.areas.push_back({});
          area = &config.areas.back();
          // Kept as text, so leading zeros survive and a long number cannot overflow.
          area->number = std::string(name.substr(5));
          area->line = lineNumber;
        } else {
          config.problems.push_back(
              fmt::format("{} line {}: unable to parse: {}", shown, lineNumber, line));
        }
      }
      continue;
    }
    size_t equals = line.find('=');
    // Lines of sections other than areas must have this form as well, though their values are
    // dropped just below.
    if (equals == std::string_view::npos || !inSection || Trim(line.substr(0, equals)).empty()) {
      config.problems.push_back(
          fmt::format("{} line {}: unable to parse: {}", shown, lineNumber, line));
      continue;
    }
    if (area == nullptr) continue;
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (SameCaseless(key, "Title")) {
      area->title = std::string(value);
    } else if (SameCaseless(key, "Local")) {
      area->local = std::string(value);
    } else if (SameCaseless(key, "Remote")) {
      area->remote = std::string(value);
    } else if (SameCaseless(key, "Layer")) {
      long long layer = 0;
      auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), layer);
      // The whole value must be used up: "12abc" stops at the "a" and is refused, as are an empty
      // value and one too large for the type.
      if (ec == std::errc() && at == value.data() + value.size()) {
        area->layer = layer;
      } else {
        config.problems.push_back(fmt::format("{} line {}: {} has a Layer that is not a number: {}",
                                              shown, lineNumber, areaName(*area), value));
      }
    } else if (SameCaseless(key, "Active")) {
      if (SameCaseless(value, "TRUE") || SameCaseless(value, "FALSE")) {
        area->active = SameCaseless(value, "TRUE");
        // Set only for a value that was understood; otherwise the area keeps the `active` it had.
        area->activeGiven = true;
      } else {
        config.problems.push_back(
            fmt::format("{} line {}: {} has an Active that is not TRUE or "
                        "FALSE: {}",
                        shown, lineNumber, areaName(*area), value));
      }
    }
  }
  // The last area has no header after it to close it.
  finish(area);
  // A layer is one area's: each further active area that takes it is
  // reported.
  std::map<long long, const SceneryArea*> layers;
  for (const SceneryArea& a : config.areas) {
    if (!a.active || !a.layer) continue;
    // The first area in the list's order stays the owner, so a third area on layer 5 is reported
    // against the first, not the second. The pointers hold because no area is added any more.
    auto [owner, added] = layers.emplace(*a.layer, &a);
    if (!added) {
      config.problems.push_back(fmt::format("{}: {} line {}: layer {} is also {}'s", shown,
                                            areaName(a), a.line, *a.layer,
                                            areaName(*owner->second)));
    }
  }
  return config;
}

// Looking for "scenery" among "Scenery" and "SCENERY" gives "SCENERY", whatever order the folder
// lists them in.
std::optional<std::string> FindCaseless(const std::string& folder, std::string_view name) {
  std::error_code ec;
  fs::path base = PathOf(folder.empty() ? std::string(".") : folder);
  // The name as the folder spells it, also where the file system folds
  // case (and would take any spelling): the exact name first, else of the
  // names that differ only in case the first in byte order.
  fs::directory_iterator it(base, ec);
  if (ec) {
    // A folder that cannot be listed may still let a known name be reached, so the name is tried
    // as given.
    if (fs::exists(base / PathOf(name), ec)) return std::string(name);
    return std::nullopt;
  }
  std::optional<std::string> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string entry = Utf8Of(it->path().filename());
    if (entry == name) return entry;
    if (SameCaseless(entry, name) && (!found || entry < *found)) found = entry;
  }
  if (!found && fs::exists(base / PathOf(name), ec)) return std::string(name);
  return found;
}

// Walks the path one component at a time, taking each name as the disk spells it, and gives up at
// the first one missing. Both slashes separate on every host, so a list written on Windows can be
// followed elsewhere.
std::optional<std::string> ResolveAreaPath(const std::string& root, std::string_view path,
                                           bool& absolute) {
  std::string current;
  absolute = false;
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    // A drive: a path of Windows, which only Windows can find.
    absolute = true;
    if (kHostPathStyle != PathStyle::kWindows) {
      return std::nullopt;
    }
    current = std::string(rest.substr(0, 2)) + kHostSeparator;
    rest.remove_prefix(2);
  } else if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) {
    absolute = true;
    current = std::string(1, kHostSeparator);
  } else {
    current = root;
  }
  while (!rest.empty()) {
    size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
    // Drops the empty parts that a leading, doubled or trailing separator leaves.
    if (part.empty() || part == ".") continue;
    std::string name(part);
    // A folder's listing does not include "..", so it is added without a lookup and left to the
    // file system to follow.
    if (part != "..") {
      std::optional<std::string> found = FindCaseless(current, part);
      if (!found) return std::nullopt;
      name = *found;
    }
    // Adds a separator unless `current` is empty or ends in one already, as a bare root does.
    if (!current.empty() && LastComponentStart(current) != current.size()) {
      current += kHostSeparator;
    }
    current += name;
  }
  if (current.empty()) current = ".";
  std::error_code ec;
  // The last component may have matched a plain file, which cannot be an area's folder.
  if (!fs::is_directory(PathOf(current), ec)) return std::nullopt;
  return current;
}

namespace {

// The part of `path` below `root`, when it is there.
std::optional<std::string> BelowRoot(const std::string& root, const std::string& path) {
  std::error_code ec;
  // Both paths are made canonical first, so links and ".." are resolved before the two are
  // compared by their text.
  fs::path r = fs::weakly_canonical(PathOf(root.empty() ? std::string(".") : root), ec);
  if (ec) return std::nullopt;
  fs::path p = fs::weakly_canonical(PathOf(path), ec);
  if (ec) return std::nullopt;
  fs::path rel = p.lexically_relative(r);
  if (rel.empty()) return std::nullopt;
  std::string text = Utf8Of(rel);
  if (text == ".") return std::string();
  // Only a whole ".." component means outside: a folder named "..old" below the root is kept.
  if (text.starts_with("..") && (text.size() == 2 || text[2] == kHostSeparator)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

AreaListing ListAreaFiles(const std::string& path) {
  AreaListing listing;
  // The folder that holds the list, without its last separator.
  std::string root = path.substr(0, LastComponentStart(path));
  // A root of one character is left alone, so a list in "/" keeps "/" and does not end up with an
  // empty folder.
  if (root.size() > 1 && (root.back() == '/' || root.back() == kHostSeparator)) root.pop_back();
  if (root.empty()) root = ".";
  listing.root = root;
  std::ifstream file(PathOf(path), std::ios::binary);
  std::string bytes;
  if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file || file.bad()) {
    listing.error = fmt::format("Error: unable to open input file {}", path);
    return listing;
  }
  SceneryConfig config = ParseSceneryConfig(ConfigTextAsUtf8(bytes), path);
  listing.problems = std::move(config.problems);
  for (const SceneryArea& a : config.areas) {
    const std::string name = fmt::format("area {} \"{}\"", a.number, a.title);
    if (!a.active) {
      listing.notes.push_back(fmt::format("{}: {} is not active: not read", path, name));
      continue;
    }
    std::string folder = a.local;
    if (folder.empty()) {
      if (a.remote.empty()) continue;  // reported with the list's problems
      folder = a.remote;
      listing.notes.push_back(fmt::format(
          "{}: {} has no Local folder: read from its Remote folder {}", path, name, a.remote));
    }
    bool absolute = false;
    std::optional<std::string> found = ResolveAreaPath(root, folder, absolute);
    if (!found) {
      listing.problems.push_back(fmt::format("{}: {}: folder not found: {}", path, name, folder));
      continue;
    }
    std::optional<std::string> scenery = FindCaseless(*found, "scenery");
    std::error_code ec;
    if (!scenery || !fs::is_directory(PathOf(JoinPath(*found, *scenery)), ec)) {
      listing.problems.push_back(
          fmt::format("{}: {}: no scenery folder in {}", path, name, folder));
      continue;
    }
    std::string sceneryFolder = JoinPath(*found, *scenery);
    std::optional<std::string> below = BelowRoot(root, *found);
    // An area outside the list's folder has no path below it, so its documents go under a name
    // made from its number, such as Area.012.
    std::string base = below ? *below : fmt::format("Area.{}", a.number);
    fs::directory_iterator it(PathOf(sceneryFolder), ec);
    if (ec) {
      listing.problems.push_back(fmt::format("{}: {}: Error: unable to read folder {}: {}", path,
                                             name, sceneryFolder, ec.message()));
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::string fileName = Utf8Of(it->path().filename());
      if (!HasSceneryExtension(fileName)) continue;
      // Kept apart from `ec`, so that trouble with one file is not taken for a failure of the
      // folder's listing after the loop.
      std::error_code sec;
      if (!it->is_regular_file(sec)) continue;
      AreaFile f;
      f.input = JoinPath(sceneryFolder, fileName);
      f.relative = JoinPath(JoinPath(base, *scenery), fileName);
      uint64_t size = it->file_size(sec);
      // A file whose size cannot be read is still listed, with size 0.
      f.size = sec ? 0 : size;
      f.area = a.number;
      f.areaTitle = a.title;
      f.layer = a.layer;
      listing.files.push_back(std::move(f));
    }
    // A failed step turns the iterator into the end one, so the loop just stops and the error is
    // seen here. The files found before it stay in the listing.
    if (ec) {
      listing.problems.push_back(fmt::format("{}: {}: Error: unable to read folder {}: {}", path,
                                             name, sceneryFolder, ec.message()));
    }
  }
  // Files that compare equal, as when two areas name the same folder, keep the order of their
  // areas in the list.
  std::stable_sort(
      listing.files.begin(), listing.files.end(),
      [](const AreaFile& x, const AreaFile& y) { return PathBefore(x.relative, y.relative); });
  return listing;
}

}  // namespace morvane
