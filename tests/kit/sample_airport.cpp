#include "kit/sample.h"

namespace morvane::kit {

void AddSampleAirports(BglFile&) {}

}  // namespace morvane::kit
