#include "kit/sample.h"

namespace morvane::kit {

void AddSampleNavaids(BglFile&) {}

}  // namespace morvane::kit
