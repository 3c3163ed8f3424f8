/*
 * Collects section entries and the bytes they point to in two separate blobs, and joins them
 * behind a header in Build. Data normally goes in first, since the section calls take file offsets
 * that Data returned.
 */
#include "kit/raw_bgl.h"

namespace morvane::kit {

namespace {
constexpr uint32_t kHeaderSize = 56;
constexpr uint32_t kSectionEntrySize = 20;
}  // namespace

// start_ is fixed from the declared count, so offsets are final before any section is added; 2
// sections give 96.
RawBgl::RawBgl(uint32_t sections)
    : sections_(sections), start_(kHeaderSize + kSectionEntrySize * sections) {}

uint32_t RawBgl::Data(const Blob& bytes) {
  uint32_t at = Next();
  body_.Append(bytes);
  return at;
}

RawBgl& RawBgl::Section(uint32_t type, const std::vector<Entry>& entries) {
  Blob table;
  uint32_t dataBytes = 0;
  for (const Entry& e : entries) {
    table.U32(e.id).U32(e.count).U32(e.offset).U32(e.size);
    // Data that two entries share is counted twice here.
    dataBytes += e.size;
  }
  uint32_t at = Data(table);
  sectionTable_.U32(type).U32(0).U32(static_cast<uint32_t>(entries.size())).U32(at).U32(dataBytes);
  return *this;
}

RawBgl& RawBgl::BlockSection(uint32_t type, const std::vector<Group>& groups,
                             const std::vector<Block>& blocks) {
  Blob table;
  uint32_t dataBytes = 0;
  for (const Group& g : groups) table.U32(0).U32(g.number).U32(g.first).U32(0);
  for (const Block& b : blocks) {
    table.U32(b.offset).U32(b.size);
    dataBytes += b.size;
  }
  uint32_t at = Data(table);
  // The count is that of the groups; the block entries follow the group entries in the same table.
  sectionTable_.U32(type).U32(0).U32(static_cast<uint32_t>(groups.size())).U32(at).U32(dataBytes);
  return *this;
}

std::vector<uint8_t> RawBgl::Build() const {
  Blob file;
  file.U16(0x0201).U16(0x1992).U32(kHeaderSize).Zeros(12).U32(sections_).Zeros(32);
  // At most sections_ entries may have been added, because the gap below is an unsigned
  // difference.
  file.Append(sectionTable_);
  // Sections not added are left as entries of type 0, which no handler takes.
  file.Zeros(start_ - static_cast<uint32_t>(file.size()));
  file.Append(body_);
  return file.bytes();
}

}  // namespace morvane::kit
