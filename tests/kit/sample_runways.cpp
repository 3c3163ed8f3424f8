#include "kit/sample.h"

namespace morvane::kit {

Blob SampleRunways() { return Blob(); }

}  // namespace morvane::kit
