// Where the lines that report damaged input go. The run's console is one;
// the record walks and their reports need nothing more of it, so that the
// base layer does not depend on the console or its formatting.
#pragma once

#include <string_view>

namespace morvane {

class CLineSink {
 public:
  // One line, without its line break.
  virtual void Out(std::string_view line) = 0;

 protected:
  ~CLineSink() = default;
};

}  // namespace morvane
