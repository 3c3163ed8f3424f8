// The output document: one buffered text file written in blocks.
//
// Writers add rows, each a compile-time format of {fmt}
// (`Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(raw))`), and literal
// pieces (`Write("  </Runway>\r\n\r\n")`). The document has CR LF line ends,
// and they are written into the rows and literals themselves: a row or
// literal with a bare line feed does not compile. A row is formatted
// straight into the output block, with no allocation. A file of more than
// one block is written by a thread of its own while the next block is
// formatted, so that the kernel's copying of the document overlaps the
// formatting. The document can also be kept in memory (tests, fuzzing).
// Write failures are remembered and reported by `Close`, so that the
// driver can end the run with an error. With a budget, every block is
// charged to it before it is handed on; once the budget is spent the
// document takes no more text and counts as failed. The file itself is one of the
// run's outputs (output/output_files.h).
#pragma once

#include <fmt/compile.h>
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "decode/digits.h"
#include "output/output_budget.h"
#include "output/output_files.h"

namespace morvane {

namespace xml_detail {

// True when every line feed of `text` follows a carriage return.
constexpr bool LineEndsAreCrLf(std::string_view text) {
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) return false;
  }
  return true;
}

// The sum of the numbers inside the replacement fields of a format: a
// bound of what their widths can add to the row.
constexpr size_t FieldWidths(std::string_view format) {
  size_t sum = 0;
  bool inField = false;
  size_t number = 0;
  for (size_t k = 0; k < format.size(); ++k) {
    char c = format[k];
    if (!inField) {
      if (c == '{' && k + 1 < format.size() && format[k + 1] == '{') {
        ++k;
      } else if (c == '{') {
        inField = true;
      }
      continue;
    }
    if (c >= '0' && c <= '9') {
      number = number * 10 + static_cast<size_t>(c - '0');
      continue;
    }
    sum += number;
    number = 0;
    if (c == '}') inField = false;
  }
  return sum;
}

// The replacement fields of a format (fields with an index are not used by
// the rows).
constexpr size_t FieldCount(std::string_view format) {
  size_t count = 0;
  for (size_t k = 0; k < format.size(); ++k) {
    if (format[k] == '{') {
      if (k + 1 < format.size() && format[k + 1] == '{') {
        ++k;
      } else {
        ++count;
      }
    }
  }
  return count;
}

// The most bytes the text of one argument of a row can take.
template <class T>
size_t MostBytes(const T& value) {
  if constexpr (std::is_same_v<T, char>) {
    return 1;
  } else if constexpr (std::is_floating_point_v<T>) {
    static_assert(!std::is_floating_point_v<T>, "write a number as Fixed<decimals>(value)");
    return 0;
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(!std::is_same_v<T, bool>, "write a flag as the literal it stands for");
    return 24;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string_view(value).size();
  } else {
    return value.MostBytes();
  }
}

// The text of a compile-time format.
template <class S>
constexpr std::string_view FormatText() {
  return std::string_view(fmt::string_view(S()).data(), fmt::string_view(S()).size());
}

template <class>
inline constexpr bool kUnknownConversion = false;

// `n` bytes from `s`; the short texts of a row (names, identifiers) as
// two words that may overlap, without a call.
inline char* CopyText(char* p, const char* s, size_t n) {
  if (n >= 16) {
    std::memcpy(p, s, n);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, s, 8);
    std::memcpy(&tail, s + n - 8, 8);
    std::memcpy(p, &head, 8);
    std::memcpy(p + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, s, 4);
    std::memcpy(&tail, s + n - 4, 4);
    std::memcpy(p, &head, 4);
    std::memcpy(p + n - 4, &tail, 4);
  } else {
    for (size_t k = 0; k < n; ++k) p[k] = s[k];
  }
  return p + n;
}

// A field without a conversion: texts are copied, values that write themselves
// (`char* Into(char*) const`) do so, integers go through {fmt}.
template <class T>
inline char* WritePlainField(char* p, const T& value) {
  if constexpr (std::is_same_v<T, char>) {
    *p = value;
    return p + 1;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    std::string_view s(value);
    return CopyText(p, s.data(), s.size());
  } else if constexpr (requires { value.Into(p); }) {
    return value.Into(p);
  } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
    return WriteInteger(p, value);
  } else {
    return fmt::format_to(p, FMT_COMPILE("{}"), value);
  }
}

