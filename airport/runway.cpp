// Runways with their markings, lights, pads, VASIs, approach lights and ILS.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::WriteRunway(ByteView) {}

}  // namespace morvane
