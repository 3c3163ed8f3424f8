// Start positions, frequencies and helipads.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::WriteStart(ByteView) {}

void CAirportSection::WriteCom(ByteView) {}

void CAirportSection::WriteHelipad(ByteView) {}

}  // namespace morvane
