#include "driver/run_context.h"

#include "airport/airport_section.h"
#include "navaids/ndb_section.h"
#include "navaids/vor_section.h"
#include "objects/object_section.h"
#include "waypoints/waypoint_section.h"
#include "xref/airport_summary.h"
#include "xref/name_list.h"

namespace morvane {

CRunContext::CRunContext(ByteView file, CXmlOutput& out, CConsole& con, std::string outputFileName)
    : fileData(file), xmlOut(out), console(con), outputName(std::move(outputFileName)) {}

CRunContext::~CRunContext() = default;

}  // namespace morvane
