// The name list (section type 39): airport names and places by identifier.
#pragma once

#include <string>
#include <string_view>

#include "container/bgl_section.h"

namespace morvane {

// The record at the start of each name-list subsection: five string lists
// (region, country, state, city, airport name) and the identifier table
// that joins them per airport. List offsets are from the record's start.
struct NameListRecord {
  static constexpr size_t kRegionCount = 6;  // u16 each, kRegionCount to kNameCount
  static constexpr size_t kCountryCount = 8;
  static constexpr size_t kStateCount = 10;
  static constexpr size_t kCityCount = 12;
  static constexpr size_t kNameCount = 14;
  static constexpr size_t kIdentCount = 16;  // u16, entries of the identifier table
  static constexpr size_t kRegionList = 18;  // u32 each, kRegionList to kNameList
  static constexpr size_t kCountryList = 22;
  static constexpr size_t kStateList = 26;
  static constexpr size_t kCityList = 30;
  static constexpr size_t kNameList = 34;
  static constexpr size_t kIdentTable = 38;  // u32
  static constexpr size_t kLength = 42;
};

// A string list: n u32 offsets, then the string area they point into.
struct NameListStringTable {
  static constexpr size_t kOffsetLength = 4;
};

// One entry of the identifier table.
struct NameListIcaoEntry {
  static constexpr size_t kRegion = 0;   // u8, index into the region list
  static constexpr size_t kCountry = 1;  // u8
  static constexpr size_t kState = 2;    // u16, the index in bits 4-15
  static constexpr size_t kCity = 4;     // u16
  static constexpr size_t kName = 6;     // u16
  static constexpr size_t kIdent = 8;    // u32 identifier field
  static constexpr size_t kLength = 20;
};

class CNameListSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
};

}  // namespace morvane
