// Writes a generated simulator installation for measuring scenery.cfg runs:
//   morvane_installation <root> [default areas (30)] [airports per area (200)]
//                        [terrain files per area (3)] [add-on pairs (5)]
// The default areas each hold an airport file and terrain-like files of
// another kind; the add-on pairs (two areas that share a layer above the
// defaults) redefine default airports, one alone and one in a tie; the last
// area is inactive. The scenery.cfg lists them all.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/installation_kit.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: morvane_installation <root> [default areas] [airports per area] "
                 "[terrain files per area] [add-on pairs]\n");
    return 2;
  }
  morvane::kit::InstallationSpec spec;
  spec.regions = argc > 2 ? std::atoi(argv[2]) : 30;
  spec.airportsPerRegion = argc > 3 ? std::atoi(argv[3]) : 200;
  spec.terrainPerRegion = argc > 4 ? std::atoi(argv[4]) : 3;
  spec.addonPairs = argc > 5 ? std::atoi(argv[5]) : 5;
  if (spec.regions < 1 || spec.airportsPerRegion < 1 || spec.terrainPerRegion < 0 ||
      spec.addonPairs < 0 || spec.regions * spec.airportsPerRegion > 36 * 36 * 36) {
    std::fprintf(stderr, "morvane_installation: sizes out of range\n");
    return 2;
  }
  std::vector<morvane::kit::GeneratedArea> areas = morvane::kit::PlanInstallation(spec);
  morvane::kit::WriteInstallation(argv[1], areas, morvane::kit::SceneryCfgText(areas));
  std::printf("%zu areas, %d airports in default files\n", areas.size(),
              spec.regions * spec.airportsPerRegion);
  return 0;
}
