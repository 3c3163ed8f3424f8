#include "kit/sample.h"

namespace morvane::kit {

void AddSampleNdbsMarkersWaypoints(BglFile&) {}

}  // namespace morvane::kit