// The field of format S between `From` and `To` (the text inside its
// braces). The conversions the rows use each map to their {fmt} conversion.
template <class S, size_t From, size_t To, class T>
inline char* WriteField(char* p, const T& value) {
  constexpr std::string_view kConversion = FormatText<S>().substr(From, To - From);
  if constexpr (kConversion.empty()) {
    return WritePlainField(p, value);
  } else if constexpr (kConversion == ":x") {
    return fmt::format_to(p, FMT_COMPILE("{:x}"), value);
  } else if constexpr (kConversion == ":08x") {
    return fmt::format_to(p, FMT_COMPILE("{:08x}"), value);
  } else if constexpr (kConversion == ":>16X") {
    return fmt::format_to(p, FMT_COMPILE("{:>16X}"), value);
  } else if constexpr (kConversion == ":02") {
    return fmt::format_to(p, FMT_COMPILE("{:02}"), value);
  } else if constexpr (kConversion == ":03") {
    return fmt::format_to(p, FMT_COMPILE("{:03}"), value);
  } else {
    static_assert(kUnknownConversion<S>,
                  "a field conversion that the rows do not use yet: add it here");
    return p;
  }
}

// Writes the row of format S from `Pos` on: the literal up to the next
// field as a copy of known size, then the field, then the rest.
template <class S, size_t Pos>
inline char* EmitRow(char* p) {
  constexpr std::string_view kFormat = FormatText<S>();
  constexpr size_t kLength = kFormat.size() - Pos;
  if constexpr (kLength != 0) std::memcpy(p, kFormat.data() + Pos, kLength);
  return p + kLength;
}
template <class S, size_t Pos, class T, class... Rest>
inline char* EmitRow(char* p, const T& value, const Rest&... rest) {
  constexpr std::string_view kFormat = FormatText<S>();
  constexpr size_t kOpen = kFormat.find('{', Pos);
  constexpr size_t kClose = kFormat.find('}', kOpen);
  if constexpr (kOpen != Pos) std::memcpy(p, kFormat.data() + Pos, kOpen - Pos);
  p = WriteField<S, kOpen + 1, kClose>(p + (kOpen - Pos), value);
  return EmitRow<S, kClose + 1>(p, rest...);
}

// True when the format has no escaped braces ("{{", "}}"), which the rows
// do not need.
constexpr bool HasNoEscapedBraces(std::string_view format) {
  return format.find("{{") == std::string_view::npos && format.find("}}") == std::string_view::npos;
}

}  // namespace xml_detail

// A literal piece of the document, checked when compiled: its line feeds
// are those of CR LF pairs.
class Literal {
 public:
  template <size_t N>
  consteval Literal(const char (&text)[N]) : text_(text, N - 1) {
    if (!xml_detail::LineEndsAreCrLf(text_))
      throw "a literal of the document ends its lines in CR LF";
  }
  constexpr std::string_view view() const { return text_; }

 private:
  std::string_view text_;
};

class CXmlOutput {
 public:
  CXmlOutput();
  ~CXmlOutput();
  CXmlOutput(const CXmlOutput&) = delete;
  CXmlOutput& operator=(const CXmlOutput&) = delete;

  // Writes the document into `file`, which must outlive the writing (until
  // Close or Abandon). A document of more than one block is written by a
  // thread of its own, which holds a few blocks, unless `writerThread` is
  // false: then each block is written as it is full, and one is held.
  void Open(COutputFile& file, bool writerThread = true);
  // Keeps the document in memory; `Document()` returns it. It may be given
  // a string to hold it, whose memory it reuses. A document that would
  // hold more than `limit` bytes (0: no limit) is outgrown: the output
  // stops taking text, and what it held is dropped, so that whoever asked
  // for it in memory writes it some other way.
  void OpenInMemory(std::string reuse = {}, size_t limit = 0);
  // Writes the document nowhere: only the tap sees it, block by block, so
  // that it can be followed without being held.
  void OpenDiscarding();

  // Appends a literal piece.
  void Write(Literal text) { WriteText(text.view()); }
  // Appends a text made at run time, byte for byte: its line ends must be
  // CR LF already.
  void WriteText(std::string_view text) {
    if (!accepting_ || muted_) return;
    if (text.size() <= kRowRoom && static_cast<size_t>(end_ - pos_) >= text.size()) {
      if (!text.empty()) std::memcpy(pos_, text.data(), text.size());
      pos_ += text.size();
      return;
    }
    WriteLong(text);
  }

