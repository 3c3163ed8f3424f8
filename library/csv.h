// Comma-separated tables as RFC 4180 writes them: CR LF after every row, a
// field in double quotes when it holds a comma, a double quote, CR or LF,
// and a double quote inside doubled.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvane {

void AppendCsvField(std::string& row, std::string_view field);

// A field of text, which a spreadsheet must not take for a formula: one
// that begins with '=', '+', '-', '@', a tab or a carriage return gains a
// leading "'". Fields of numbers go in with AppendCsvField as they are.
void AppendCsvText(std::string& row, std::string_view field);

// The fields of text joined by commas, with the row's CR LF.
std::string CsvRow(std::initializer_list<std::string_view> fields);

}  // namespace morvane
