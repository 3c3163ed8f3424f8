// Aprons and apron edge lights.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::BeginAprons(ByteView) {}

void CAirportSection::WriteApron(ByteView) {}

void CAirportSection::WriteApronEdgeLights(ByteView) {}

}  // namespace morvane
