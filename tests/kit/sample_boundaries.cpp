#include "kit/sample.h"

namespace morvane::kit {

void AddSampleBoundaries(BglFile&) {}

}  // namespace morvane::kit
