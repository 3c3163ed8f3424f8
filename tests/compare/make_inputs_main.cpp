// Writes a set of inputs on which two builds of the tool can be compared:
//   morvane_inputs <folder> [count]
// The bundled sample, the sample cut short at evenly spread lengths, and
// copies of it with a few bytes changed at places drawn from a fixed
// sequence, so that the set reaches the damage paths of every section and
// is the same on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/run_kit.h"
#include "kit/sample.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvane_inputs <folder> [count]\n");
    return 1;
  }
  const std::string dir = argv[1];
  const int count = argc >= 3 ? std::atoi(argv[2]) : 40;
  const std::vector<uint8_t> sample = morvane::kit::BuildSample();
  morvane::kit::WriteFile(dir + "/sample.bgl", sample);

  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  };
  for (int k = 0; k < count; ++k) {
    std::vector<uint8_t> cut(sample.begin(), sample.begin() + sample.size() * k / count);
    morvane::kit::WriteFile(dir + "/cut" + std::to_string(k) + ".bgl", cut);

    std::vector<uint8_t> changed = sample;
    // Leave the header alone in most copies so that the sections are read.
    const size_t from = k % 8 == 0 ? 0 : 56;
    for (int n = 0; n < 4; ++n) {
      changed[from + next() % (changed.size() - from)] = static_cast<uint8_t>(next());
    }
    morvane::kit::WriteFile(dir + "/changed" + std::to_string(k) + ".bgl", changed);
  }
  return 0;
}
