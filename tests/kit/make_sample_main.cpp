// Writes the bundled sample file: make_sample <path>
#include <cstdio>

#include "kit/run_kit.h"
#include "kit/sample.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvane_sample <output.bgl>\n");
    return 1;
  }
  morvane::kit::WriteFile(argv[1], morvane::kit::BuildSample());
  return 0;
}
