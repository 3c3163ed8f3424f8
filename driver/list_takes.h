// Taking entries out of the run's lists, in order or in pieces.
//
// The airport writer takes its names, ILS stations, sign groups, services,
// NDBs and waypoints out of the lists that earlier sections filled; what
// one airport takes, a later one no longer finds. Written in order, the
// takes go straight into the lists. When the airport section is written in
// pieces on several threads, each piece looks at the lists as they were
// when the section began (they are not changed while pieces are written)
// and keeps what it took and which buckets it looked into. The pieces are
// handed on in order, and a piece agrees with the pieces before it when
// none of them took from a bucket it looked into or a sign group it took,
// nor emptied a list it asked about: its document is then the one that
// writing the airports in order gives. A piece that does not agree is
// written again, on the handing thread, against the takes before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/run_context.h"
#include "driver/run_lists.h"

namespace morvane {

namespace list_takes_detail {

// A map from entry or bucket numbers to numbers, open-addressed in one
// array that is made at the first insertion: a piece takes a few entries
// per airport, and each look-up must cost no walk over those it took.
class CNumberMap {
 public:
  static constexpr uint32_t kAbsent = UINT32_MAX;

  // The value of `key`, or kAbsent.
  uint32_t Find(uint32_t key) const {
    if (slots_.empty()) return kAbsent;
    for (size_t k = Start(key);; k = (k + 1) & (slots_.size() - 1)) {
      if (slots_[k].key == kAbsent) return kAbsent;
      if (slots_[k].key == key) return slots_[k].value;
    }
  }
  bool Contains(uint32_t key) const { return Find(key) != kAbsent; }
  // Sets the value of `key` (neither may be kAbsent).
  void Set(uint32_t key, uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    for (size_t k = Start(key);; k = (k + 1) & (slots_.size() - 1)) {
      if (slots_[k].key == kAbsent) {
        slots_[k] = Slot{key, value};
        ++size_;
        return;
      }
      if (slots_[k].key == key) {
        slots_[k].value = value;
        return;
      }
    }
  }

