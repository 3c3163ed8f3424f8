#include "kit/sample.h"

namespace morvane::kit {

void AddSampleModels(BglFile&) {}

}  // namespace morvane::kit
