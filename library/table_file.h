// Writing one of the library's tables (or its page) to its file without
// harm to what is there: the text goes to a temporary file beside it and is
// renamed into place when it is complete, and an existing file is replaced
// only when this program wrote it (it begins with the text's own first
// lines, its header) or with `force`. A scenery file is never replaced, not
// even with `force`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "output/output_budget.h"
#include "output/output_files.h"

namespace morvane {

// A table written in pieces, so that a long one need not be held whole.
class CTableFile {
 public:
  CTableFile() = default;
  CTableFile(const CTableFile&) = delete;
  CTableFile& operator=(const CTableFile&) = delete;
  // Removes the temporary when the file was not put in place.
  ~CTableFile();

  // Checks that `path` may be replaced by a text that begins with `header`
  // and creates the temporary. Returns the error line to report, or an
  // empty text when the pieces can be written.
  std::string Open(const std::string& path, std::string_view header, bool force);
  // The same for a table of `set`, which puts all of its tables in place
  // together: the table is closed with Close() and committed with the set.
  std::string Open(const std::string& path, std::string_view header, COutputFiles& set);
  // Charges every piece written from now on to `budget`.
  void ChargeTo(COutputBudget* budget) { budget_ = budget; }
  // False once a piece could not be written, or would pass the budget; the
  // file will not be put in place.
  bool Write(std::string_view piece);
  // Puts the file in place. Returns the error line to report, or an empty
  // text when it is there.
  std::string Commit();
  // Closes a table of a set. Returns the error line to report, or an empty
  // text when it is complete.
  std::string Close();
  // Leaves what was there as it was.
  void Abandon();

 private:
  std::string path_;
  std::unique_ptr<COutputFiles> files_;
  COutputFile* file_ = nullptr;
  COutputBudget* budget_ = nullptr;
};

// Writes `header`, then what `rows` writes to the file one row at a time,
// to `path`. Returns the error line to report, or an empty text when the
// file is in place.
std::string WriteTableFile(const std::string& path, std::string_view header,
                           const std::function<void(CTableFile&)>& rows, bool force);
// The same for a table of `set`, put in place when the set is committed,
// its bytes charged to `budget` when there is one.
std::string WriteTableFile(const std::string& path, std::string_view header,
                           const std::function<void(CTableFile&)>& rows, COutputFiles& set,
                           COutputBudget* budget = nullptr);

}  // namespace morvane
