#include "library/csv.h"

namespace morvane {

void AppendCsvField(std::string& row, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    row.append(field);
    return;
  }
  row += '"';
  for (char c : field) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

void AppendCsvText(std::string& row, std::string_view field) {
  if (!field.empty() && std::string_view("=+-@\t\r").find(field[0]) != std::string_view::npos) {
    std::string guarded;
    guarded.reserve(field.size() + 1);
    guarded += '\'';
    guarded.append(field);
    AppendCsvField(row, guarded);
    return;
  }
  AppendCsvField(row, field);
}

std::string CsvRow(std::initializer_list<std::string_view> fields) {
  std::string row;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) row += ',';
    first = false;
    AppendCsvText(row, field);
  }
  row += "\r\n";
  return row;
}

}  // namespace morvane
