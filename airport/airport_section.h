// The airport section (section type 3): one Airport element per airport
// record, with its sub-records written by the writers below in stored order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/damage.h"
#include "container/bgl_section.h"

namespace morvane {

class CAirportSection : public CBglSection {
 public:
  CAirportSection(CRunContext& run, const SectionEntry& entry);
  ~CAirportSection() override;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;
  void TakeForSubsection(uint32_t id, uint32_t count, ByteView data) override;
  std::vector<ByteView> CutAtRecords(ByteView data, size_t partBytes) const override;
  bool PartWentThrough() const override { return m_walkEnd == WalkEnd::kComplete; }

  // Sub-record writers; each gets the sub-record, bounded by its size and
  // at least as long as the fixed part of its layout (the walk has checked
  // it).
  void WriteRunway(ByteView sub);
  void WriteStart(ByteView sub);
  void WriteCom(ByteView sub);
  void WriteTaxiwayPoints(ByteView sub);
  void WriteTaxiwayParkings(ByteView sub);
  void WriteTaxiwayPaths(ByteView sub);
  void WriteTaxiNames(ByteView sub);
  void WriteHelipad(ByteView sub);
  void WriteApron(ByteView sub);
  void WriteApronEdgeLights(ByteView sub);
  void WriteDeleteAirport(ByteView sub);
  void BeginAprons(ByteView sub);

  // State of the airport being written.
  std::string m_strAirportIdent;
  uint32_t m_nMaxLat = 0, m_nMinLat = 0, m_nMaxLon = 0, m_nMinLon = 0;
  bool m_bHasTaxiwayPoints = false;
  bool m_bApronsClosed = true;
  // Taxiway path records waiting for the next taxiway names record.
  std::vector<ByteView> m_pPendingPaths;
  std::optional<ByteView> m_pApronOutline;
  // An apron has taken m_pApronOutline's vertices: a later one would write
  // the same vertices again.
  bool m_bApronOutlineUsed = false;
  // The sub-records of the airport being written (the record after its
  // 52-byte header), for writers that look at the sub-record that follows.
  ByteView m_airportBody;
  // How the walk of the last subsection ended.
  WalkEnd m_walkEnd = WalkEnd::kComplete;
  // The records are gone through for their takes from the lists alone:
  // only the sub-records that decide a take are looked at, and nothing is
  // written.
  bool m_bTakesOnly = false;
  // The plan pass is going through the records for their takes.
  bool m_bPlanningTakes = false;

 private:
  friend struct CAirportSectionDispatch;

  // Returns false when the rest of the subsection is not to be processed.
  bool WriteAirport(ByteView record);
  void WriteSubrecords(ByteView body);
  void WriteAirportChildrenFromLists();

  // Dispatch actions that are more than a call of one writer.
  void OnTaxiwayPoints(ByteView sub);
  void OnTaxiwayPaths(ByteView sub);
  void OnTaxiNames(ByteView sub);
  void OnApproach(ByteView sub);
  void WritePendingPaths();
  // The ILS stations that a runway's ends name, taken from the list and,
  // unless the takes are made alone, written inside the runway.
  void WriteRunwayIlsStations(ByteView runway);
  // A sub-record that decides none of the takes, when they are made alone.
  void PassOver(ByteView) {}
};

// Keywords of start types and frequency types; codes without a keyword are
// written as decimal numbers. Shared by the start, frequency and deletion
// writers.
std::string StartTypeName(uint32_t code);
std::string ComTypeName(uint32_t code);

// The airport's Services element, from its airport-summary entry.
void WriteServices(CRunContext& run, const CAirportSummaryEntry& summary);
// One TaxiwaySign element per sign of a group, inside the airport being
// written.
void WriteTaxiwaySigns(CRunContext& run, const CObjectListEntry& group);

}  // namespace morvane
