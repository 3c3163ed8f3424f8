#include "app/windows_arguments.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <string_view>
#include <utility>
#endif

namespace morvane {

std::string NameError(const std::vector<std::string>& names, PathStyle style) {
  if (style != PathStyle::kWindows) return {};
  for (const std::string& name : names) {
    if (name.find('"') != std::string::npos) {
      return "Error: a name ends in a backslash before its closing quote: drop the trailing \\";
    }
  }
  return {};
}

#ifdef _WIN32

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != text.npos; }

// Upper case as the file system compares names, so that `*.BGL` matches
// `a.bgl` and non-ASCII letters match in either case.
std::wstring Upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// One character from `at`: two units for a surrogate pair.
size_t CharLength(const std::wstring& s, size_t at) {
  bool pair = at + 1 < s.size() && s[at] >= 0xD800 && s[at] <= 0xDBFF && s[at + 1] >= 0xDC00 &&
              s[at + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

// `*` matches any run of characters, `?` one character; both sides in
// upper case.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
  size_t p = 0, n = 0;
  size_t starP = std::wstring::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::wstring::npos) {
      // The last '*' takes one more character, and the rest is tried again.
      starN += CharLength(name, starN);
      n = starN;
      p = starP;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// The names of `folder` (a folder part as typed: empty, "C:", "in\", ...)
// that match `pattern`, sorted.
std::vector<std::wstring> MatchingNames(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::pair<std::wstring, std::wstring>> found;  // upper case, as held
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data,
                              FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return {};
  const std::wstring upperPattern = Upper(pattern);
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring upper = Upper(name);
    if (Matches(upperPattern, upper)) found.emplace_back(std::move(upper), std::move(name));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  std::sort(found.begin(), found.end());
  std::vector<std::wstring> names;
  for (auto& [upper, name] : found) names.push_back(std::move(name));
  return names;
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& args) {
  std::vector<std::string> expanded;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    size_t start = LastComponentStart(arg, PathStyle::kWindows);
    std::string_view folder = std::string_view(arg).substr(0, start);
    if (i == 0 || !HasWildcard(std::string_view(arg).substr(start)) || HasWildcard(folder)) {
      expanded.push_back(arg);
      continue;
    }
    std::vector<std::wstring> names = MatchingNames(Widen(folder), Widen(arg.substr(start)));
    if (names.empty()) expanded.push_back(arg);
    for (const std::wstring& name : names) expanded.push_back(std::string(folder) + Narrow(name));
  }
  return expanded;
}

#endif

}  // namespace morvane
