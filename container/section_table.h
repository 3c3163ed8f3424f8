// Creating the section handlers from the section table, and running them in
// the fixed order with the index pass.
#pragma once

#include "container/handlers.h"

namespace morvane {

// One slot per known section type; a later section of the same type
// displaces the earlier handler.
struct CSectionHandlers {
  HandlerPtr airport, navaid, ndb, marker, boundary, waypoint, geopol, object, nameList, model,
      airportSummary, exclusion;
};

// Walks the section table (which the driver has checked lies in the file)
// and creates the handlers, printing "File contains ..." for each entry of a
// reported type.
CSectionHandlers CreateSectionHandlers(CRunContext& run);

void RunSectionHandlers(CRunContext& run, CSectionHandlers& handlers);

}  // namespace morvane