 private:
  struct Slot {
    uint32_t key = kAbsent;
    uint32_t value = kAbsent;
  };
  size_t Start(uint32_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.key != kAbsent) Set(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace list_takes_detail

// The takes of one piece from one list of entries in buckets.
template <class T>
class CBucketTakes {
 public:
  // The takes of the pieces handed on so far.
  struct Committed {
    std::vector<char> entries;                         // by entry number
    std::vector<char> bucketsTakenFrom;                // by bucket number
    std::vector<std::pair<uint32_t, uint32_t>> order;  // (bucket, entry) as taken
  };

  // `committed`: null for a piece written ahead, which sees the list as the
  // section found it; otherwise the takes before a piece written again.
  CBucketTakes(const CEntryBuckets<T>& list, const Committed* committed)
      : list_(list), committed_(committed) {}

  template <class Pred>
  const T* TakeFirst(std::string_view key, Pred&& pred) {
    const T* found = nullptr;
    ForEachLeftOf(key, [&](uint32_t b, uint32_t i, const T& entry) {
      if (!pred(entry)) return false;
      Take(b, i);
      found = &entry;
      return true;
    });
    return found;
  }
  const T* TakeFirst(std::string_view key) {
    return TakeFirst(key, [](const T&) { return true; });
  }
  template <class Fn>
  void TakeAll(std::string_view key, Fn&& fn) {
    ForEachLeftOf(key, [&](uint32_t b, uint32_t i, const T& entry) {
      Take(b, i);
      fn(entry);
      return false;
    });
  }
  bool empty() {
    bool isEmpty = Left(committed_) == 0;
    emptyAsked_.emplace_back(taken_.size(), isEmpty);
    return isEmpty;
  }

  bool AgreesWith(const Committed& c) const {
    for (uint32_t b : looked_) {
      if (b < c.bucketsTakenFrom.size() && c.bucketsTakenFrom[b]) return false;
    }
    for (const auto& [ownTaken, wasEmpty] : emptyAsked_) {
      if ((list_.size() - c.order.size() - ownTaken == 0) != wasEmpty) return false;
    }
    return true;
  }
  void CommitTo(Committed& c) const {
    if (taken_.empty()) return;
    c.entries.resize(list_.EntryCount());
    c.bucketsTakenFrom.resize(list_.BucketCount());
    for (const auto& [b, i] : taken_) {
      c.entries[i] = 1;
      c.bucketsTakenFrom[b] = 1;
      c.order.emplace_back(b, i);
    }
  }
  static void Apply(const Committed& c, CEntryBuckets<T>& list) {
    for (const auto& [b, i] : c.order) list.TakeAt(b, i);
  }

 private:
  // Entries left in the list as this piece sees it.
  size_t Left(const Committed* c) const {
    return list_.size() - (c ? c->order.size() : 0) - taken_.size();
  }
  bool IsTaken(uint32_t i) const {
    if (list_.Taken(i)) return true;
    if (committed_ && i < committed_->entries.size() && committed_->entries[i]) return true;
    return own_.Contains(i);
  }
  // fn(bucket, entry, const T&) for the entries of `key` not taken as this
  // piece sees them, in order, until it returns true (it takes the entry
  // or passes it over). Each bucket's walk starts after the entries at its
  // front that are taken, as the list's own does, so that taking a
  // bucket's entries one by one costs no walk over those taken before.
  template <class Fn>
  void ForEachLeftOf(std::string_view key, Fn&& fn) {
    uint32_t b = list_.BucketIndex(key);
    if (b == CEntryBuckets<T>::kNone) return;
    looked_.push_back(b);
    uint32_t first = first_.Find(b);
    if (first == kAllTaken) return;
    if (first == list_takes_detail::CNumberMap::kAbsent) first = list_.FirstOf(b);
    while (first != CEntryBuckets<T>::kNone && IsTaken(first)) first = list_.NextOf(first);
    first_.Set(b, first == CEntryBuckets<T>::kNone ? kAllTaken : first);
    for (uint32_t i = first; i != CEntryBuckets<T>::kNone; i = list_.NextOf(i)) {
      if (IsTaken(i)) continue;
      if (fn(b, i, list_.EntryAt(i))) return;
    }
  }
  void Take(uint32_t b, uint32_t i) {
    taken_.emplace_back(b, i);
    own_.Set(i, b);
  }

  // The value of first_ for a bucket whose every entry is taken (no entry
  // number comes near it).
  static constexpr uint32_t kAllTaken = UINT32_MAX - 1;

  const CEntryBuckets<T>& list_;
  const Committed* committed_;
  std::vector<std::pair<uint32_t, uint32_t>> taken_;  // (bucket, entry), as taken
  list_takes_detail::CNumberMap own_;                 // the entries of taken_, to their buckets
  list_takes_detail::CNumberMap first_;               // each bucket's first entry not taken
  std::vector<uint32_t> looked_;
  // Each question whether the list was empty: the entries this piece had
  // taken by then, and the answer.
  std::vector<std::pair<size_t, bool>> emptyAsked_;
};

// The takes of one piece from the sign groups.
class CSignTakes {
 public:
  struct Committed {
    std::vector<char> slots;
    std::vector<size_t> order;
  };

  CSignTakes(const CSignGroups& groups, const Committed* committed)
      : groups_(groups), committed_(committed) {}

  template <class Write>
  void Take(uint32_t minLat, uint32_t maxLat, uint32_t minLon, uint32_t maxLon, Write&& write) {
    inside_.clear();
    groups_.ForEachInExtent(minLat, maxLat, minLon, maxLon, [&](size_t slot) {
      if (!IsTaken(slot)) inside_.push_back(slot);
    });
    groups_.SortByOrder(inside_);
    for (size_t slot : inside_) {
      taken_.push_back(slot);
      own_.Set(static_cast<uint32_t>(slot), 0);
      write(groups_.At(slot));
    }
  }

  bool AgreesWith(const Committed& c) const {
    for (size_t slot : taken_) {
      if (slot < c.slots.size() && c.slots[slot]) return false;
    }
    return true;
  }
  void CommitTo(Committed& c) const {
    if (taken_.empty()) return;
    c.slots.resize(groups_.SlotCount());
    for (size_t slot : taken_) {
      c.slots[slot] = 1;
      c.order.push_back(slot);
    }
  }
  static void Apply(const Committed& c, CSignGroups& groups) {
    for (size_t slot : c.order) groups.TakeAt(slot);
  }

 private:
  bool IsTaken(size_t slot) const {
    if (groups_.Taken(slot)) return true;
    if (committed_ && slot < committed_->slots.size() && committed_->slots[slot]) return true;
    return own_.Contains(static_cast<uint32_t>(slot));
  }

  const CSignGroups& groups_;
  const Committed* committed_;
  std::vector<size_t> taken_;  // as taken
  list_takes_detail::CNumberMap own_;
  std::vector<size_t> inside_;
};

// The takes of one piece from every list the airport writer takes from.
class CPieceTakes {
 public:
  struct Committed {
    CBucketTakes<CNameListEntry>::Committed names;
    CBucketTakes<CIlsListEntry>::Committed ils;
    CBucketTakes<CAirportSummaryEntry>::Committed summaries;
    CBucketTakes<CNdbListEntry>::Committed ndbs;
    CBucketTakes<CWaypointListEntry>::Committed waypoints;
    CSignTakes::Committed signs;
  };

  // `shared`: the run whose lists the section found; its sign groups must
  // be in their grid (CSignGroups::Prepare) before pieces look.
  CPieceTakes(const CRunContext& shared, const Committed* c)
      : names(shared.nameList, c ? &c->names : nullptr),
        ils(shared.ilsList, c ? &c->ils : nullptr),
        summaries(shared.airportSummaryList, c ? &c->summaries : nullptr),
        ndbs(shared.airportNdbList, c ? &c->ndbs : nullptr),
        waypoints(shared.airportWaypointList, c ? &c->waypoints : nullptr),
        signs(shared.objectList, c ? &c->signs : nullptr) {}

  bool AgreesWith(const Committed& c) const {
    return names.AgreesWith(c.names) && ils.AgreesWith(c.ils) &&
           summaries.AgreesWith(c.summaries) && ndbs.AgreesWith(c.ndbs) &&
           waypoints.AgreesWith(c.waypoints) && signs.AgreesWith(c.signs);
  }
  void CommitTo(Committed& c) const {
    names.CommitTo(c.names);
    ils.CommitTo(c.ils);
    summaries.CommitTo(c.summaries);
    ndbs.CommitTo(c.ndbs);
    waypoints.CommitTo(c.waypoints);
    signs.CommitTo(c.signs);
  }
  // Takes out of the run's lists what the pieces handed on took.
  static void Apply(const Committed& c, CRunContext& run) {
    CBucketTakes<CNameListEntry>::Apply(c.names, run.nameList);
    CBucketTakes<CIlsListEntry>::Apply(c.ils, run.ilsList);
    CBucketTakes<CAirportSummaryEntry>::Apply(c.summaries, run.airportSummaryList);
    CBucketTakes<CNdbListEntry>::Apply(c.ndbs, run.airportNdbList);
    CBucketTakes<CWaypointListEntry>::Apply(c.waypoints, run.airportWaypointList);
    CSignTakes::Apply(c.signs, run.objectList);
  }

  CBucketTakes<CNameListEntry> names;
  CBucketTakes<CIlsListEntry> ils;
  CBucketTakes<CAirportSummaryEntry> summaries;
  CBucketTakes<CNdbListEntry> ndbs;
  CBucketTakes<CWaypointListEntry> waypoints;
  CSignTakes signs;
};

// The takes of the airport writer, through the piece's takes when the run
// is a piece of the section, otherwise straight from the run's lists.
inline const CNameListEntry* TakeNames(CRunContext& run, std::string_view airport) {
  return run.pieceTakes ? run.pieceTakes->names.TakeFirst(airport)
                        : run.nameList.TakeFirst(airport);
}
inline bool IlsListEmpty(CRunContext& run) {
  return run.pieceTakes ? run.pieceTakes->ils.empty() : run.ilsList.empty();
}
inline const CIlsListEntry* TakeIls(CRunContext& run, std::string_view airport,
                                    std::string_view ident) {
  const std::string key = CIlsListEntry::Key(airport, ident);
  if (run.pieceTakes) return run.pieceTakes->ils.TakeFirst(key);
  return run.ilsList.TakeFirst(key);
}
template <class Write>
void TakeSignGroups(CRunContext& run, uint32_t minLat, uint32_t maxLat, uint32_t minLon,
                    uint32_t maxLon, Write&& write) {
  if (run.pieceTakes) return run.pieceTakes->signs.Take(minLat, maxLat, minLon, maxLon, write);
  run.objectList.Take(minLat, maxLat, minLon, maxLon, write);
}
inline const CAirportSummaryEntry* TakeSummary(CRunContext& run, std::string_view airport) {
  if (run.pieceTakes) return run.pieceTakes->summaries.TakeFirst(airport);
  return run.airportSummaryList.TakeFirst(airport);
}
template <class Fn>
void TakeNdbs(CRunContext& run, std::string_view airport, Fn&& fn) {
  if (run.pieceTakes) return run.pieceTakes->ndbs.TakeAll(airport, fn);
  run.airportNdbList.TakeAll(airport, fn);
}
template <class Fn>
void TakeWaypoints(CRunContext& run, std::string_view airport, Fn&& fn) {
  if (run.pieceTakes) return run.pieceTakes->waypoints.TakeAll(airport, fn);
  run.airportWaypointList.TakeAll(airport, fn);
}

}  // namespace morvane
