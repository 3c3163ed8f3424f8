// The byte ranges of the input that one walk has already handed on, so that
// a table entry pointing at bytes read before is caught: a hostile table can
// name the same data thousands of times, and each would be written again.
//
// The ranges are kept merged, sorted by their start, so a check and an add
// cost a logarithm of the number of ranges, and a walk over n entries costs
// n log n however the entries overlap.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>

namespace morvane {

class CReadRanges {
 public:
  // True when [begin, end) shares a byte with a range added before. An
  // empty range overlaps nothing.
  bool Overlaps(uint64_t begin, uint64_t end) const {
    if (begin >= end) return false;
    auto after = ranges_.upper_bound(begin);
    if (after != ranges_.end() && after->first < end) return true;
    if (after == ranges_.begin()) return false;
    return std::prev(after)->second > begin;
  }

  // Adds [begin, end), merged with the ranges it touches. A range that
  // begins inside or at the end of one added before grows that one in
  // place: a walk of subsections back to back keeps one range and
  // allocates nothing.
  void Add(uint64_t begin, uint64_t end) {
    if (begin >= end) return;
    auto it = ranges_.upper_bound(begin);
    const bool grows = it != ranges_.begin() && std::prev(it)->second >= begin;
    const auto grown = grows ? std::prev(it) : ranges_.end();
    if (grows && grown->second > end) end = grown->second;
    while (it != ranges_.end() && it->first <= end) {
      if (it->second > end) end = it->second;
      it = ranges_.erase(it);
    }
    if (grows) {
      grown->second = end;
      return;
    }
    ranges_.emplace_hint(it, begin, end);
  }

  // Calls fn(begin, end) for each piece of [begin, end) that no range added
  // before covers, in order, then adds the whole range. Each piece costs
  // once, so a walk over entries that repeat each other's ranges costs as
  // much as the entries and the new pieces together.
  template <class Fn>
  void ForEachNew(uint64_t begin, uint64_t end, Fn&& fn) {
    if (begin >= end) return;
    uint64_t pos = begin;
    auto it = ranges_.upper_bound(begin);
    if (it != ranges_.begin() && std::prev(it)->second > begin) pos = std::prev(it)->second;
    for (; pos < end; ++it) {
      uint64_t next = it == ranges_.end() ? end : it->first < end ? it->first : end;
      if (pos < next) fn(pos, next);
      if (it == ranges_.end()) break;
      if (it->second > pos) pos = it->second;
    }
    Add(begin, end);
  }

  // Overlaps, and when it does not, Add: true when the range is new.
  bool AddIfNew(uint64_t begin, uint64_t end) {
    if (Overlaps(begin, end)) return false;
    Add(begin, end);
    return true;
  }

 private:
  std::map<uint64_t, uint64_t> ranges_;  // start -> end, disjoint, not touching
};

}  // namespace morvane
