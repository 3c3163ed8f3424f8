#include "airport/airport_section.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/coords.h"
#include "decode/ident.h"
#include "decode/units.h"
#include "driver/damage.h"
#include "driver/handlers.h"
#include "navaids/ndb_section.h"
#include "navaids/vor_section.h"
#include "objects/object_section.h"
#include "waypoints/waypoint_section.h"
#include "xref/airport_summary.h"
#include "xref/name_list.h"

namespace morvane {

namespace {

// The header of an airport record (id 0x03); its sub-records follow it.
struct AirportRecord {
  static constexpr uint16_t kId = 0x03;
  static constexpr size_t kLon = 12;            // u32 raw
  static constexpr size_t kLat = 16;            // u32 raw
  static constexpr size_t kAltitude = 20;       // i32 millimetres
  static constexpr size_t kTowerLon = 24;       // u32 raw
  static constexpr size_t kTowerLat = 28;       // u32 raw; kNoTower when there is none
  static constexpr size_t kTowerAltitude = 32;  // i32 millimetres
  static constexpr size_t kMagvar = 36;         // float degrees
  static constexpr size_t kIdent = 40;          // u32 identifier field
  static constexpr size_t kLength = 52;

  static constexpr uint32_t kNoTower = 0x10000000;  // the raw value of latitude 0
};

// A record of the newer format that this tool does not decode.
constexpr uint16_t kFsxRecordId = 0x3C;

}  // namespace

// What the airport writer does with each sub-record id; ids not listed
// (0x19 among them) are passed over by their size. A friend of the class,
// so that it may name the private actions.
struct CAirportSectionDispatch {
  struct Action {
    uint16_t id;
    void (CAirportSection::*write)(ByteView sub);
  };
  static constexpr Action kActions[] = {
      {0x04, &CAirportSection::WriteRunway},
      {0x11, &CAirportSection::WriteStart},
      {0x12, &CAirportSection::WriteCom},
      {0x1A, &CAirportSection::OnTaxiwayPoints},
      {0x1B, &CAirportSection::WriteTaxiwayParkings},
      {0x1C, &CAirportSection::OnTaxiwayPaths},
      {0x1D, &CAirportSection::OnTaxiNames},
      {0x24, &CAirportSection::WriteApproach},
      {0x26, &CAirportSection::WriteHelipad},
      {0x30, &CAirportSection::WriteApron},
      {0x31, &CAirportSection::WriteApronEdgeLights},
      {0x33, &CAirportSection::WriteDeleteAirport},
      {0x37, &CAirportSection::BeginAprons},
  };
};

HandlerPtr NewAirportSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CAirportSection>(run, entry);
}

namespace {

// The entries of one list by the airport identifier that joins them, each
// identifier's entries in list order. Rebuilt when the list's size shows
// that entries came or went other than through Take. The identifiers are
// found in one open-addressed table of small slots, each leading to the
// identifier's entries; a node-based map read a bucket and a node, far
// apart, and divided by its bucket count on every look-up.
// KeyOf(entry) gives the text an entry is found by.
template <class T, class KeyOf>
class CListIndex {
 public:
  using Iterator = typename CEntryList<T>::iterator;

  // The entries of `ident` still in `list`, or nullptr.
  std::vector<Iterator>* Find(CEntryList<T>& list, const std::string& ident) {
    if (!built_ || list.size() != size_) {
      size_t capacity = 16;
      shift_ = 60;
      while (capacity < 2 * list.size()) {
        capacity *= 2;
        --shift_;
      }
      slots_.assign(capacity, Slot{});
      mask_ = capacity - 1;
      idents_.clear();
      // Each identifier's entries last first, so that the first is taken
      // from the back.
      for (auto it = list.end(); it != list.begin();) {
        --it;
        const std::string& key = KeyOf{}(**it);
        uint64_t hash = HashOf(key);
        Slot& slot = SlotOf(key, hash);
        if (slot.ident == kFree) {
          slot.hash = hash;
          slot.ident = static_cast<uint32_t>(idents_.size());
          idents_.push_back(Ident{key, {}});
        }
        idents_[slot.ident].entries.push_back(it);
      }
      size_ = list.size();
      built_ = true;
    }
    Slot& slot = SlotOf(ident, HashOf(ident));
    return slot.ident == kFree ? nullptr : &idents_[slot.ident].entries;
  }
  // Takes the first entry of `entries` (from Find) out of `list`.
  std::unique_ptr<T> TakeFirst(CEntryList<T>& list, std::vector<Iterator>& entries) {
    std::unique_ptr<T> entry = std::move(*entries.back());
    list.erase(entries.back());
    entries.pop_back();
    --size_;
    return entry;
  }

