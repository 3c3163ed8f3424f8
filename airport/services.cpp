// The Services element of an airport, from its airport-summary entry.
#include "airport/airport_section.h"
#include "decode/value_names.h"
#include "xref/airport_summary.h"

namespace morvane {

namespace {

// The availability line by two-bit code; code 0 (not offered) writes no
// Fuel element.
constexpr std::string_view kAvailabilityLines[] = {
    "",
    "      availability=\"UNKNOWN\"/>\n",
    "      availability=\"PRIOR_REQUEST\"/>\n",
    "      availability=\"YES\"/>\n",
};

}  // namespace

void WriteServices(CRunContext& run, const CAirportSummaryEntry& summary) {
  CXmlOutput& xmlOut = run.xmlOut;
  uint32_t fuel = summary.m_pRecord.U32(AirportSummaryRecord::kFuel);
  xmlOut.WriteString("  <Services>\n");
  for (int k = 0; k < kFuelKinds; ++k) {
    uint32_t availability = (fuel >> (2 * k)) & 0x3;
    if (availability == 0) continue;
    xmlOut.Format("    <Fuel type=\"%s\"\n", FuelTypeNames[k]);
    xmlOut.WriteString(kAvailabilityLines[availability]);
  }
  xmlOut.WriteString("  </Services>\n\n");
}

}  // namespace morvane
