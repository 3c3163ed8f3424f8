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
  morvane::kit::InstallationSpec shape;
  shape.regions = argc > 2 ? std::atoi(argv[2]) : 30;
  shape.airportsPerRegion = argc > 3 ? std::atoi(argv[3]) : 200;
  shape.terrainPerRegion = argc > 4 ? std::atoi(argv[4]) : 3;
  shape.addonPairs = argc > 5 ? std::atoi(argv[5]) : 5;
  if (shape.regions < 1 || shape.airportsPerRegion < 1 || shape.terrainPerRegion < 0 ||
      shape.addonPairs < 0 || shape.regions * shape.airportsPerRegion > 36 * 36 * 36) {
    std::fprintf(stderr, "morvane_installation: sizes out of range\n");
    return 2;
  }
  std::vector<morvane::kit::GeneratedArea> areas = morvane::kit::PlanInstallation(shape);
  morvane::kit::WriteInstallation(argv[1], areas, morvane::kit::SceneryCfgText(areas));
  std::printf("%zu areas, %d airports in default files\n", areas.size(),
              shape.regions * shape.airportsPerRegion);
  return 0;
}