 private:
  static constexpr uint32_t kFree = UINT32_MAX;
  struct Slot {
    uint64_t hash = 0;
    uint32_t ident = kFree;  // index into idents_
  };
  struct Ident {
    std::string key;
    std::vector<Iterator> entries;
  };

  static uint64_t HashOf(const std::string& key) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    return h * 0x9E3779B97F4A7C15ULL;
  }
  // The slot of `key`, or the free one where it would go.
  Slot& SlotOf(const std::string& key, uint64_t hash) {
    // The high bits, which the multiplication mixed best.
    for (size_t k = (hash >> shift_) & mask_;; k = (k + 1) & mask_) {
      Slot& slot = slots_[k];
      if (slot.ident == kFree || (slot.hash == hash && idents_[slot.ident].key == key)) {
        return slot;
      }
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(1);
  std::vector<Ident> idents_;
  size_t mask_ = 0;
  int shift_ = 63;
  size_t size_ = 0;
  bool built_ = false;
};

// The key of a list entry that is one of its texts.
template <auto Member>
struct MemberKey {
  template <class T>
  const std::string& operator()(const T& entry) const {
    return entry.*Member;
  }
};

// An ILS is found by its own identifier and its airport's together.
std::string IlsKey(std::string_view ident, std::string_view airport) {
  std::string key;
  key.reserve(ident.size() + 1 + airport.size());
  key.append(ident).push_back('\0');  // identifiers hold no zero byte
  key.append(airport);
  return key;
}
struct IlsKeyOf {
  std::string operator()(const CIlsListEntry& e) const {
    return IlsKey(e.m_strIdent, e.m_strAirport);
  }
};

}  // namespace

// The taxiway-sign groups by latitude, with their place in the list, so
// that an airport finds the groups inside its extent without a walk over
// every group. The groups lie side by side in one array, and a group taken
// is only marked, so that the walk over a band of latitude reads memory in
// order. Rebuilt when the list changed other than through Take.
class CSignIndex {
 public:
  using Iterator = CEntryList<CObjectListEntry>::iterator;

  // Takes the groups that lie inside the extent out of `list`, in list
  // order, and hands each to `write`.
  template <class Write>
  void Take(CEntryList<CObjectListEntry>& list, uint32_t minLat, uint32_t maxLat, uint32_t minLon,
            uint32_t maxLon, Write write) {
    if (!built_ || list.size() != size_) {
      byLat_.clear();
      size_t order = 0;
      for (auto it = list.begin(); it != list.end(); ++it) {
        byLat_.push_back(Group{(**it).m_dwLat, (**it).m_dwLon, order++, it, false});
      }
      std::stable_sort(byLat_.begin(), byLat_.end(),
                       [](const Group& a, const Group& b) { return a.lat < b.lat; });
      size_ = list.size();
      built_ = true;
    }
    inside_.clear();
    auto first = std::lower_bound(byLat_.begin(), byLat_.end(), minLat,
                                  [](const Group& g, uint32_t lat) { return g.lat < lat; });
    for (auto it = first; it != byLat_.end() && it->lat <= maxLat; ++it) {
      if (!it->taken && it->lon >= minLon && it->lon <= maxLon) inside_.push_back(&*it);
    }
    std::sort(inside_.begin(), inside_.end(),
              [](const Group* a, const Group* b) { return a->order < b->order; });
    for (Group* group : inside_) {
      write(**group->entry);
      list.erase(group->entry);
      group->taken = true;
      --size_;
    }
  }

