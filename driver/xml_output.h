// The output document: one buffered text file with one reused line buffer.
//
// Writers format a line into `m_strLine` and write it, or write a literal.
// Every "\n" reaches the file as CR LF. The document can also be kept in
// memory (tests, fuzzing). Write failures are remembered and reported by
// `Close`, so that the driver can end the run with an error. The file
// itself is one of the run's outputs (driver/output_files.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "driver/format.h"
#include "driver/output_files.h"

namespace morvane {

class CXmlOutput {
 public:
  CXmlOutput();
  ~CXmlOutput();
  CXmlOutput(const CXmlOutput&) = delete;
  CXmlOutput& operator=(const CXmlOutput&) = delete;

  // Writes the document into `file`, which must outlive the writing (until
  // Close or Abandon).
  void Open(COutputFile& file);
  // Keeps the document in memory; `Document()` returns it.
  void OpenInMemory();
  // Writes the document nowhere: only the tap sees it, block by block, so
  // that it can be followed without being held.
  void OpenDiscarding();

  // Appends the text unchanged but for the line ends.
  void WriteString(std::string_view text);

  // Formats one line and writes it, straight into the output block (by
  // way of m_strLine only when the line may be longer than half a block).
  template <class... A>
  void Format(std::string_view format, const A&... a) {
    if constexpr (sizeof...(A) == 0) {
      FormatLine(format, nullptr, 0);
    } else {
      const FmtArg args[] = {FmtArg(a)...};
      FormatLine(format, args, sizeof...(A));
    }
  }
  void FormatLine(std::string_view format, const FmtArg* args, size_t count);

  // Flushes and closes. False when any write or the close failed.
  bool Close();
  // Stops writing without flushing what is pending (the run has failed).
  void Abandon();

  // Shows every piece of the document, in order and with its CR LF line
  // ends, to `tap` as it is written (in memory: once, at Close), so that
  // a reader can follow the document without holding it.
  void SetTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }

  bool IsOpen() const { return open_; }
  bool Failed() const { return failed_; }
  const std::string& Document() const { return buffer_; }

  std::string m_strLine;

 private:
  void Flush();

  // The format strings of the writers, each taken apart once.
  FormatCache formats_;

  std::function<void(std::string_view)> tap_;
  COutputFile* file_ = nullptr;
  bool open_ = false;
  bool inMemory_ = false;
  bool failed_ = false;
  // The document kept in memory.
  std::string buffer_;
  // The bytes not yet written to the file, in a block of fixed size.
  std::unique_ptr<char[]> pending_;
  size_t pendingSize_ = 0;
};

}  // namespace morvane
