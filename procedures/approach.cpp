// Approaches with their transitions and legs.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::WriteApproach(ByteView) {}

}  // namespace morvane
