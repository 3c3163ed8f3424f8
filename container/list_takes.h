// Taking entries out of the run's lists, in order or from a plan.
//
// The airport writer takes its names, ILS stations, sign groups, services,
// NDBs and waypoints out of the lists that earlier sections filled; what
// one airport takes, a later one no longer finds. Written in order, the
// takes go straight into the lists. When the airport section is written in
// pieces on several threads, a plan pass first runs the writers in file
// order with the document closed, taking from the run's lists, and records
// for each piece the answer of every take. Each piece is then formatted
// from its record alone, on any thread: it asks the same questions in the
// same order, as its writers are the same, and gets the answers that
// writing the airports in order gives. It reads the entries only, which
// the takes leave as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "container/run_context.h"
#include "container/run_lists.h"

namespace morvane {

// The answers of one piece's takes, in the order they were asked.
struct CTakeRecord {
  enum Kind { kNames, kIlsEmpty, kIls, kSummaries, kNdbs, kWaypoints, kSigns, kKinds };
  static constexpr uint32_t kNone = UINT32_MAX;
  // For each kind of take, its answers: an entry number (kNone: nothing
  // found), whether the ILS list was empty (0 or 1), or for a take of many
  // the count, then the entry numbers or sign-group slots.
  std::array<std::vector<uint32_t>, kKinds> answers;
  // The sign groups taken, in the order taken.
  std::vector<CObjectListEntry> signGroups;
  // What was taken, to be put back into the run's lists when the piece is
  // not written after all: (bucket, entry) by the kind of take, and the
  // sign slots.
  std::array<std::vector<std::pair<uint32_t, uint32_t>>, kKinds> taken;
  std::vector<uint32_t> signSlots;

  // Puts back into `run`'s lists what the piece took.
  void GiveBackTo(CRunContext& run) const {
    for (const auto& [b, i] : taken[kNames]) run.nameList.GiveBack(b, i);
    for (const auto& [b, i] : taken[kIls]) run.ilsList.GiveBack(b, i);
    for (const auto& [b, i] : taken[kSummaries]) run.airportSummaryList.GiveBack(b, i);
    for (const auto& [b, i] : taken[kNdbs]) run.airportNdbList.GiveBack(b, i);
    for (const auto& [b, i] : taken[kWaypoints]) run.airportWaypointList.GiveBack(b, i);
    for (uint32_t slot : signSlots) run.objectList.GiveBack(slot);
  }
};

// The takes of a run that is one piece of a planned section: taken from
// the lists of `lists` and recorded, or answered from a record with the
// entries of the lists of `lists`.
class CPlannedTakes {
 public:
  static CPlannedTakes Recording(CRunContext& lists, CTakeRecord& record) {
    return CPlannedTakes(&lists, &record, lists, record);
  }
  static CPlannedTakes Answering(const CRunContext& lists, const CTakeRecord& record) {
    return CPlannedTakes(nullptr, nullptr, lists, record);
  }

  // True when every answer of the record has been given.
  bool UsedUp() const {
    for (size_t k = 0; k < CTakeRecord::kKinds; ++k) {
      if (next_[k] != record_.answers[k].size()) return false;
    }
    return nextGroup_ == record_.signGroups.size();
  }
  // Throws when the record has answers left: the piece asked other
  // questions than its plan.
  void CheckUsedUp() const {
    if (!UsedUp()) throw std::logic_error("a piece left answers of its plan unused");
  }

  // The first entry of `key` in the list `list` of the run, a take of the
  // kind `kind`.
  template <class T>
  const T* One(CEntryBuckets<T> CRunContext::*list, CTakeRecord::Kind kind, std::string_view key) {
    if (recording_) {
      uint32_t entry = CTakeRecord::kNone;
      (recording_->*list).TakeEach(key, [&](uint32_t b, uint32_t i, const T&) {
        entry = i;
        out_->taken[kind].emplace_back(b, i);
        return true;
      });
      out_->answers[kind].push_back(entry);
      return entry == CTakeRecord::kNone ? nullptr : &(recording_->*list).EntryAt(entry);
    }
    const uint32_t entry = Next(kind);
    return entry == CTakeRecord::kNone ? nullptr : &(lists_.*list).EntryAt(entry);
  }

  // Every entry of `key`, handed to fn(const T&).
  template <class T, class Fn>
  void All(CEntryBuckets<T> CRunContext::*list, CTakeRecord::Kind kind, std::string_view key,
           Fn&& fn) {
    if (recording_) {
      std::vector<uint32_t>& answers = out_->answers[kind];
      const size_t countAt = answers.size();
      answers.push_back(0);
      (recording_->*list).TakeEach(key, [&](uint32_t b, uint32_t i, const T& entry) {
        out_->taken[kind].emplace_back(b, i);
        answers.push_back(i);
        ++answers[countAt];
        fn(entry);
        return false;
      });
      return;
    }
    for (uint32_t n = Next(kind); n != 0; --n) fn((lists_.*list).EntryAt(Next(kind)));
  }

