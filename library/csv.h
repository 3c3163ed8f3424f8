// Comma-separated tables as RFC 4180 writes them: CR LF after every row, a
// field in double quotes when it holds a comma, a double quote, CR or LF,
// and a double quote inside doubled.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace morvane {

// Whether the bytes are well-formed UTF-8; the text with each byte that is
// not part of a well-formed sequence as U+FFFD.
bool IsValidUtf8(std::string_view text);
std::string ValidUtf8(std::string_view text);

// The byte-order mark the tables begin with, so that a spreadsheet takes
// them for UTF-8.
inline constexpr std::string_view kTableStart = "\xEF\xBB\xBF";

void AppendCsvField(std::string& row, std::string_view field);

// A field of text, which a spreadsheet must not take for a formula: one
// that begins with '=', '+', '-', '@', a tab or a carriage return gains a
// leading "'". Bytes that are not UTF-8 become U+FFFD. Fields of numbers go in with AppendCsvField
// as they are.
void AppendCsvText(std::string& row, std::string_view field);

// The fields of text joined by commas, with the row's CR LF.
std::string CsvRow(std::initializer_list<std::string_view> fields);

}  // namespace morvane
