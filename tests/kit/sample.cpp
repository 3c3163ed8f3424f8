/*
 * Fills one BglFile subsystem by subsystem, objects first because AddSampleObjects relies on its
 * section leading the file, then serialises it.
 */
#include "kit/sample.h"

namespace morvane::kit {

std::vector<uint8_t> BuildSample() {
  BglFile file;
  AddSampleObjects(file);
  AddSampleAirports(file);
  AddSampleNavaids(file);
  AddSampleNdbsMarkersWaypoints(file);
  AddSampleBoundaries(file);
  AddSampleModels(file);
  return file.Build();
}

}  // namespace morvane::kit
