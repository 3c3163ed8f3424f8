// The bundled sample: a small file that holds a record of every kind the
// tool writes. Each subsystem adds its own records in its own file.
#pragma once

#include <string_view>
#include <vector>

#include "kit/bgl_builder.h"

namespace morvane::kit {

// The sample's airport; the ILS, NDBs and waypoints that belong to it name it.
inline constexpr std::string_view kSampleAirport = "KMVN";
inline constexpr double kSampleAirportLat = 47.5;
inline constexpr double kSampleAirportLon = -122.25;

std::vector<uint8_t> BuildSample();

void AddSampleObjects(BglFile& file);   // sample_objects.cpp
void AddSampleAirports(BglFile& file);  // sample_airport.cpp: name list, summary, airport
Blob SampleRunways();                   // sample_runways.cpp: runway sub-records
Blob SampleTaxiways();                  // sample_taxiways.cpp: taxiway network and aprons
Blob SampleApproaches();                // sample_approaches.cpp: approach sub-records
void AddSampleNavaids(BglFile& file);   // sample_navaids.cpp: VOR, DME and ILS
void AddSampleNdbsMarkersWaypoints(BglFile& file);  // sample_waypoints.cpp
void AddSampleBoundaries(BglFile& file);  // sample_boundaries.cpp: boundaries, geopol, exclusions
void AddSampleModels(BglFile& file);      // sample_models.cpp

}  // namespace morvane::kit
