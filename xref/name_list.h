// The name list (section type 39): airport names and places by identifier.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/field.h"
#include "container/bgl_section.h"

namespace morvane {

// The record at the start of each name-list subsection: five string lists
// (region, country, state, city, airport name) and the identifier table
// that joins them per airport. List offsets are from the record's start.
struct NameListRecord : Layout<42> {
  static constexpr Field<uint16_t> kRegionCount{6};
  static constexpr Field<uint16_t> kCountryCount{8};
  static constexpr Field<uint16_t> kStateCount{10};
  static constexpr Field<uint16_t> kCityCount{12};
  static constexpr Field<uint16_t> kNameCount{14};
  static constexpr Field<uint16_t> kIdentCount{16};  // entries of the identifier table
  static constexpr Field<uint32_t> kRegionList{18};
  static constexpr Field<uint32_t> kCountryList{22};
  static constexpr Field<uint32_t> kStateList{26};
  static constexpr Field<uint32_t> kCityList{30};
  static constexpr Field<uint32_t> kNameList{34};
  static constexpr Field<uint32_t> kIdentTable{38};
};

// A string list: n u32 offsets, then the string area they point into.
struct NameListStringTable {
  static constexpr size_t kOffsetLength = 4;
};

// One entry of the identifier table.
struct NameListIcaoEntry : Layout<20> {
  static constexpr Field<uint8_t> kRegion{0};  // index into the region list
  static constexpr Field<uint8_t> kCountry{1};
  static constexpr Field<uint16_t> kState{2};  // the index in bits 4-15
  static constexpr Field<uint16_t> kCity{4};
  static constexpr Field<uint16_t> kName{6};
  static constexpr Field<uint32_t> kIdent{8};  // identifier field
};

class CNameListSection : public CBglSection {
 public:
  using CBglSection::CBglSection;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void BeginIndexPass() override;

  // Where the strings of each of a record's five lists end: room kept from
  // one record to the next.
  using StringEnds = std::array<std::vector<size_t>, 5>;

 private:
  StringEnds m_stringEnds;
};

}  // namespace morvane
