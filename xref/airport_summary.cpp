/*
 * Fills the run's airport summary list: the index pass first reserves room by section size, then
 * each subsection's records are filtered and added.
 */
#include "xref/airport_summary.h"

#include "bytes/damage.h"
#include "container/handlers.h"
#include "decode/ident.h"

namespace morvane {

HandlerPtr NewAirportSummarySection(CRunContext& run, const SectionEntry& entry) {
  return std::make_unique<CAirportSummarySection>(run, entry);
}

void CAirportSummarySection::BeginIndexPass() {
  m_run.airportSummaryList.ReserveFor(SectionBytes(), AirportSummaryRecord::kLength);
}

// Collects the records that carry fuel information; the airport writer
// takes them by identifier.
void CAirportSummarySection::ProcessSubsection(uint32_t, uint32_t, ByteView data) {
  WalkRecords(console, data, "airport summary record", "subsection", AirportSummaryRecord::kLength,
              [&](uint16_t, ByteView record) {
                // One set bit, as in 0x4, is enough to keep a record; only an all-zero field drops
                // it.
                if (record.Get(AirportSummaryRecord::kFuel) == 0) return true;
                // Identifiers are not compared here, so a repeated one reaches Add again.
                m_run.airportSummaryList.Add(CAirportSummaryEntry{
                    IdentToString(record.Get(AirportSummaryRecord::kIdent)), record});
                return true;
              });
}

}  // namespace morvane