  // Formats one row straight into the output block. `row` is a
  // compile-time format (FMT_COMPILE), taken apart when compiled: its
  // literal runs are copies of known size, and each field is written by
  // the {fmt} conversion it names, or by the value itself. An argument
  // of a type its field cannot take, or one too few or too many, does not
  // compile.
  template <class S, class... A>
  void Row(const S&, const A&... args) {
    static_assert(fmt::detail::is_compiled_string<S>::value,
                  "a row is a compile-time format: FMT_COMPILE(\"...\")");
    constexpr std::string_view kFormat = xml_detail::FormatText<S>();
    static_assert(xml_detail::LineEndsAreCrLf(kFormat),
                  "a row of the document ends its lines in CR LF");
    static_assert(xml_detail::HasNoEscapedBraces(kFormat), "a row has no escaped braces");
    static_assert(xml_detail::FieldCount(kFormat) == sizeof...(A),
                  "a row takes one argument for each of its fields");
    constexpr size_t kFixedRoom = kFormat.size() + xml_detail::FieldWidths(kFormat);
    if (!accepting_ || muted_) return;
    const size_t room = kFixedRoom + (size_t{0} + ... + xml_detail::MostBytes(args));
    if (room <= kRowRoom && (static_cast<size_t>(end_ - pos_) >= room || MakeRoom())) {
      pos_ = xml_detail::EmitRow<S, 0>(pos_, args...);
      return;
    }
    std::unique_ptr<char[]> row = std::make_unique_for_overwrite<char[]>(room);
    char* end = xml_detail::EmitRow<S, 0>(row.get(), args...);
    WriteLong(std::string_view(row.get(), static_cast<size_t>(end - row.get())));
  }

  // Flushes and closes. False when any write or the close failed.
  bool Close();
  // Stops writing without flushing what is pending (the run has failed).
  void Abandon();

  // Shows every piece of the document, in order and with its CR LF line
  // ends, to `tap` as it is written (in memory: once, at Close), so that
  // a reader can follow the document without holding it. With a writer's
  // thread, the tap is called on that thread, before each block is
  // written, so that the reading does not hold up the formatting; what
  // it throws comes out of the next call that hands a block over, or of
  // Close. An abandoned document is shown no more.
  void SetTap(std::function<void(std::string_view)> tap) { tap_ = std::move(tap); }

  // Charges what is written from now on to `budget` (null: none), which
  // must outlive the writing.
  void SetBudget(COutputBudget* budget) { budget_ = budget; }
  // The bytes charged to the budget since the output was opened.
  uint64_t Charged() const { return charged_; }
  // False once the budget is spent (or the output is closed): rows and
  // texts are dropped.
  bool Accepting() const { return accepting_; }
  // While muted, rows and texts are dropped unformatted: an element that
  // the run walks but does not write.
  void SetMuted(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }

  bool IsOpen() const { return open_; }
  bool Failed() const { return failed_; }
  // The document in memory outgrew its limit.
  bool Outgrown() const { return outgrown_; }
  // Some of the document has left this object: written to its file, or
  // shown to the tap.
  bool HandedOn() const { return handedOn_; }
  // The document kept in memory, as far as it is written.
  const std::string& Document() const;
  // Closes a document kept in memory and hands it over; the output can be
  // opened again.
  std::string TakeDocument();

 private:
  // The blocks the document is formatted into (a file's, and a smaller one
  // in memory), and the most a row may need to be formatted there in
  // place; a longer one goes by way of a string.
  static constexpr size_t kFileBlockSize = 1 << 20;
  static constexpr size_t kFileBlocks = 4;  // in use at most while a file is written
  static constexpr size_t kMemoryBlockSize = 1 << 16;
  static constexpr size_t kRowRoom = 1 << 15;

  // Hands the formatted part of the block on; true (there is room for a
  // row of kRowRoom now).
  bool MakeRoom();
  // Writes a text longer than a row may be, in pieces.
  void WriteLong(std::string_view text);
  void Flush(bool closing = false);
  void Begin(COutputFile* file);
  void UseBlock(size_t size);
  // Waits for the writer to finish its blocks and stops it, the blocks not
  // yet shown to the tap shown only when `show`; returns what the tap
  // threw on the writer's thread, or null.
  std::exception_ptr StopWriter(bool show);

  std::function<void(std::string_view)> tap_;
  COutputFile* file_ = nullptr;
  COutputBudget* budget_ = nullptr;
  uint64_t charged_ = 0;
  bool open_ = false;
  bool accepting_ = false;  // open, and the budget not spent
  bool muted_ = false;
  bool inMemory_ = false;
  bool failed_ = false;
  bool outgrown_ = false;
  bool handedOn_ = false;
  size_t limit_ = 0;  // of the document in memory; 0: none
  // The document kept in memory; the formatted part of the block is
  // moved to it when a reader asks for it.
  mutable std::string document_;
  // The block being filled: [block_, pos_) is formatted, [pos_, end_) free.
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;
  // A file of more than one block is written by a thread of its own,
  // while the next blocks are formatted.
  class CBlockWriter;
  std::unique_ptr<CBlockWriter> writer_;
  bool writerThread_ = true;
  mutable char* pos_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace morvane
