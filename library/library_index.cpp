#include "library/library_index.h"

#include <fmt/format.h>

#include <initializer_list>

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
    case FileStatus::kNoAirport:
      return "no-airport";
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
  AppendCsvText(row, r.file);
  row += fmt::format(",{},{},", StatusName(r.status), r.exitCode);
  AppendCsvText(row, r.document);
  for (uint64_t count : r.counts) row += fmt::format(",{}", count);
  row += fmt::format(",{},", r.problems);
  AppendCsvText(row, r.firstProblem);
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
  std::string row;
  for (std::string_view text : std::initializer_list<std::string_view>{a.ident, a.region, a.country,
                                                                       a.state, a.city, a.name}) {
    AppendCsvText(row, text);
    row += ',';
  }
  // The position, altitude and runway count are numbers, signs and all.
  for (std::string_view number : std::initializer_list<std::string_view>{a.lat, a.lon, a.alt}) {
    AppendCsvField(row, number);
    row += ',';
  }
  row += fmt::format("{},", a.runways);
  AppendCsvText(row, file);
  row += "\r\n";
  return row;
}

}  // namespace morvane
