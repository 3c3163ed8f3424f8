#include "library/library_index.h"

#include <fmt/format.h>

#include "library/csv.h"

namespace morvane {

std::string_view StatusName(FileStatus status) {
  switch (status) {
    case FileStatus::kOk:
      return "ok";
    case FileStatus::kPartial:
      return "partial";
    case FileStatus::kFailed:
      return "failed";
    case FileStatus::kOtherKind:
      return "other-kind";
  }
  return "failed";
}

std::string IndexHeader() {
  std::string row = "file,status,exit,document";
  for (std::string_view element : kCountedElements) {
    row += ',';
    row += element;
  }
  row += ",problems,first_problem\r\n";
  return row;
}

std::string IndexRow(const FileResult& r) {
  std::string row;
  AppendCsvField(row, r.file);
  row += fmt::format(",{},{},", StatusName(r.status), r.exitCode);
  AppendCsvField(row, r.document);
  for (uint64_t count : r.counts) row += fmt::format(",{}", count);
  row += fmt::format(",{},", r.problems);
  AppendCsvField(row, r.firstProblem);
  row += "\r\n";
  return row;
}

std::string AirportHeader() {
  std::string row;
  for (std::string_view column : kAirportColumns) {
    if (!row.empty()) row += ',';
    row += column;
  }
  return row + "\r\n";
}

std::vector<std::string> AirportCells(const AirportRow& a, std::string_view file) {
  return {a.ident,          a.region, a.country, a.state, a.city,
          a.name,           a.lat,    a.lon,     a.alt,   fmt::format("{}", a.runways),
          std::string(file)};
}

std::string AirportTableRow(const AirportRow& a, std::string_view file) {
  std::string runways = fmt::format("{}", a.runways);
  return CsvRow(
      {a.ident, a.region, a.country, a.state, a.city, a.name, a.lat, a.lon, a.alt, runways, file});
}

}  // namespace morvane
