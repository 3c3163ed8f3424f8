// The Services element of an airport, from its airport-summary entry.
#include "xref/airport_summary.h"

namespace morvane {

void CAirportSummaryEntry::WriteServices(CRunContext&) {}

}  // namespace morvane
