// Builders of input files for tests: byte blobs, records with their size
// fields filled in, and whole files with header, section table and the two
// kinds of subsection table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::kit {

class Blob {
 public:
  Blob() = default;

  Blob& U8(uint32_t v);
  Blob& U16(uint32_t v);
  Blob& U32(uint32_t v);
  Blob& I16(int32_t v) { return U16(static_cast<uint16_t>(v)); }
  Blob& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Blob& F32(float v);
  Blob& Zeros(size_t n);
  // The characters of `s`, followed by a zero byte when `zero` is set.
  Blob& Str(std::string_view s, bool zero = true);
  Blob& Append(const Blob& other);
  Blob& Append(const std::vector<Blob>& others);

  // Overwrites bytes already written.
  Blob& Put8(size_t at, uint32_t v);
  Blob& Put16(size_t at, uint32_t v);
  Blob& Put32(size_t at, uint32_t v);

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A record that opens with a u16 id and a u32 size counting the whole
// record: 6 + body.size().
Blob Record(uint16_t id, const Blob& body);
// A name sub-record: id, size, the text and a zero byte.
Blob NameRecord(uint16_t id, std::string_view name);

// The base-38 number of an identifier (up to five characters of
// " _0-9A-Z"), as IdentToStringRaw takes it.
uint32_t PackIdent(std::string_view ident);
// An identifier field: the number in bits 5 to 31, `low` in bits 0 to 4.
uint32_t IdentField(std::string_view ident, uint32_t low = 0);
// A region code (two characters) as bits 0 to 10.
uint32_t PackRegion(std::string_view region);

// Raw positions for degrees (the inverse of the tool's conversion, rounded
// to the nearest raw value).
uint32_t RawLat(double degrees);
uint32_t RawLon(double degrees);

struct Subsection {
  uint32_t id = 0;
  uint32_t count = 0;
  Blob data;
};

class BglFile {
 public:
  // A section with the ordinary subsection table.
  BglFile& Section(uint32_t type, std::vector<Subsection> subsections);
  // A section with the two-level table (types 32 and 35): groups of blocks.
  BglFile& BlockSection(uint32_t type, std::vector<std::vector<Blob>> groups);

  // Header, section table, subsection tables and data, in that order.
  std::vector<uint8_t> Build() const;

  struct SectionDef {
    uint32_t type;
    bool blocks;
    std::vector<Subsection> subsections;
    std::vector<std::vector<Blob>> groups;
  };
  // The sections added so far, for tools that combine or repeat them.
  const std::vector<SectionDef>& sections() const { return sections_; }
  BglFile& Add(SectionDef section);

 private:
  std::vector<SectionDef> sections_;
};

}  // namespace morvane::kit
