// Writing one of the library's tables to its file without harm to what is
// there: the table goes to a temporary file beside it and is renamed into
// place when it is complete, and an existing file is replaced only when it
// is a table this program wrote (its first row is the table's header row)
// or with `force`. A scenery file is never replaced, not even with `force`.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

// Writes `text`, which begins with `header`, to `path`. Returns the error
// line to report, or an empty text when the file is in place.
std::string WriteTableFile(const std::string& path, std::string_view header, std::string_view text,
                           bool force);

}  // namespace morvane
