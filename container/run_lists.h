// The records that earlier sections hand to the airport writer, and the
// containers that hold them for one run.
//
// Entries are plain data (an identifier and a view of the record); the
// writers that turn them into document text live in the folders of what
// they write. The sections fill the containers before the airport section
// runs (in their index pass); the airport writer takes entries out, so that
// what is left at the end of the run is what no airport took.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes/byte_view.h"

namespace morvane {

// An airport's names and places from the name list (texts inside the file).
struct CNameListEntry {
  std::string m_strIdent;
  std::string_view m_pszName;
  std::string_view m_pszCity;
  std::string_view m_pszState;
  std::string_view m_pszCountry;
  std::string_view m_pszRegion;
};

// An ILS station, written inside the runway end that names it.
struct CIlsListEntry {
  CIlsListEntry() = default;
  CIlsListEntry(std::string ident, std::string airport, ByteView record)
      : m_strIdent(std::move(ident)),
        m_strAirport(std::move(airport)),
        m_strKey(Key(m_strAirport, m_strIdent)),
        m_pRecord(record) {}

  // A runway end finds its station by airport and identifier together.
  static std::string Key(std::string_view airport, std::string_view ident) {
    std::string key(airport);
    key.push_back('\0');  // in neither identifier
    key.append(ident);
    return key;
  }

  std::string m_strIdent;
  std::string m_strAirport;
  std::string m_strKey;  // Key(m_strAirport, m_strIdent)
  // The whole station record, bounded by its size field.
  ByteView m_pRecord;
};

// An airport-summary record that offers fuel.
struct CAirportSummaryEntry {
  std::string m_strIdent;
  ByteView m_pRecord;
};

// An NDB that belongs to an airport.
struct CNdbListEntry {
  std::string m_strAirport;
  ByteView m_pRecord;
};

// A waypoint that belongs to an airport.
struct CWaypointListEntry {
  std::string m_strAirport;
  ByteView m_pRecord;
};

// A group of taxiway signs around one position.
struct CObjectListEntry {
  uint32_t m_dwLat = 0;
  uint32_t m_dwLon = 0;
  // The group record, bounded by its size field.
  ByteView m_pRecord;
};

// Entries in buckets by the identifier that joins them to their airport,
// each bucket in the order its entries were added. Filled by the sections
// that collect the entries; the airport writer takes entries out by
// identifier without a walk over entries of other airports.
template <class T>
class CEntryBuckets {
 public:
  explicit CEntryBuckets(const std::string T::*key) : key_(key) {}

  void Add(T entry) {
    if (2 * (buckets_.size() + 1) > slots_.size()) Grow();
    const std::string& key = entry.*key_;
    uint64_t hash = HashOf(key);
    Slot& slot = SlotOf(key, hash);
    uint32_t index = static_cast<uint32_t>(entries_.size());
    if (slot.bucket == kNone) {
      slot.hash = hash;
      slot.bucket = static_cast<uint32_t>(buckets_.size());
      buckets_.push_back(Bucket{index, index});
    } else {
      Bucket& bucket = buckets_[slot.bucket];
      if (bucket.first == kNone) {
        bucket.first = index;
      } else {
        entries_[bucket.last].next = index;
      }
      bucket.last = index;
    }
    entries_.push_back(Node{std::move(entry), kNone, false});
    ++left_;
  }

  // Makes room for the entries that `bytes` of records of `recordBytes`
  // each can hold, up to kMostRoom of them, so that filling the list
  // seldom moves the entries already in it. Only room: its pages are given
  // by the system when an entry is first written there. Room the system
  // refuses is not made: the list grows as the entries come.
  static constexpr size_t kMostRoom = size_t{1} << 20;
  void ReserveFor(size_t bytes, size_t recordBytes) {
    try {
      entries_.reserve(std::min(bytes / recordBytes, kMostRoom));
    } catch (const std::bad_alloc&) {
    }
  }

  // Entries not yet taken.
  size_t size() const { return left_; }
  bool empty() const { return left_ == 0; }

  // Takes the first entry of `key` for which `pred` holds; nullptr when
  // there is none. The entry stays valid until the next Add.
  template <class Pred>
  T* TakeFirst(std::string_view key, Pred&& pred) {
    uint32_t b = BucketIndex(key);
    if (b == kNone) return nullptr;
    for (uint32_t i = buckets_[b].first; i != kNone; i = entries_[i].next) {
      Node& node = entries_[i];
      if (node.taken || !pred(static_cast<const T&>(node.entry))) continue;
      Take(buckets_[b], i);
      return &node.entry;
    }
    return nullptr;
  }
  T* TakeFirst(std::string_view key) {
    return TakeFirst(key, [](const T&) { return true; });
  }

  // Takes every entry of `key`, in order, and hands each to fn(T&).
  template <class Fn>
  void TakeAll(std::string_view key, Fn&& fn) {
    TakeEach(key, [&](uint32_t, uint32_t, T& entry) {
      fn(entry);
      return false;
    });
  }

