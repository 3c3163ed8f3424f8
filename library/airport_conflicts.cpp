/*
 * Gathers the airports of all results into flat arrays, then decides by layer which definition of
 * a repeated identifier counts. WorkOutEffects fills `keys`, `where` and `effects` in step, so one
 * flat index names the same airport in all three, and the conflicts hold lists of such indices.
 * The functions that show files go from a flat index through `where` back to the result, so they
 * need the same `results`, in the same order, that the effects were worked out from.
 */
#include "library/airport_conflicts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "library/csv.h"

namespace morvane {

std::string_view EffectName(Effect effect) {
  switch (effect) {
    case Effect::kYes:
      return "yes";
    case Effect::kNo:
      return "no";
    case Effect::kUndefined:
      return "undefined";
  }
  return "undefined";
}

AirportEffects WorkOutEffects(const std::vector<FileResult>& results, const AirportRows& rows) {
  AirportEffects out;
  std::vector<std::optional<long long>> layers;
  for (size_t i = 0; i < results.size(); ++i) {
    size_t k = 0;
    rows(results[i], [&](const AirportRow& a) {
      out.keys.push_back(
          {a.ident, a.deletedRunways, a.deletedStarts, a.deletedFrequencies, a.deletesAll});
      out.where.push_back({i, k++});
      layers.push_back(results[i].layer);
      return true;
    });
  }
  // The map's keys are views into the strings of `out.keys`, so it is built once that vector has
  // stopped growing; a later push_back could move the strings and leave the views dangling.
  std::map<std::string_view, std::vector<size_t>> byIdent;
  for (size_t flat = 0; flat < out.keys.size(); ++flat)
    byIdent[out.keys[flat].ident].push_back(flat);
  out.effects.assign(out.where.size(), Effect::kYes);
  for (auto& [ident, list] : byIdent) {
    if (list.size() < 2) continue;
    // Highest layer first, no layer last; within a layer in path order (the
    // order they were found in).
    std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) {
      return layers[a].value_or(INT64_MIN) > layers[b].value_or(INT64_MIN);
    });
    // The list is sorted, so comparing the first two is enough to find a shared top layer. Two
    // definitions without a layer compare equal and tie as well.
    const bool tie = layers[list[0]] == layers[list[1]];
    for (size_t n = 0; n < list.size(); ++n) {
      const bool top = layers[list[n]] == layers[list[0]];
      // Layers 45, 45, 12 give undefined, undefined, no; layers 45, 12, 12 give yes, no, no.
      out.effects[list[n]] = tie && top ? Effect::kUndefined : n == 0 ? Effect::kYes : Effect::kNo;
    }
    out.conflicts.push_back({std::string(ident), list, tie});
  }
  return out;
}

std::string ConflictHeader() {
  return "ident,definitions,in_effect,priority,delete_runways,delete_starts,delete_frequencies,"
         "delete_all\r\n";
}

std::string ConflictRow(const AirportConflict& c, const AirportEffects& effects,
                        const std::vector<FileResult>& results) {
  auto at = [&](size_t flat) -> const FileResult& { return results[effects.where[flat].first]; };
  std::string row;
  AppendCsvText(row, c.ident);
  row += fmt::format(",{},", c.definitions.size());
  if (!c.undefined) AppendCsvText(row, at(c.definitions[0]).file);
  std::string priority;
  for (size_t flat : c.definitions) {
    const FileResult& r = at(flat);
    if (!priority.empty()) priority += " | ";
    // Gives "45:a.bgl | 12:b.bgl"; without a layer the colon still stands, as in ":b.bgl".
    if (r.layer) priority += fmt::format("{}", *r.layer);
    priority += ':';
    priority += r.file;
  }
  row += ',';
  AppendCsvText(row, priority);
  if (c.undefined) {
    // Four empty fields keep the row at the header's eight columns when no definition is known to
    // win.
    row += ",,,,";
  } else {
    const AirportKey& a = effects.keys[c.definitions[0]];
    row += fmt::format(",{},{},{},", a.deletedRunways, a.deletedStarts, a.deletedFrequencies);
    AppendCsvText(row, a.deletesAll);
  }
  return row + "\r\n";
}

std::vector<std::string> FindLines(const std::vector<std::string>& idents,
                                   const AirportEffects& effects,
                                   const std::vector<FileResult>& results, bool& allFound) {
  allFound = true;
  std::vector<std::string> lines;
  for (const std::string& ident : idents) {
    std::vector<size_t> definitions;
    for (const AirportConflict& c : effects.conflicts) {
      if (c.ident == ident) definitions = c.definitions;
    }
    if (definitions.empty()) {
      // An identifier defined just once has no conflict entry, so it is looked for among all the
      // airports.
      for (size_t flat = 0; flat < effects.where.size(); ++flat) {
        if (effects.keys[flat].ident == ident) definitions.push_back(flat);
      }
    }
    if (definitions.empty()) {
      lines.push_back(fmt::format("{}  defined nowhere", ident));
      allFound = false;
      continue;
    }
    for (size_t flat : definitions) {
      const FileResult& r = results[effects.where[flat].first];
      std::string line = ident + "  ";
      if (r.layer) line += fmt::format("layer {}  ", *r.layer);
      line += r.file;
      switch (effects.effects[flat]) {
        case Effect::kYes:
          line += "  in effect";
          break;
        case Effect::kNo:
          line += "  not in effect";
          break;
        case Effect::kUndefined:
          line += "  undefined";
          break;
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string ConflictLine(const AirportEffects& effects) {
  const size_t n = effects.conflicts.size();
  std::string line = fmt::format("{} airport{} defined more than once", n, n == 1 ? "" : "s");
  for (size_t i = 0; i < n && i < 10; ++i) {
    line += i == 0 ? ": " : ", ";
    line += effects.conflicts[i].ident;
  }
  if (n > 10) line += ", ...";
  return line;
}

}  // namespace morvane
