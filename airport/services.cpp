// The Services element of an airport, from its airport-summary entry.
#include <fmt/compile.h>

#include "airport/airport_section.h"
#include "decode/value_names.h"
#include "xref/airport_summary.h"

namespace morvane {

namespace {

// The availability line by two-bit code; code 0 (not offered) writes no
// Fuel element.
constexpr Literal kAvailabilityLines[] = {
    "",
    "      availability=\"UNKNOWN\"/>\r\n",
    "      availability=\"PRIOR_REQUEST\"/>\r\n",
    "      availability=\"YES\"/>\r\n",
};

}  // namespace

void WriteServices(CRunContext& run, const CAirportSummaryEntry& summary) {
  CXmlOutput& xmlOut = run.xmlOut;
  uint32_t fuel = summary.m_pRecord.Get(AirportSummaryRecord::kFuel);
  xmlOut.Write("  <Services>\r\n");
  for (int k = 0; k < kFuelKinds; ++k) {
    uint32_t availability = (fuel >> (2 * k)) & 0x3;
    if (availability == 0) continue;
    xmlOut.Row(FMT_COMPILE("    <Fuel type=\"{}\"\r\n"), FuelTypeNames[k]);
    xmlOut.Write(kAvailabilityLines[availability]);
  }
  xmlOut.Write("  </Services>\r\n\r\n");
}

}  // namespace morvane
