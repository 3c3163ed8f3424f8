#include "kit/sample.h"

namespace morvane::kit {

Blob SampleApproaches() { return Blob(); }

}  // namespace morvane::kit