  bool IlsListEmpty() {
    if (recording_) {
      const bool empty = recording_->ilsList.empty();
      out_->answers[CTakeRecord::kIlsEmpty].push_back(empty ? 1 : 0);
      return empty;
    }
    return Next(CTakeRecord::kIlsEmpty) != 0;
  }

  template <class Write>
  void SignGroups(uint32_t minLat, uint32_t maxLat, uint32_t minLon, uint32_t maxLon,
                  Write&& write) {
    if (recording_) {
      std::vector<uint32_t>& answers = out_->answers[CTakeRecord::kSigns];
      const size_t countAt = answers.size();
      answers.push_back(0);
      recording_->objectList.TakeSlots(minLat, maxLat, minLon, maxLon, [&](size_t slot) {
        ++answers[countAt];
        out_->signSlots.push_back(static_cast<uint32_t>(slot));
        out_->signGroups.push_back(recording_->objectList.At(slot));
        write(out_->signGroups.back());
      });
      return;
    }
    for (uint32_t n = Next(CTakeRecord::kSigns); n != 0; --n) {
      if (nextGroup_ >= record_.signGroups.size()) Overrun();
      write(record_.signGroups[nextGroup_++]);
    }
  }

 private:
  CPlannedTakes(CRunContext* recording, CTakeRecord* out, const CRunContext& lists,
                const CTakeRecord& record)
      : recording_(recording), out_(out), lists_(lists), record_(record) {}

  uint32_t Next(CTakeRecord::Kind kind) {
    const std::vector<uint32_t>& answers = record_.answers[kind];
    if (next_[kind] >= answers.size()) Overrun();
    return answers[next_[kind]++];
  }
  [[noreturn]] static void Overrun() {
    throw std::logic_error("a piece asked more of its plan than the plan holds");
  }

  CRunContext* recording_;  // null: answering
  CTakeRecord* out_;        // the record being made, when recording
  const CRunContext& lists_;
  const CTakeRecord& record_;
  std::array<size_t, CTakeRecord::kKinds> next_{};
  size_t nextGroup_ = 0;
};

// The takes of the airport writer, through the plan when the run is a
// piece of a planned section, otherwise straight from the run's lists.
inline const CNameListEntry* TakeNames(CRunContext& run, std::string_view airport) {
  if (!run.plannedTakes) return run.nameList.TakeFirst(airport);
  return run.plannedTakes->One(&CRunContext::nameList, CTakeRecord::kNames, airport);
}
inline bool IlsListEmpty(CRunContext& run) {
  return run.plannedTakes ? run.plannedTakes->IlsListEmpty() : run.ilsList.empty();
}
inline const CIlsListEntry* TakeIls(CRunContext& run, std::string_view airport,
                                    std::string_view ident) {
  const std::string key = CIlsListEntry::Key(airport, ident);
  if (!run.plannedTakes) return run.ilsList.TakeFirst(key);
  return run.plannedTakes->One(&CRunContext::ilsList, CTakeRecord::kIls, key);
}
template <class Write>
void TakeSignGroups(CRunContext& run, uint32_t minLat, uint32_t maxLat, uint32_t minLon,
                    uint32_t maxLon, Write&& write) {
  if (!run.plannedTakes) return run.objectList.Take(minLat, maxLat, minLon, maxLon, write);
  run.plannedTakes->SignGroups(minLat, maxLat, minLon, maxLon, write);
}
inline const CAirportSummaryEntry* TakeSummary(CRunContext& run, std::string_view airport) {
  if (!run.plannedTakes) return run.airportSummaryList.TakeFirst(airport);
  return run.plannedTakes->One(&CRunContext::airportSummaryList, CTakeRecord::kSummaries, airport);
}
template <class Fn>
void TakeNdbs(CRunContext& run, std::string_view airport, Fn&& fn) {
  if (!run.plannedTakes) return run.airportNdbList.TakeAll(airport, fn);
  run.plannedTakes->All(&CRunContext::airportNdbList, CTakeRecord::kNdbs, airport, fn);
}
template <class Fn>
void TakeWaypoints(CRunContext& run, std::string_view airport, Fn&& fn) {
  if (!run.plannedTakes) return run.airportWaypointList.TakeAll(airport, fn);
  run.plannedTakes->All(&CRunContext::airportWaypointList, CTakeRecord::kWaypoints, airport, fn);
}

}  // namespace morvane
