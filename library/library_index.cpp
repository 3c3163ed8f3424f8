/*
 * Builds the CSV text of the index and airport tables, one header or row at a time, without
 * writing it anywhere. Headers and rows are built apart, so their columns must be kept in the same
 * order by hand. The optional area columns come last in both tables, added through EndRow for rows
 * and kAreaColumns for headers.
 */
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
  // Reached only by a value outside the enumeration.
  return "failed";
}

namespace {

// Starts with a comma because it is appended to a finished header.
constexpr std::string_view kAreaColumns = ",area,area_title,layer";

// The area columns of a row, with their leading comma.
void AppendAreaCells(std::string& row, const FileResult& r) {
  row += ',';
  AppendCsvText(row, r.area);
  row += ',';
  AppendCsvText(row, r.areaTitle);
  row += ',';
  // A file without a layer leaves the cell empty, which differs from layer 0.
  if (r.layer) row += fmt::format("{}", *r.layer);
}

// A row's CR LF, with the area columns before it when the run has them.
void EndRow(std::string& row, const FileResult& r, bool areas) {
  if (areas) AppendAreaCells(row, r);
  row += "\r\n";
}

}  // namespace

std::string IndexHeader(bool areas) {
  std::string row = "file,status,exit,document";
  for (std::string_view element : kCountedElements) {
    row += ',';
    row += element;
  }
  row += ",problems,first_problem";
  if (areas) row += kAreaColumns;
  return row + "\r\n";
}

std::string IndexRow(const FileResult& r, bool areas) {
  std::string row;
  AppendCsvText(row, r.file);
  row += fmt::format(",{},{},", StatusName(r.status), r.exitCode);
  AppendCsvText(row, r.document);
  // The counts array is sized by kCountedElements, so these cells match the header's in number;
  // their order rests on whoever fills the counts.
  for (uint64_t count : r.counts) row += fmt::format(",{}", count);
  row += fmt::format(",{},", r.problems);
  AppendCsvText(row, r.firstProblem);
  EndRow(row, r, areas);
  return row;
}

std::string AirportHeader(bool areas) {
  std::string row;
  for (std::string_view column : kAirportColumns) {
    if (!row.empty()) row += ',';
    row += column;
  }
  row += ",in_effect";
  if (areas) row += kAreaColumns;
  return row + "\r\n";
}

// Must follow the order of kAirportColumns; in_effect and the area columns are not among these
// cells.
std::vector<std::string> AirportCells(const AirportRow& a, std::string_view file) {
  return {a.ident,          a.region, a.country, a.state, a.city,
          a.name,           a.lat,    a.lon,     a.alt,   fmt::format("{}", a.runways),
          std::string(file)};
}

std::string AirportTableRow(const AirportRow& a, const FileResult& r, bool areas,
                            std::string_view inEffect) {
  std::string row = AirportTableRow(a, r.file);
  // Cuts the CR LF that the shorter overload ends with, so that more cells can follow: "...,2,a"
  // becomes "...,2,a,yes" before EndRow closes it again.
  row.resize(row.size() - 2);
  row += ',';
  row += inEffect;
  EndRow(row, r, areas);
  return row;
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