 private:
  struct Group {
    uint32_t lat;
    uint32_t lon;
    size_t order;
    Iterator entry;
    bool taken;
  };
  std::vector<Group> byLat_;
  std::vector<Group*> inside_;
  size_t size_ = 0;
  bool built_ = false;
};

struct CAirportSection::CListIndexes {
  CSignIndex signs;
  CListIndex<CNameListEntry, MemberKey<&CNameListEntry::m_strIdent>> names;
  CListIndex<CIlsListEntry, IlsKeyOf> ils;
  CListIndex<CAirportSummaryEntry, MemberKey<&CAirportSummaryEntry::m_strIdent>> summaries;
  CListIndex<CNdbListEntry, MemberKey<&CNdbListEntry::m_strAirport>> ndbs;
  CListIndex<CWaypointListEntry, MemberKey<&CWaypointListEntry::m_strAirport>> waypoints;
};

CAirportSection::CListIndexes& CAirportSection::ListIndexes() {
  if (!m_pListIndexes) m_pListIndexes = std::make_unique<CListIndexes>();
  return *m_pListIndexes;
}

std::unique_ptr<CIlsListEntry> CAirportSection::TakeIls(const std::string& ident) {
  CEntryList<CIlsListEntry>& list = m_run.ilsList;
  if (list.empty()) return nullptr;
  CListIndex<CIlsListEntry, IlsKeyOf>& index = ListIndexes().ils;
  auto* found = index.Find(list, IlsKey(ident, m_strAirportIdent));
  if (!found || found->empty()) return nullptr;
  return index.TakeFirst(list, *found);
}

CAirportSection::CAirportSection(CRunContext& run, const SectionEntry& entry)
    : CBglSection(run, entry) {}

CAirportSection::~CAirportSection() = default;

void CAirportSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  m_pPendingPaths.clear();
  size_t pos = 0;
  while (pos < data.size()) {
    if (!data.Has(pos, RecordHeader::kLength)) {
      ReportCutShort(console, "airport record", data.FileOffset(pos), "subsection");
      return;
    }
    uint16_t id = data.U16(pos + RecordHeader::kId);
    if (id == kFsxRecordId) {
      console.Out(
          "Error: this file contains FS X specific code that cannot be analyzed by this program");
      return;
    }
    if (id != AirportRecord::kId) {
      console.Out("Error: unexpected ID for airport record");
      return;
    }
    uint32_t size = data.U32(pos + RecordHeader::kSize);
    if (size < AirportRecord::kLength) {
      ReportBadSize(console, "airport record", data.FileOffset(pos), size);
      return;
    }
    std::optional<ByteView> record = data.Sub(pos, size);
    if (!record) {
      ReportCutShort(console, "airport record", data.FileOffset(pos), "subsection");
      return;
    }
    if (!WriteAirport(*record)) return;
    pos += size;
  }
}

