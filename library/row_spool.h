// Where a library run keeps its airports' rows from the jobs that find them
// to the tables that write them.
//
// Many airports of a file may share one long text (a name, a city), and a
// library may hold thousands of files, so the rows are not held until the
// end: a file's rows are gathered in memory up to kHeldBytes and then
// written to one file of the run (made when first needed, in the folder of
// the tables or the system's folder for temporaries), and read back one
// piece at a time, in the files' order, when the tables are written. The
// file is gone from its folder as soon as it is made (on Windows, once the
// run closes it or ends in any way), so no run leaves it behind. When it
// cannot be made or written, the rows stay in memory as before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "library/library_index.h"

namespace morvane {

class CRowSpool {
 public:
  // Rows held for a file before they go to the spool.
  static constexpr uint64_t kHeldBytes = uint64_t{1} << 20;

  // The spool's file goes into `folder`; into the system's folder for
  // temporaries when it is empty.
  explicit CRowSpool(std::string folder);
  ~CRowSpool();
  CRowSpool(const CRowSpool&) = delete;
  CRowSpool& operator=(const CRowSpool&) = delete;

  // Moves the rows held in `result` to the spool, after its earlier ones;
  // they stay held when the spool cannot take them. Safe to call from
  // several jobs at once.
  void Keep(FileResult& result);

  // Calls `row` with each airport of `result` in order, those in the spool
  // first, until it returns false. False when `row` stopped (`error` stays
  // empty) or the spool could not be read back (`error` says why).
  bool ForEach(const FileResult& result, const std::function<bool(const AirportRow&)>& row,
               std::string& error);

  // For tests: whether the spool's file was made.
  bool Used() const;

 private:
  // Makes the file; false when it cannot be made.
  bool Open();

  std::string folder_;
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;  // the file could not be made or written: rows stay held
  uint64_t end_ = 0;     // the bytes written to it
};

// The bytes a row takes in memory, near enough to bound what is held.
uint64_t HeldBytes(const AirportRow& row);

}  // namespace morvane
