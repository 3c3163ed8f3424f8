#include "xref/name_list.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <variant>
#include <vector>

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/ident.h"

namespace morvane {

namespace {

// The five string lists and where an identifier entry names its string.
struct StringListField {
  std::string_view what;
  Field<uint16_t> countField;                                // in the record
  Field<uint32_t> listField;                                 // in the record
  std::variant<Field<uint8_t>, Field<uint16_t>> indexField;  // in the identifier entry
  unsigned indexShift;
  std::string_view CNameListEntry::*member;
};

constexpr size_t kStringListCount = std::tuple_size_v<CNameListSection::StringEnds>;
constexpr StringListField kStringLists[kStringListCount] = {
    {"region", NameListRecord::kRegionCount, NameListRecord::kRegionList,
     NameListIcaoEntry::kRegion, 0, &CNameListEntry::m_pszRegion},
    {"country", NameListRecord::kCountryCount, NameListRecord::kCountryList,
     NameListIcaoEntry::kCountry, 0, &CNameListEntry::m_pszCountry},
    {"state", NameListRecord::kStateCount, NameListRecord::kStateList, NameListIcaoEntry::kState, 4,
     &CNameListEntry::m_pszState},
    {"city", NameListRecord::kCityCount, NameListRecord::kCityList, NameListIcaoEntry::kCity, 0,
     &CNameListEntry::m_pszCity},
    {"name", NameListRecord::kNameCount, NameListRecord::kNameList, NameListIcaoEntry::kName, 0,
     &CNameListEntry::m_pszName},
};

// One string list of a record, checked once against the record. Where its
// strings end is kept in `ends`, room that the section uses again for each
// record.
class CStringList {
 public:
  CStringList(CConsole& console, ByteView record, const StringListField& field,
              std::vector<size_t>& ends)
      : console_(console), what_(field.what), count_(record.Get(field.countField)), ends_(ends) {
    uint32_t offset = record.Get(field.listField);
    std::optional<ByteView> table =
        record.Sub(offset, static_cast<size_t>(count_) * NameListStringTable::kOffsetLength);
    if (!table) {
      ReportCutShort(console_, fmt::format(FMT_COMPILE("name list {} table"), what_),
                     record.FileOffset(offset), "name list record");
      return;
    }
    table_ = *table;
    area_ = record.From(offset + table_.size());
    usable_ = true;
    FindEnds();
  }

  // String `index`; the empty text (reported) when the index or the string
  // lies outside the list.
  std::string_view String(uint32_t index, ByteView entry) const {
    if (!usable_) return {};
    if (index >= count_) {
      console_.Out(
          fmt::format(FMT_COMPILE("Error: name list entry at 0x{:x} names {} {} of a list of {}"),
                      entry.FileOffset(), what_, index, count_));
      return {};
    }
    uint32_t at = At(index);
    if (ends_[index] == kNoEnd) {
      ReportCutShort(console_, fmt::format(FMT_COMPILE("name list {} string"), what_),
                     area_.FileOffset(at), "name list record");
      return {};
    }
    ByteView text = *area_.Sub(at, ends_[index] - at);
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
  }

 private:
  static constexpr size_t kNoEnd = SIZE_MAX;

  uint32_t At(uint32_t index) const {
    return table_.U32(static_cast<size_t>(index) * NameListStringTable::kOffsetLength);
  }

  // Where each string ends (its zero byte), or kNoEnd when it runs to the
  // end of the record. The strings are taken in the order of their offsets,
  // so that the bytes of the area are searched once however many strings
  // start inside each other, or however often one is named.
  void FindEnds() {
    // The strings of a list mostly lie in the order of their numbers: then
    // that order is the one taken, with no sort.
    bool inOrder = true;
    for (uint32_t i = 1; i < count_ && inOrder; ++i) inOrder = At(i - 1) <= At(i);
    std::vector<uint32_t> order;
    if (!inOrder) {
      order.resize(count_);
      for (uint32_t i = 0; i < count_; ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return At(a) < At(b); });
    }
    ends_.assign(count_, kNoEnd);
    size_t zero = 0;  // the first zero byte at or after the last string's start
    bool searched = false;
    for (uint32_t k = 0; k < count_; ++k) {
      const uint32_t index = inOrder ? k : order[k];
      size_t at = At(index);
      if (at >= area_.size()) break;  // this one and every later one start outside
      if (!searched || zero < at) {
        std::string_view text = area_.CString(at);
        zero = area_.HasCString(at) ? at + text.size() : kNoEnd;
        searched = true;
      }
      ends_[index] = zero;
      if (zero == kNoEnd) break;  // no zero byte from here to the end
    }
  }

  CConsole& console_;
  std::string_view what_;
  uint32_t count_;
  bool usable_ = false;
  ByteView table_;
  ByteView area_;
  std::vector<size_t>& ends_;
};

// The string lists of a record, in the order of kStringLists.
template <size_t... I>
std::array<CStringList, sizeof...(I)> StringListsOf(CConsole& console, ByteView record,
                                                    CNameListSection::StringEnds& ends,
                                                    std::index_sequence<I...>) {
  return {CStringList(console, record, kStringLists[I], ends[I])...};
}

}  // namespace

HandlerPtr NewNameListSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CNameListSection>(run, entry);
}

void CNameListSection::BeginIndexPass() {
  m_run.nameList.ReserveFor(SectionBytes(), NameListIcaoEntry::kLength);
}

// One name-list record per subsection, bounded by the subsection.
void CNameListSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  if (!data.Has(0, NameListRecord::kLength)) {
    ReportCutShort(console, "name list record", data.FileOffset(), "subsection");
    return;
  }
  std::array<CStringList, kStringListCount> lists =
      StringListsOf(console, data, m_stringEnds, std::make_index_sequence<kStringListCount>());

  uint32_t count = data.Get(NameListRecord::kIdentCount);
  uint32_t tableOffset = data.Get(NameListRecord::kIdentTable);
  std::optional<ByteView> table =
      data.Sub(tableOffset, static_cast<size_t>(count) * NameListIcaoEntry::kLength);
  if (!table) {
    ReportCutShort(console, "name list identifier table", data.FileOffset(tableOffset),
                   "name list record");
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ByteView entry = table->From(static_cast<size_t>(i) * NameListIcaoEntry::kLength);
    CNameListEntry names;
    for (size_t l = 0; l < std::size(kStringLists); ++l) {
      const StringListField& field = kStringLists[l];
      uint32_t index = std::visit(
          [&](auto indexField) -> uint32_t { return entry.Get(indexField); }, field.indexField);
      names.*field.member = lists[l].String(index >> field.indexShift, entry);
    }
    names.m_strIdent = IdentToString(entry.Get(NameListIcaoEntry::kIdent));
    m_run.nameList.Add(std::move(names));
  }
}

}  // namespace morvane
