// The airport section (section type 3): one Airport element per airport
// record, with its sub-records written by the writers below in stored order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/bgl_section.h"

namespace morvane {

class CIlsListEntry;
class CNameListEntry;

class CAirportSection : public CBglSection {
 public:
  CAirportSection(CRunContext& run, const SectionEntry& entry);
  ~CAirportSection() override;
  void ProcessSubsection(uint32_t id, uint32_t count, ByteView data) override;

  // Sub-record writers; each gets the sub-record, bounded by its size.
  void WriteRunway(ByteView sub);
  void WriteStart(ByteView sub);
  void WriteCom(ByteView sub);
  void WriteTaxiwayPoints(ByteView sub);
  void WriteTaxiwayParkings(ByteView sub);
  void WriteTaxiwayPaths(ByteView sub);
  void WriteTaxiNames(ByteView sub);
  void WriteApproach(ByteView sub);
  void WriteHelipad(ByteView sub);
  void WriteApron(ByteView sub);
  void WriteApronEdgeLights(ByteView sub);
  void WriteDeleteAirport(ByteView sub);
  void BeginAprons(ByteView sub);

  // State of the airport being written.
  std::string m_strAirportIdent;
  std::unique_ptr<CNameListEntry> m_pNameEntry;
  uint32_t m_nMaxLat = 0, m_nMinLat = 0, m_nMaxLon = 0, m_nMinLon = 0;
  bool m_bHasTaxiwayPoints = false;
  bool m_bApronsClosed = true;
  // Taxiway path records waiting for the next taxiway names record.
  std::vector<ByteView> m_pPendingPaths;
  std::optional<ByteView> m_pApronOutline;
  // The sub-records of the airport being written (the record after its
  // 52-byte header), for writers that look at the sub-record that follows.
  ByteView m_airportBody;
  // Set by a writer whose sub-record is too short for its fixed layout: the
  // walk over the airport's sub-records ends after that writer returns.
  bool m_bStopSubrecords = false;

  // True when `sub` holds the `length` bytes of its fixed layout; otherwise
  // reports it (naming `what`), ends the sub-record walk and returns false.
  bool HasLayout(ByteView sub, size_t length, std::string_view what);

  // Takes the first ILS of the list that has this identifier and belongs to
  // the airport being written out of the list; nullptr when there is none.
  std::unique_ptr<CIlsListEntry> TakeIls(const std::string& ident);
  // Writes the Ils element of one runway end (`end` not 0: the primary end)
  // from the ILS that the identifier field names.
  void WriteRunwayIls(uint32_t field, int end);

 private:
  friend struct CAirportSectionDispatch;
  struct CListIndexes;
  // The name, ILS, summary, NDB and waypoint lists by identifier, so that
  // an airport finds its entries without a walk over every list, and an
  // identifier that a list lacks costs no walk at all.
  std::unique_ptr<CListIndexes> m_pListIndexes;
  CListIndexes& ListIndexes();

  // Returns false when the rest of the subsection is not to be processed.
  bool WriteAirport(ByteView record);
  void WriteSubrecords(ByteView body);
  void WriteAirportChildrenFromLists();

  // Dispatch actions that are more than a call of one writer.
  void OnTaxiwayPoints(ByteView sub);
  void OnTaxiwayPaths(ByteView sub);
  void OnTaxiNames(ByteView sub);
  void WritePendingPaths();
};

// Keywords of start types and frequency types; codes without a keyword are
// written as decimal numbers. Shared by the start, frequency and deletion
// writers.
std::string StartTypeName(uint32_t code);
std::string ComTypeName(uint32_t code);

}  // namespace morvane