bool CAirportSection::WriteAirport(ByteView record) {
  m_strAirportIdent = IdentToString(record.U32(AirportRecord::kIdent));

  auto& names = ListIndexes().names;
  auto* named = names.Find(m_run.nameList, m_strAirportIdent);
  if (!named || named->empty()) {
    console.Out("Error: airport record without namelist cannot be disassembled");
    return false;
  }
  m_pNameEntry = names.TakeFirst(m_run.nameList, *named);
  const CNameListEntry& entry = *m_pNameEntry;

  xmlOut.Format("<Airport ident=\"%s\"\n", m_strAirportIdent);
  xmlOut.Format("  region=\"%s\"\n  country=\"%s\"\n", Text{entry.m_pszRegion},
                Text{entry.m_pszCountry});
  xmlOut.Format("  state=\"%s\"\n  city=\"%s\"\n", Text{entry.m_pszState}, Text{entry.m_pszCity});
  xmlOut.Format("  name=\"%s\"\n", Text{entry.m_pszName});
  xmlOut.Format("  lat=\"%s\"\n", LatToString(record.U32(AirportRecord::kLat)));
  xmlOut.Format("  lon=\"%s\"\n", LonToString(record.U32(AirportRecord::kLon)));
  xmlOut.Format("  alt=\"%.2fM\"\n",
                static_cast<double>(record.I32(AirportRecord::kAltitude)) * kMetresPerMillimetre);
  xmlOut.Format("  magvar=\"%.2f\">\n\n", record.F32(AirportRecord::kMagvar));

  if (record.U32(AirportRecord::kTowerLat) != AirportRecord::kNoTower) {
    xmlOut.WriteString("  <Tower\n");
    xmlOut.Format("    lat=\"%s\"\n", LatToString(record.U32(AirportRecord::kTowerLat)));
    xmlOut.Format("    lon=\"%s\"\n", LonToString(record.U32(AirportRecord::kTowerLon)));
    xmlOut.Format(
        "    alt=\"%.2fM\"/>\n\n",
        static_cast<double>(record.I32(AirportRecord::kTowerAltitude)) * kMetresPerMillimetre);
  }

  m_bApronsClosed = true;
  m_bHasTaxiwayPoints = false;
  m_bStopSubrecords = false;
  m_pApronOutline.reset();
  m_pPendingPaths.clear();
  m_airportBody = record.From(AirportRecord::kLength);
  WriteSubrecords(m_airportBody);

  // An Aprons element still open after the last sub-record is closed here,
  // before the waiting taxiway paths.
  if (!m_bApronsClosed) {
    xmlOut.WriteString("  </Aprons>\n\n");
    m_bApronsClosed = true;
  }
  WritePendingPaths();
  WriteAirportChildrenFromLists();
  xmlOut.WriteString("</Airport>\n\n");
  return true;
}

void CAirportSection::WriteSubrecords(ByteView body) {
  WalkRecords(
      console, body, "airport sub-record", "airport", RecordHeader::kLength,
      [&](uint16_t id, ByteView sub) {
        for (const CAirportSectionDispatch::Action& action : CAirportSectionDispatch::kActions) {
          if (action.id == id) {
            (this->*action.write)(sub);
            break;
          }
        }
        return !m_bStopSubrecords;
      });
}

// Taxiway signs, services, NDBs and waypoints that the earlier sections
// collected for this airport; each entry taken leaves its list.
void CAirportSection::WriteAirportChildrenFromLists() {
  CListIndexes& index = ListIndexes();
  if (m_bHasTaxiwayPoints) {
    index.signs.Take(m_run.objectList, m_nMinLat, m_nMaxLat, m_nMinLon, m_nMaxLon,
                     [&](CObjectListEntry& e) { e.WriteTaxiwaySigns(m_run); });
  }

  auto& summaries = m_run.airportSummaryList;
  if (auto* found = index.summaries.Find(summaries, m_strAirportIdent); found && !found->empty()) {
    index.summaries.TakeFirst(summaries, *found)->WriteServices(m_run);
  }

  auto& ndbs = m_run.airportNdbList;
  if (auto* found = index.ndbs.Find(ndbs, m_strAirportIdent)) {
    while (!found->empty()) index.ndbs.TakeFirst(ndbs, *found)->WriteAirportNdb(m_run);
  }

  auto& waypoints = m_run.airportWaypointList;
  if (auto* found = index.waypoints.Find(waypoints, m_strAirportIdent)) {
    while (!found->empty()) {
      index.waypoints.TakeFirst(waypoints, *found)->WriteAirportWaypoint(m_run);
    }
  }
}

bool CAirportSection::HasLayout(ByteView sub, size_t length, std::string_view what) {
  if (sub.size() >= length) return true;
  ReportBadSize(console, what, sub.FileOffset(), static_cast<uint32_t>(sub.size()));
  m_bStopSubrecords = true;
  return false;
}

void CAirportSection::OnTaxiwayPoints(ByteView sub) {
  m_bHasTaxiwayPoints = true;
  WriteTaxiwayPoints(sub);
}

// OnTaxiwayPaths stands in airport/taxiway.cpp, beside the path layout.

void CAirportSection::OnTaxiNames(ByteView sub) {
  WriteTaxiNames(sub);
  WritePendingPaths();
}

void CAirportSection::WritePendingPaths() {
  for (ByteView paths : m_pPendingPaths) WriteTaxiwayPaths(paths);
  m_pPendingPaths.clear();
}

}  // namespace morvane
