/*
 * Turns comma-separated lists of element kinds and airport identifiers into a filter, and answers
 * from it what a run writes. Kinds become bits in one mask, while identifiers are kept as typed
 * and compared without regard to case. Both are fixed once the filter is constructed; only the
 * written flags change later, under the mutex, and Missing and AnyWritten read them back.
 */
#include "container/write_filter.h"

#include <cstdint>

namespace morvane {

namespace {

struct KindName {
  std::string_view name;
  unsigned kind;
};

constexpr KindName kKindNames[] = {
    {"airports", kAirportElements},     {"navaids", kNavaidElements},
    {"waypoints", kWaypointElements},   {"objects", kObjectElements},
    {"models", kModelElements},         {"boundaries", kBoundaryElements},
    {"exclusions", kExclusionElements},
};

// Calls `fn` with each item of a comma-separated list.
template <class Fn>
void ForEachItem(std::string_view list, Fn fn) {
  // Empty items are passed on too: "a,,b" gives "a", "" and "b", and an empty list gives one empty
  // item.
  for (;;) {
    size_t comma = list.find(',');
    fn(list.substr(0, comma));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// Folds ASCII letters only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool ParseElementKinds(std::string_view list, unsigned& kinds, std::string& bad) {
  bool valid = true;
  ForEachItem(list, [&](std::string_view item) {
    // ForEachItem cannot be stopped early, so later items are ignored here and `bad` keeps the
    // first wrong word. Bits added before it stay in `kinds`.
    if (!valid) return;
    for (const KindName& k : kKindNames) {
      if (item == k.name) {
        kinds |= k.kind;
        return;
      }
    }
    bad = item;
    valid = false;
  });
  return valid;
}

void AddAirportIdents(std::string_view list, std::vector<std::string>& idents) {
  ForEachItem(list, [&](std::string_view item) {
    if (!item.empty()) idents.emplace_back(item);
  });
}

// Kinds 2 with one airport gives 2 | 1 = 3. The member order matters: kinds_ tests the parameter
// before airports_ moves from it, and written_ takes its size from the member.
CWriteFilter::CWriteFilter(unsigned kinds, std::vector<std::string> airports)
    : kinds_(kinds == 0 && airports.empty() ? kAllElements : kinds),
      airports_(std::move(airports)),
      written_(airports_.size(), false) {
  if (!airports_.empty()) kinds_ |= kAirportElements;
}

bool CWriteFilter::WritesSection(uint32_t type) const {
  switch (type) {
    case 3:
      return Writes(kAirportElements);
    case 19:
    case 23:
    case 24:
      return Writes(kNavaidElements);
    case 34:
      return Writes(kWaypointElements);
    case 32:
    case 35:
      return Writes(kBoundaryElements);
    case 37:
      return Writes(kObjectElements);
    case 43:
      return Writes(kModelElements);
    case 46:
      return Writes(kExclusionElements);
    default:
      // Types tied to no kind, such as 39 and 44, count as written.
      return true;
  }
}

size_t CWriteFilter::Find(std::string_view ident) const {
  for (size_t i = 0; i < airports_.size(); ++i) {
    if (SameIgnoringCase(airports_[i], ident)) return i;
  }
  return std::string_view::npos;
}

bool CWriteFilter::WritesAirport(std::string_view ident) const {
  return airports_.empty() || Find(ident) != std::string_view::npos;
}

void CWriteFilter::NoteWritten(std::string_view ident) {
  // vector<bool> packs its flags into shared words, so even writes to different indexes need the
  // lock.
  std::lock_guard<std::mutex> lock(mutex_);
  // Every identifier asked for that is the same one (given twice, or in
  // two cases) is found.
  for (size_t i = 0; i < airports_.size(); ++i) {
    if (SameIgnoringCase(airports_[i], ident)) written_[i] = true;
  }
}

std::vector<std::string> CWriteFilter::Missing() const {
  // Find takes no lock, so calling it while holding this non-recursive mutex cannot deadlock.
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> missing;
  for (size_t i = 0; i < airports_.size(); ++i) {
    // An identifier given twice is missed once.
    if (!written_[i] && Find(airports_[i]) == i) missing.push_back(airports_[i]);
  }
  return missing;
}

bool CWriteFilter::AnyWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (bool w : written_) {
    if (w) return true;
  }
  return false;
}

}  // namespace morvane
