#include "airport/airport_section.h"

#include <fmt/compile.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "airport/airport_records.h"
#include "bytes/damage.h"
#include "container/handlers.h"
#include "container/list_takes.h"
#include "container/write_filter.h"
#include "decode/coords.h"
#include "decode/fixed.h"
#include "decode/ident.h"
#include "decode/text.h"
#include "decode/units.h"
#include "navaids/ndb_section.h"
#include "procedures/procedure_records.h"
#include "procedures/procedures.h"
#include "waypoints/waypoint_section.h"

namespace morvane {

namespace {

// The header of an airport record (id 0x03); its sub-records follow it.
struct AirportRecord : Layout<52> {
  static constexpr uint16_t kId = 0x03;
  static constexpr Field<uint32_t> kLon{12};           // raw
  static constexpr Field<uint32_t> kLat{16};           // raw
  static constexpr Field<int32_t> kAltitude{20};       // millimetres
  static constexpr Field<uint32_t> kTowerLon{24};      // raw
  static constexpr Field<uint32_t> kTowerLat{28};      // raw; kNoTower when there is none
  static constexpr Field<int32_t> kTowerAltitude{32};  // millimetres
  static constexpr Field<float> kMagvar{36};           // degrees
  static constexpr Field<uint32_t> kIdent{40};         // identifier field

  static constexpr uint32_t kNoTower = 0x10000000;  // the raw value of latitude 0
};

// A record of the newer format that this tool does not decode.
constexpr uint16_t kFsxRecordId = 0x3C;

}  // namespace

// The airport's sub-records by id, with the least size of each layout;
// ids not listed (0x19 among them) are passed over by their size. A friend
// of the class, so that it may name the private actions.
struct CAirportSectionDispatch {
  using Kind = SubrecordKind<void (CAirportSection::*)(ByteView sub)>;
  static constexpr uint16_t kRunwayId = 0x04;
  static constexpr uint16_t kTaxiwayPointsId = 0x1A;
  static constexpr uint16_t kTaxiNamesId = 0x1D;
  static constexpr Kind kKinds[] = {
      {kRunwayId, RunwayRecord::kLength, "runway", &CAirportSection::WriteRunway},
      {0x11, StartRecord::kLength, "start record", &CAirportSection::WriteStart},
      {0x12, ComRecord::kLength, "frequency record", &CAirportSection::WriteCom},
      {kTaxiwayPointsId, TaxiwayListRecord::kEntries, "taxiway point record",
       &CAirportSection::OnTaxiwayPoints},
      {0x1B, TaxiwayListRecord::kEntries, "taxiway parking record",
       &CAirportSection::WriteTaxiwayParkings},
      {0x1C, TaxiwayListRecord::kEntries, "taxiway path record", &CAirportSection::OnTaxiwayPaths},
      {kTaxiNamesId, TaxiwayListRecord::kEntries, "taxiway name record",
       &CAirportSection::OnTaxiNames},
      {0x24, ApproachRecord::kLength, "approach", &CAirportSection::OnApproach},
      {0x26, HelipadRecord::kLength, "helipad record", &CAirportSection::WriteHelipad},
      {0x30, ApronRecord::kLength, "apron record", &CAirportSection::WriteApron},
      {0x31, ApronEdgeLightsRecord::kVertices, "apron edge lights record",
       &CAirportSection::WriteApronEdgeLights},
      {0x33, DeleteAirportRecord::kLength, "airport deletion record",
       &CAirportSection::WriteDeleteAirport},
      {ApronOutlineRecord::kId, ApronOutlineRecord::kVertices, "apron outline record",
       &CAirportSection::BeginAprons},
  };

  // The same rows for the takes alone: the runways (their ILS stations)
  // and the taxiway points (the extent of the sign groups) keep their
  // actions, and every other sub-record is passed over, so that the walk
  // goes as far as writing the airport would.
  struct Rows {
    Kind rows[std::size(kKinds)];
  };
  static constexpr Rows kTakingKinds = [] {
    Rows taking{};
    for (size_t k = 0; k < std::size(kKinds); ++k) {
      taking.rows[k] = kKinds[k];
      if (kKinds[k].id != kRunwayId && kKinds[k].id != kTaxiwayPointsId) {
        taking.rows[k].write = &CAirportSection::PassOver;
      }
    }
    return taking;
  }();
};

HandlerPtr NewAirportSection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CAirportSection>(run, entry);
}

