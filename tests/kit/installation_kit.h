// A generated simulator installation: a scenery.cfg over regional default
// areas (each with an airport file and terrain-like files of other kinds)
// and add-on areas in pairs that share a layer above them. Add-on pair j
// redefines two default airports: the first add-on of the pair alone
// redefines airport 2j (a redefinition in a higher layer, with a
// DeleteAirport child that deletes all starts and one runway), both
// add-ons redefine airport 2j + 1 (a tie in the same layer). The last area
// is an inactive add-on that redefines airport 0.
#pragma once

#include <string>
#include <vector>

namespace morvane::kit {

struct InstallationSpec {
  int regions = 2;            // default areas, layers 1 .. regions
  int airportsPerRegion = 3;  // airports of each default airport file
  int terrainPerRegion = 1;   // files of another kind in each default area
  int addonPairs = 1;         // pair j in layer regions + 1 + j
};

struct GeneratedArea {
  std::string number;  // "001", ...
  std::string title;
  std::string local;  // as scenery.cfg writes it, with '\'
  long long layer = 0;
  bool active = true;
  // The files of its scenery folder: name and bytes.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

// The airport identifier of default airport n: "K" and three base-36 digits.
std::string DefaultIdent(int n);

std::vector<GeneratedArea> PlanInstallation(const InstallationSpec& shape);

// The scenery.cfg text of the areas (ASCII, CR LF).
std::string SceneryCfgText(const std::vector<GeneratedArea>& areas);

// Writes each area's files below `root` (at its Local path, '\' read as
// the system's separator) and `cfg` as `root`/scenery.cfg.
void WriteInstallation(const std::string& root, const std::vector<GeneratedArea>& areas,
                       const std::string& cfg);

}  // namespace morvane::kit
