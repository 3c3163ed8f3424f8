// What a library run keeps of each scenery file, and the two tables it
// writes from that: the index of files and the table of airports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

enum class FileStatus {
  kOk,         // decompiled cleanly (exit code 0)
  kPartial,    // decompiled with problems (exit code 2)
  kFailed,     // not decompiled (exit code 1)
  kOtherKind,  // not a scenery file of the kind this program reads
  kNoAirport,  // --airport: holds none of the airports asked for (no document)
};
std::string_view StatusName(FileStatus status);

// The elements the index counts, at any depth of the document, in the
// order of its columns.
inline constexpr std::array<std::string_view, 10> kCountedElements = {
    "Airport",       "Vor",      "Ndb",    "Marker",
    "Waypoint",      "Boundary", "Geopol", "ExclusionRectangle",
    "SceneryObject", "ModelData"};

// One Airport element, its values as the table writes them: positions in
// decimal degrees, the altitude in metres.
struct AirportRow {
  std::string ident, region, country, state, city, name, lat, lon, alt;
  uint64_t runways = 0;
  // The name of its picture, relative to the tables like the document's
  // name; empty when the run draws none (not in the table).
  std::string picture;
  // What its DeleteAirport children delete of a definition in a lower
  // layer: single runways, starts and frequencies, and the kinds deleted
  // whole (its deleteAll... attributes that are TRUE, by the name after
  // "deleteAll", joined by ' ').
  uint64_t deletedRunways = 0, deletedStarts = 0, deletedFrequencies = 0;
  std::string deletesAll;
};

// Rows of a file kept in the run's row spool: where they lie in it.
struct SpooledRows {
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct FileResult {
  std::string file;      // the file's name in the tables: its relative path
  std::string document;  // the document's name in the index; empty when none was written
  int exitCode = 1;
  FileStatus status = FileStatus::kFailed;
  std::array<uint64_t, kCountedElements.size()> counts{};
  uint64_t problems = 0;  // console lines other than progress lines
  // The first of them; for a file without a document the last, which
  // says why there is none.
  std::string firstProblem;
  std::vector<std::string> lines;  // all of them, in order, for the log
  // The file's airports in order: those kept in the run's row spool
  // first, then those still held here.
  std::vector<SpooledRows> spooled;
  std::vector<AirportRow> airports;
  // In a run over the simulator's list of areas: the file's area (its
  // number and title) and the area's layer.
  std::string area, areaTitle;
  std::optional<long long> layer;
};

// With `areas`, the tables of a run over the list of areas: both end in
// the columns area, area_title and layer.
std::string IndexHeader(bool areas = false);
std::string IndexRow(const FileResult& result, bool areas = false);
// The airport table: the columns of kAirportColumns, in_effect (yes, no or
// undefined), and with `areas` the area columns.
std::string AirportHeader(bool areas = false);
std::string AirportTableRow(const AirportRow& row, const FileResult& result, bool areas,
                            std::string_view inEffect);
// The cells of kAirportColumns alone, with the row's CR LF.
std::string AirportTableRow(const AirportRow& row, std::string_view file);

// The airport table's column names, and a row's fields as they stand in
// its columns (for the page of the airports).
inline constexpr std::array<std::string_view, 11> kAirportColumns = {
    "ident", "region", "country", "state", "city", "name", "lat", "lon", "alt", "runways", "file"};
std::vector<std::string> AirportCells(const AirportRow& row, std::string_view file);

}  // namespace morvane
