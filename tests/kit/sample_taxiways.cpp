#include "kit/sample.h"

namespace morvane::kit {

Blob SampleTaxiways() { return Blob(); }

}  // namespace morvane::kit
