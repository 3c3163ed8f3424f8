// Taxiway signs, written inside the airport whose taxiway points hold them.
#include "objects/object_section.h"

namespace morvane {

void CObjectListEntry::WriteTaxiwaySigns(CRunContext&) {}

}  // namespace morvane
