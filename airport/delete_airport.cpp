// Airport deletions.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::WriteDeleteAirport(ByteView) {}

}  // namespace morvane