  // Takes the entries of `key` that are left, in order, handing each to
  // fn(bucket, entry, T&) with its bucket and entry numbers, until fn
  // returns true.
  template <class Fn>
  void TakeEach(std::string_view key, Fn&& fn) {
    uint32_t b = BucketIndex(key);
    if (b == kNone) return;
    for (uint32_t i = buckets_[b].first; i != kNone; i = entries_[i].next) {
      if (entries_[i].taken) continue;
      Take(buckets_[b], i);
      if (fn(b, i, entries_[i].entry)) return;
    }
  }

  // fn(const T&) for every entry not yet taken, in the order of Add.
  template <class Fn>
  void ForEachLeft(Fn&& fn) const {
    for (const Node& node : entries_) {
      if (!node.taken) fn(node.entry);
    }
  }
  // A copy of the entries not yet taken, in the order of Add.
  std::vector<T> Left() const {
    std::vector<T> left;
    ForEachLeft([&](const T& entry) { left.push_back(entry); });
    return left;
  }

  // Entries by number, for a run that formats from the entries another
  // pass took (container/list_takes.h).
  static constexpr uint32_t kNone = UINT32_MAX;
  size_t EntryCount() const { return entries_.size(); }
  const T& EntryAt(uint32_t i) const { return entries_[i].entry; }
  // Puts entry `i` of bucket `b` back, as if it had never been taken.
  void GiveBack(uint32_t b, uint32_t i) {
    if (!entries_[i].taken) return;
    entries_[i].taken = false;
    ++left_;
    // A bucket's entries are linked in the order of their numbers.
    if (buckets_[b].first == kNone || i < buckets_[b].first) buckets_[b].first = i;
  }

 private:
  struct Node {
    T entry;
    uint32_t next;  // the next entry of the same bucket
    bool taken;
  };
  struct Bucket {
    uint32_t first;  // its first entry not known to be taken
    uint32_t last;
  };
  struct Slot {
    uint64_t hash = 0;
    uint32_t bucket = kNone;
  };

  static uint64_t HashOf(std::string_view key) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    return h * 0x9E3779B97F4A7C15ULL;
  }
  // The slot of `key`, or the free one where it would go. The high bits of
  // the hash, which the multiplication mixed best, choose where to start.
  Slot& SlotOf(std::string_view key, uint64_t hash) { return slots_[SlotIndex(key, hash)]; }
  size_t SlotIndex(std::string_view key, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t k = (hash >> shift_) & mask;; k = (k + 1) & mask) {
      const Slot& slot = slots_[k];
      if (slot.bucket == kNone) return k;
      if (slot.hash == hash && KeyOf(buckets_[slot.bucket]) == key) return k;
    }
  }
  const std::string& KeyOf(const Bucket& bucket) const {
    // A bucket's last entry is never unlinked, so it always holds the key.
    return entries_[bucket.last].entry.*key_;
  }
  // The bucket of `key`, or kNone.
  uint32_t BucketIndex(std::string_view key) const {
    if (buckets_.empty()) return kNone;
    return slots_[SlotIndex(key, HashOf(key))].bucket;
  }
  void Take(Bucket& bucket, uint32_t i) {
    entries_[i].taken = true;
    --left_;
    while (bucket.first != kNone && entries_[bucket.first].taken) {
      bucket.first = entries_[bucket.first].next;
    }
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, 2 * old.size()), Slot{});
    shift_ = 64;
    for (size_t n = slots_.size(); n > 1; n /= 2) --shift_;
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.bucket == kNone) continue;
      size_t k = (slot.hash >> shift_) & mask;
      while (slots_[k].bucket != kNone) k = (k + 1) & mask;
      slots_[k] = slot;
    }
  }

  const std::string T::*key_;
  std::vector<Node> entries_;
  std::vector<Bucket> buckets_;
  std::vector<Slot> slots_;
  int shift_ = 64;
  size_t left_ = 0;
};

// The taxiway-sign groups. An airport takes the groups that lie inside the
// extent of its taxiway points. The groups are put into a grid once, when
// the first airport asks after the last group was added: rows of latitude
// of 2^kRowBits raw units (about 2.4 km, the size of an airport), and in
// each row the groups in order of longitude. An airport looks into the rows
// its extent covers and, in each, at the groups within its longitudes only,
// so that airports side by side along a latitude or a longitude look only
// at their own groups.
class CSignGroups {
 public:
  static constexpr int kRowBits = 16;
  static constexpr uint32_t RowOf(uint32_t lat) { return lat >> kRowBits; }

  void Add(CObjectListEntry group) {
    groups_.push_back(Group{group, groups_.size(), false});
    ++left_;
    sorted_ = false;
  }

  size_t size() const { return left_; }
  bool empty() const { return left_ == 0; }

  // Takes the groups inside the extent (bounds included), in the order of
  // Add, and hands each to write(const CObjectListEntry&).
  template <class Write>
  void Take(uint32_t minLat, uint32_t maxLat, uint32_t minLon, uint32_t maxLon, Write&& write) {
    TakeSlots(minLat, maxLat, minLon, maxLon, [&](size_t slot) { write(At(slot)); });
  }
  // The same, handing on each group's slot in the grid: fn(size_t slot).
  template <class Fn>
  void TakeSlots(uint32_t minLat, uint32_t maxLat, uint32_t minLon, uint32_t maxLon, Fn&& fn) {
    Prepare();
    inside_.clear();
    ForEachInExtent(minLat, maxLat, minLon, maxLon, [&](size_t slot) {
      if (!groups_[slot].taken) inside_.push_back(slot);
    });
    SortByOrder(inside_);
    for (size_t slot : inside_) {
      TakeAt(slot);
      fn(slot);
    }
  }

