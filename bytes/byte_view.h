// A bounds-checked, read-only view of part of the loaded input file.
//
// Every read of the input goes through a ByteView. A view knows where it
// starts in the file, so that a damaged record can be reported by its file
// offset. Reads never leave the view: a field that does not fit reads as 0.
// A writer checks a record's length against its layout (Has) before it
// reads the fields it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "bytes/field.h"

namespace morvane {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const uint8_t* data, size_t size, uint32_t fileOffset = 0)
      : data_(data), size_(size), fileOffset_(fileOffset) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // File offset of the byte at `at` in this view.
  uint32_t FileOffset(size_t at = 0) const { return static_cast<uint32_t>(fileOffset_ + at); }

  // True when `n` bytes starting at `at` lie inside the view.
  bool Has(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }

  // Little-endian reads; 0 when the field does not lie inside the view.
  uint8_t U8(size_t at) const {
    if (!Has(at, 1)) return 0;
    return data_[at];
  }
  uint16_t U16(size_t at) const {
    if (!Has(at, 2)) return 0;
    return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  uint32_t U32(size_t at) const {
    if (!Has(at, 4)) return 0;
    return static_cast<uint32_t>(data_[at]) | (static_cast<uint32_t>(data_[at + 1]) << 8) |
           (static_cast<uint32_t>(data_[at + 2]) << 16) |
           (static_cast<uint32_t>(data_[at + 3]) << 24);
  }
  int8_t I8(size_t at) const { return static_cast<int8_t>(U8(at)); }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  float F32(size_t at) const {
    uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // A field of a record that begins at `record` in this view, read as the
  // number of its type; 0 when it does not lie inside the view.
  template <class T>
  T Get(Field<T> field, size_t record = 0) const {
    const size_t at = record + field.offset;
    if constexpr (std::is_same_v<T, uint8_t>) {
      return U8(at);
    } else if constexpr (std::is_same_v<T, uint16_t>) {
      return U16(at);
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      return U32(at);
    } else if constexpr (std::is_same_v<T, int8_t>) {
      return I8(at);
    } else if constexpr (std::is_same_v<T, int16_t>) {
      return I16(at);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return I32(at);
    } else {
      return F32(at);
    }
  }

  // The sub-view of `n` bytes at `at`; nullopt when it does not fit.
  std::optional<ByteView> Sub(size_t at, size_t n) const {
    if (!Has(at, n)) return std::nullopt;
    return ByteView(data_ + at, n, FileOffset(at));
  }
  // The rest of the view from `at` (empty when `at` is past the end).
  ByteView From(size_t at) const {
    if (at >= size_) return ByteView(data_ + size_, 0, FileOffset(size_));
    return ByteView(data_ + at, size_ - at, FileOffset(at));
  }

  // A text that starts at `at` and runs to the next zero byte or to the end
  // of the view, whichever comes first (empty from the end of the view on).
  std::string_view CString(size_t at) const {
    if (at >= size_) return {};
    const uint8_t* p = data_ + at;
    const void* zero = std::memchr(p, 0, size_ - at);
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : size_ - at;
    return std::string_view(reinterpret_cast<const char*>(p), n);
  }
  // True when the text at `at` ends with a zero byte inside the view.
  bool HasCString(size_t at) const {
    return at < size_ && std::memchr(data_ + at, 0, size_ - at) != nullptr;
  }

  // The raw bytes, for copying a block out unchanged (model files).
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t fileOffset_ = 0;
};

}  // namespace morvane