CAirportSection::CAirportSection(CRunContext& run, const SectionEntry& entry)
    : CBglSection(run, entry) {}

CAirportSection::~CAirportSection() = default;

void CAirportSection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  m_pPendingPaths.clear();
  auto check = [&](uint16_t id, ByteView) {
    if (id == kFsxRecordId) {
      console.Out(
          "Error: this file contains FS X specific code that cannot be analyzed by this program");
      return HeaderCheck{false};
    }
    if (id != AirportRecord::kId) {
      console.Out("Error: unexpected ID for airport record");
      return HeaderCheck{false};
    }
    return HeaderCheck{true, AirportRecord::kLength};
  };
  m_walkEnd = WalkCheckedRecords(console, data, "airport record", "subsection", check,
                                 [&](uint16_t, ByteView record) { return WriteAirport(record); });
}

void CAirportSection::TakeForSubsection(uint32_t id, uint32_t count, ByteView data) {
  m_bPlanningTakes = true;
  ProcessSubsection(id, count, data);
  m_bPlanningTakes = false;
  m_bTakesOnly = false;
}

// The cuts fall behind whole airport records only, as far as the walk
// above would take them: a record of another kind or of a bad size, and
// what follows it, stay in the last part.
std::vector<ByteView> CAirportSection::CutAtRecords(ByteView data, size_t partBytes) const {
  std::vector<ByteView> parts;
  size_t start = 0;
  size_t pos = 0;
  while (pos < data.size() && data.Has(pos, RecordHeader::kIdAndSize)) {
    if (data.Get(RecordHeader::kId, pos) != AirportRecord::kId) break;
    const uint32_t size = RecordHeader::Size(data, pos);
    if (size < AirportRecord::kLength || size < RecordHeader::kLength || size > data.size() - pos) {
      break;
    }
    pos += size;
    if (pos - start >= partBytes && pos < data.size()) {
      parts.push_back(*data.Sub(start, pos - start));
      start = pos;
    }
  }
  if (parts.empty()) return parts;
  parts.push_back(data.From(start));
  return parts;
}

