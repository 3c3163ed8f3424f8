// The taxiway network: points, parkings, names and paths.
#include "airport/airport_section.h"

namespace morvane {

void CAirportSection::WriteTaxiwayPoints(ByteView) {}

void CAirportSection::WriteTaxiwayParkings(ByteView) {}

void CAirportSection::WriteTaxiwayPaths(ByteView) {}

void CAirportSection::WriteTaxiNames(ByteView) {}

}  // namespace morvane
