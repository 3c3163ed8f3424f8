/*
 * Turns numbers, text and nested blobs into the bytes of an input file, lowest byte first. Blob
 * collects the bytes, Record puts an id and a size in front of them, and the packing functions
 * produce raw identifiers and positions. BglFile only stores its sections until Build, which first
 * works out where each table goes and then writes tables and data with absolute file offsets.
 */
#include "kit/bgl_builder.h"

#include <cmath>
#include <cstring>

namespace morvane::kit {

// Keeps the low byte only, which lets the wider writers pass shifted values without masking:
// U16(0x1992) gives 92 19.
Blob& Blob::U8(uint32_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  return *this;
}
Blob& Blob::U16(uint32_t v) {
  U8(v);
  return U8(v >> 8);
}
Blob& Blob::U32(uint32_t v) {
  U16(v);
  return U16(v >> 16);
}
Blob& Blob::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}
Blob& Blob::Zeros(size_t n) {
  bytes_.insert(bytes_.end(), n, 0);
  return *this;
}
Blob& Blob::Str(std::string_view s, bool zero) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  if (zero) U8(0);
  return *this;
}
// The other blob must not be this one, as a vector cannot insert a range of itself.
Blob& Blob::Append(const Blob& other) {
  bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  return *this;
}
Blob& Blob::Append(const std::vector<Blob>& others) {
  for (const Blob& b : others) Append(b);
  return *this;
}
Blob& Blob::Put8(size_t at, uint32_t v) {
  // A position past the end grows the blob, with zeros in the gap: Put8(5, 1) on an empty blob
  // leaves six bytes.
  if (bytes_.size() < at + 1) bytes_.resize(at + 1);
  bytes_[at] = static_cast<uint8_t>(v);
  return *this;
}
Blob& Blob::Put16(size_t at, uint32_t v) {
  Put8(at, v);
  return Put8(at + 1, v >> 8);
}
Blob& Blob::Put32(size_t at, uint32_t v) {
  Put16(at, v);
  return Put16(at + 2, v >> 16);
}

Blob Record(uint16_t id, const Blob& body) {
  Blob b;
  b.U16(id).U32(static_cast<uint32_t>(6 + body.size())).Append(body);
  return b;
}

Blob NameRecord(uint16_t id, std::string_view name) { return Record(id, Blob().Str(name)); }

namespace {
// Gives 0 for a space and also for anything outside the set, lower-case letters included; Z is the
// highest at 37.
uint32_t Digit(char c) {
  if (c == '_') return 1;
  if (c >= '0' && c <= '9') return 2 + static_cast<uint32_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return 12 + static_cast<uint32_t>(c - 'A');
  return 0;
}
}  // namespace

// The first character weighs most: "KX" is 22 * 38 + 35 = 871. Five characters stay below 38^5 =
// 79235168, which fits the 27 bits that IdentField has for them.
uint32_t PackIdent(std::string_view ident) {
  uint32_t v = 0;
  for (char c : ident) v = v * 38 + Digit(c);
  return v;
}

uint32_t IdentField(std::string_view ident, uint32_t low) { return (PackIdent(ident) << 5) | low; }

uint32_t PackRegion(std::string_view region) { return PackIdent(region) & 0x7FF; }

// Counts from the north pole southwards: 90 degrees is 0, 45 is 134217728 and -90 is 536870912.
uint32_t RawLat(double degrees) {
  return static_cast<uint32_t>(std::llround((90.0 - degrees) * 536870912.0 / 180.0));
}
// Counts eastwards from -180 degrees, which is 0; the full circle is 805306368, so 0 degrees is
// 402653184.
uint32_t RawLon(double degrees) {
  return static_cast<uint32_t>(std::llround((degrees + 180.0) * 3.0 * 268435456.0 / 360.0));
}

BglFile& BglFile::Section(uint32_t type, std::vector<Subsection> subsections) {
  sections_.push_back({type, false, std::move(subsections), {}});
  return *this;
}

BglFile& BglFile::BlockSection(uint32_t type, std::vector<std::vector<Blob>> groups) {
  sections_.push_back({type, true, {}, std::move(groups)});
  return *this;
}

BglFile& BglFile::Add(SectionDef section) {
  sections_.push_back(std::move(section));
  return *this;
}

std::vector<uint8_t> BglFile::Build() const {
  // Layout: header, section table, every subsection table, then the data.
  const uint32_t headerSize = 56;
  // A section table entry is five u32, 20 bytes. This pass must add up exactly the table sizes
  // written below, because the data offsets depend on the sum.
  uint32_t pos = headerSize + 20 * static_cast<uint32_t>(sections_.size());
  std::vector<uint32_t> tableOffsets;
  for (const SectionDef& s : sections_) {
    tableOffsets.push_back(pos);
    if (s.blocks) {
      size_t blocks = 0;
      for (const auto& g : s.groups) blocks += g.size();
      pos += static_cast<uint32_t>(16 * s.groups.size() + 8 * blocks);
    } else {
      pos += static_cast<uint32_t>(16 * s.subsections.size());
    }
  }

  Blob data;
  Blob tables;
  Blob sectionTable;
  const uint32_t dataStart = pos;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const SectionDef& s = sections_[i];
    uint32_t dataBytes = 0;
    if (s.blocks) {
      Blob groups, blocks;
      uint32_t blockIndex = 0;
      for (const auto& g : s.groups) {
        // The third field is the group's first block, counted through the whole section: groups of
        // 2 and 3 blocks start at 0 and 2.
        groups.U32(0).U32(static_cast<uint32_t>(g.size())).U32(blockIndex).U32(0);
        for (const Blob& b : g) {
          // The offset is taken before the block is appended, while the data size still marks its
          // start.
          blocks.U32(dataStart + static_cast<uint32_t>(data.size()))
              .U32(static_cast<uint32_t>(b.size()));
          data.Append(b);
          dataBytes += static_cast<uint32_t>(b.size());
          ++blockIndex;
        }
      }
      // The block entries follow all group entries of the section, so they can only be joined once
      // the groups are done.
      tables.Append(groups).Append(blocks);
      sectionTable.U32(s.type).U32(0).U32(static_cast<uint32_t>(s.groups.size()));
    } else {
      for (const Subsection& sub : s.subsections) {
        tables.U32(sub.id)
            .U32(sub.count)
            .U32(dataStart + static_cast<uint32_t>(data.size()))
            .U32(static_cast<uint32_t>(sub.data.size()));
        data.Append(sub.data);
        dataBytes += static_cast<uint32_t>(sub.data.size());
      }
      sectionTable.U32(s.type).U32(0).U32(static_cast<uint32_t>(s.subsections.size()));
    }
    sectionTable.U32(tableOffsets[i]).U32(dataBytes);
  }

  Blob file;
  // With the 32 zero bytes below, these fields fill the 56 bytes of headerSize.
  file.U16(0x0201)
      .U16(0x1992)
      .U32(headerSize)
      .Zeros(12)
      .U32(static_cast<uint32_t>(sections_.size()));
  file.Zeros(32);
  file.Append(sectionTable).Append(tables).Append(data);
  return file.bytes();
}

}  // namespace morvane::kit