bool CAirportSection::WriteAirport(ByteView record) {
  m_strAirportIdent = IdentToString(record.Get(AirportRecord::kIdent));
  // An airport that the run does not write is walked all the same, its
  // rows and lines dropped, so that it takes from the lists what it takes
  // in a full run and leaves the others what it leaves them there.
  CWriteFilter* filter = m_run.filter;
  const bool written = !filter || filter->WritesAirport(m_strAirportIdent);
  CMutedScope muted(xmlOut, console, !written);
  m_bTakesOnly = m_bPlanningTakes || !written;

  const CNameListEntry* found = TakeNames(m_run, m_strAirportIdent);
  if (!found) {
    console.Out("Error: airport record without namelist cannot be disassembled");
    return false;
  }
  const CNameListEntry& names = *found;
  if (filter && written) filter->NoteWritten(m_strAirportIdent);

  xmlOut.Row(FMT_COMPILE("<Airport ident=\"{}\"\r\n"), m_strAirportIdent);
  xmlOut.Row(FMT_COMPILE("  region=\"{}\"\r\n  country=\"{}\"\r\n"), Text{names.m_pszRegion},
             Text{names.m_pszCountry});
  xmlOut.Row(FMT_COMPILE("  state=\"{}\"\r\n  city=\"{}\"\r\n"), Text{names.m_pszState},
             Text{names.m_pszCity});
  xmlOut.Row(FMT_COMPILE("  name=\"{}\"\r\n"), Text{names.m_pszName});
  xmlOut.Row(FMT_COMPILE("  lat=\"{}\"\r\n"), LatAt(record.Get(AirportRecord::kLat)));
  xmlOut.Row(FMT_COMPILE("  lon=\"{}\"\r\n"), LonAt(record.Get(AirportRecord::kLon)));
  xmlOut.Row(
      FMT_COMPILE("  alt=\"{}M\"\r\n"),
      Fixed<2>(static_cast<double>(record.Get(AirportRecord::kAltitude)) * kMetresPerMillimetre));
  xmlOut.Row(FMT_COMPILE("  magvar=\"{}\">\r\n\r\n"), Fixed<2>(record.Get(AirportRecord::kMagvar)));

  if (record.Get(AirportRecord::kTowerLat) != AirportRecord::kNoTower) {
    xmlOut.Write("  <Tower\r\n");
    xmlOut.Row(FMT_COMPILE("    lat=\"{}\"\r\n"), LatAt(record.Get(AirportRecord::kTowerLat)));
    xmlOut.Row(FMT_COMPILE("    lon=\"{}\"\r\n"), LonAt(record.Get(AirportRecord::kTowerLon)));
    xmlOut.Row(FMT_COMPILE("    alt=\"{}M\"/>\r\n\r\n"),
               Fixed<2>(static_cast<double>(record.Get(AirportRecord::kTowerAltitude)) *
                        kMetresPerMillimetre));
  }

  m_bApronsClosed = true;
  m_bHasTaxiwayPoints = false;
  m_pApronOutline.reset();
  m_bApronOutlineUsed = false;
  m_pPendingPaths.clear();
  m_airportBody = record.From(AirportRecord::kLength);
  WriteSubrecords(m_airportBody);

  // An Aprons element still open after the last sub-record is closed here,
  // before the waiting taxiway paths.
  if (!m_bApronsClosed) {
    xmlOut.Write("  </Aprons>\r\n\r\n");
    m_bApronsClosed = true;
  }
  WritePendingPaths();
  WriteAirportChildrenFromLists();
  xmlOut.Write("</Airport>\r\n\r\n");
  return true;
}

void CAirportSection::WriteSubrecords(ByteView body) {
  using D = CAirportSectionDispatch;
  auto walk = WalkSubrecords(console, body, "airport sub-record", "airport",
                             m_bTakesOnly ? D::kTakingKinds.rows : D::kKinds, *this,
                             [](uint16_t) { return true; });
  if (!walk.tooShort) return;
  if (walk.tooShort->id == D::kTaxiwayPointsId) {
    // A points record too short for its frame leaves the airport without
    // an extent, so that no taxiway sign group is taken.
    m_bHasTaxiwayPoints = false;
  } else if (walk.tooShort->id == D::kTaxiNamesId) {
    // The paths that waited for it are written where it stands.
    WritePendingPaths();
  }
}

// Taxiway signs, services, NDBs and waypoints that the earlier sections
// collected for this airport; each entry taken leaves its list.
void CAirportSection::WriteAirportChildrenFromLists() {
  const bool write = !m_bTakesOnly;
  if (m_bHasTaxiwayPoints) {
    TakeSignGroups(m_run, m_nMinLat, m_nMaxLat, m_nMinLon, m_nMaxLon,
                   [&](const CObjectListEntry& e) {
                     if (write) WriteTaxiwaySigns(m_run, e);
                   });
  }
  const CAirportSummaryEntry* summary = TakeSummary(m_run, m_strAirportIdent);
  if (summary && write) WriteServices(m_run, *summary);
  TakeNdbs(m_run, m_strAirportIdent, [&](const CNdbListEntry& e) {
    if (write) WriteAirportNdb(m_run, e);
  });
  TakeWaypoints(m_run, m_strAirportIdent, [&](const CWaypointListEntry& e) {
    if (write) WriteAirportWaypoint(m_run, e);
  });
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

void CAirportSection::OnApproach(ByteView sub) { WriteApproach(xmlOut, console, sub); }

void CAirportSection::WritePendingPaths() {
  for (ByteView paths : m_pPendingPaths) WriteTaxiwayPaths(paths);
  m_pPendingPaths.clear();
}

}  // namespace morvane
