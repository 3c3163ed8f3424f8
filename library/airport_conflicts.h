// Which definition of an airport is in effect when several files define
// its identifier: the one in the highest layer; two or more in the highest
// layer have no known winner (undefined). Definitions without a layer (a
// run without the list of areas) are all in one lowest layer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_index.h"

namespace morvane {

enum class Effect : uint8_t { kYes, kNo, kUndefined };
std::string_view EffectName(Effect effect);

struct AirportConflict {
  std::string ident;
  // The definitions (indices into the airports of the results, in the
  // order of AirportEffects), in priority order: highest layer first, then
  // in path order; the first is in effect unless `undefined`.
  std::vector<size_t> definitions;
  bool undefined = false;
};

// What the conflicts need of an airport's row.
struct AirportKey {
  std::string ident;
  uint64_t deletedRunways = 0, deletedStarts = 0, deletedFrequencies = 0;
  std::string deletesAll;
};

struct AirportEffects {
  // One per airport of the results, in the order of the results and of
  // their airports.
  std::vector<Effect> effects;
  // One per identifier defined more than once, in byte order of the
  // identifiers.
  std::vector<AirportConflict> conflicts;
  // Where each flat index comes from: the result and its airport.
  std::vector<std::pair<size_t, size_t>> where;
  // The airport of each flat index.
  std::vector<AirportKey> keys;
};

// Calls `row` with each airport of the result in order until it returns
// false; false when it could not give them all.
using AirportRows = std::function<bool(const FileResult& result,
                                       const std::function<bool(const AirportRow&)>& row)>;

// The airports of the results are read once through `rows` (they may be
// kept outside memory); only what the conflicts need is held.
AirportEffects WorkOutEffects(const std::vector<FileResult>& results, const AirportRows& rows);

inline constexpr const char* kConflictsFileName = "morvane-conflicts.csv";

std::string ConflictHeader();
std::string ConflictRow(const AirportConflict& conflict, const AirportEffects& effects,
                        const std::vector<FileResult>& results);

// The lines of --find: for each identifier of `idents`, every definition
// in priority order ("KSEA  layer 45  Addon/scenery/AF2_KSEA.bgl  in
// effect"), or one line that says it is defined nowhere, which clears
// `allFound`.
std::vector<std::string> FindLines(const std::vector<std::string>& idents,
                                   const AirportEffects& effects,
                                   const std::vector<FileResult>& results, bool& allFound);

// The report's line of the conflicts: their number and the first ten.
std::string ConflictLine(const AirportEffects& effects);

}  // namespace morvane