  // Groups by their slot in the grid, for a run that formats from the
  // groups another pass took (container/list_takes.h).
  // Puts the groups into the grid; done before looking.
  void Prepare() {
    if (sorted_) return;
    std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
      const uint64_t ka = KeyOf(a), kb = KeyOf(b);
      return ka != kb ? ka < kb : a.order < b.order;
    });
    sorted_ = true;
  }
  // fn(size_t slot) for every group inside the extent, taken or not, in no
  // particular order.
  template <class Fn>
  void ForEachInExtent(uint32_t minLat, uint32_t maxLat, uint32_t minLon, uint32_t maxLon,
                       Fn&& fn) const {
    if (minLat > maxLat || minLon > maxLon) return;
    using It = std::vector<Group>::const_iterator;
    auto from = [](It first, It last, uint64_t key) {
      return std::lower_bound(first, last, key,
                              [](const Group& g, uint64_t k) { return KeyOf(g) < k; });
    };
    const uint32_t firstRow = RowOf(minLat), lastRow = RowOf(maxLat);
    // The rows of the extent, whole.
    const It bandFirst = from(groups_.begin(), groups_.end(), Key(firstRow, 0));
    const It bandEnd = from(bandFirst, groups_.end(), Key(lastRow + 1, 0));
    auto visit = [&](It it) {
      const CObjectListEntry& e = it->entry;
      if (e.m_dwLat >= minLat && e.m_dwLat <= maxLat && e.m_dwLon >= minLon &&
          e.m_dwLon <= maxLon) {
        fn(static_cast<size_t>(it - groups_.begin()));
      }
    };
    // An extent of more rows than the band holds groups (a huge or damaged
    // one) walks the band's groups: each search below costs more than a
    // look at one group.
    if (static_cast<uint64_t>(lastRow - firstRow) + 1 >
        static_cast<uint64_t>(bandEnd - bandFirst)) {
      for (It it = bandFirst; it != bandEnd; ++it) visit(it);
      return;
    }
    // Otherwise each row that holds groups is searched for the first group
    // at or east of minLon and walked up to maxLon; rows without groups are
    // passed over by the search.
    It it = from(bandFirst, bandEnd, Key(firstRow, minLon));
    while (it != bandEnd) {
      const uint32_t row = RowOf(it->entry.m_dwLat);
      if (it->entry.m_dwLon < minLon) {  // the search went on into a later row
        it = from(it, bandEnd, Key(row, minLon));
        continue;
      }
      for (; it != bandEnd && RowOf(it->entry.m_dwLat) == row && it->entry.m_dwLon <= maxLon;
           ++it) {
        visit(it);
      }
      if (row == lastRow) break;
      it = from(it, bandEnd, Key(row + 1, minLon));
    }
  }
  const CObjectListEntry& At(size_t slot) const { return groups_[slot].entry; }
  // Slots in the order of Add.
  void SortByOrder(std::vector<size_t>& slots) const {
    std::sort(slots.begin(), slots.end(),
              [this](size_t a, size_t b) { return groups_[a].order < groups_[b].order; });
  }
  void TakeAt(size_t slot) {
    if (groups_[slot].taken) return;
    groups_[slot].taken = true;
    --left_;
  }
  void GiveBack(size_t slot) {
    if (!groups_[slot].taken) return;
    groups_[slot].taken = false;
    ++left_;
  }

  // fn(const CObjectListEntry&) for every group not yet taken, in the order
  // of Add.
  template <class Fn>
  void ForEachLeft(Fn&& fn) const {
    std::vector<const Group*> left;
    for (const Group& group : groups_) {
      if (!group.taken) left.push_back(&group);
    }
    std::sort(left.begin(), left.end(),
              [](const Group* a, const Group* b) { return a->order < b->order; });
    for (const Group* group : left) fn(group->entry);
  }
  std::vector<CObjectListEntry> Left() const {
    std::vector<CObjectListEntry> left;
    ForEachLeft([&](const CObjectListEntry& group) { left.push_back(group); });
    return left;
  }

 private:
  struct Group {
    CObjectListEntry entry;
    size_t order;  // place in the order of Add
    bool taken;
  };
  // A group's place in the grid: its row, then its longitude.
  static constexpr uint64_t Key(uint32_t row, uint32_t lon) {
    return static_cast<uint64_t>(row) << 32 | lon;
  }
  static uint64_t KeyOf(const Group& g) { return Key(RowOf(g.entry.m_dwLat), g.entry.m_dwLon); }

  std::vector<Group> groups_;
  std::vector<size_t> inside_;
  size_t left_ = 0;
  bool sorted_ = true;
};

}  // namespace morvane
