#include "kit/sample.h"

namespace morvane::kit {

void AddSampleObjects(BglFile&) {}

}  // namespace morvane::kit
