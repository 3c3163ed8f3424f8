// A builder of files whose tables are written entry by entry, for inputs
// that the ordinary builder cannot make: entries that point at the same
// data, groups that list the same blocks, counts that the data does not
// hold. Data and tables are laid out in the order they are added, after the
// header and the section table.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/bgl_builder.h"

namespace morvane::kit {

class RawBgl {
 public:
  // A file that will hold `sections` sections.
  explicit RawBgl(uint32_t sections);

  // Appends `bytes`; returns their file offset.
  uint32_t Data(const Blob& bytes);
  // The file offset that the next Data will return.
  uint32_t Next() const { return start_ + static_cast<uint32_t>(body_.size()); }

  struct Entry {
    uint32_t id = 0;
    uint32_t count = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  // A section with the ordinary subsection table.
  RawBgl& Section(uint32_t type, const std::vector<Entry>& entries);

  struct Group {
    uint32_t first = 0;   // the group's first block entry
    uint32_t number = 0;  // its number of blocks
  };
  struct Block {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  // A section with the two-level table (types 32 and 35).
  RawBgl& BlockSection(uint32_t type, const std::vector<Group>& groups,
                       const std::vector<Block>& blocks);

  std::vector<uint8_t> Build() const;

 private:
  uint32_t sections_;
  uint32_t start_;
  Blob sectionTable_;
  Blob body_;
};

}  // namespace morvane::kit
