// Writes the seed corpus of the fuzzing harness into a directory: the
// bundled sample, each of its pieces in a file of its own, and small files
// from the test kit's builders. Seeds are generated at build time rather
// than kept in the repository, so they follow the sample as it grows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/airport_kit.h"
#include "kit/bgl_builder.h"
#include "kit/sample.h"

namespace {

using namespace morvane::kit;

// The section types in the order of the harness's choosing byte.
constexpr uint32_t kSectionTypes[] = {3, 19, 23, 24, 32, 34, 35, 37, 39, 43, 44, 46};

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};

template <class Add>
std::vector<uint8_t> OnePiece(Add add) {
  BglFile file;
  add(file);
  return file.Build();
}

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds = {
      {"sample.bgl", BuildSample()},
      {"sample-objects.bgl", OnePiece(AddSampleObjects)},
      {"sample-airports.bgl", OnePiece(AddSampleAirports)},
      {"sample-navaids.bgl", OnePiece(AddSampleNavaids)},
      {"sample-ndbs-markers-waypoints.bgl", OnePiece(AddSampleNdbsMarkersWaypoints)},
      {"sample-boundaries.bgl", OnePiece(AddSampleBoundaries)},
      {"sample-models.bgl", OnePiece(AddSampleModels)},
      {"empty.bgl", BglFile().Build()},
  };

  // One airport per kind of sub-record block of the sample, so that the
  // fuzzer starts from small airports as well as the full one.
  const Blob pieces[] = {SampleRunways(), SampleTaxiways(), SampleApproaches()};
  const char* names[] = {"airport-runways.bgl", "airport-taxiways.bgl", "airport-approaches.bgl"};
  for (size_t i = 0; i < std::size(pieces); ++i) {
    AirportSpec airport;
    airport.tower = true;
    airport.subrecords = pieces[i];
    BglFile file;
    AddAirports(file, {airport});
    seeds.push_back({names[i], file.Build()});
  }

  AirportSpec bare;
  BglFile twoAirports;
  AirportSpec second;
  second.ident = "KSEA";
  second.altitudeMm = -1500;
  AddAirports(twoAirports, {bare, second});
  seeds.push_back({"airports-two.bgl", twoAirports.Build()});

  // Every section type with one empty subsection or block.
  BglFile allTypes;
  for (uint32_t type : {3u, 19u, 23u, 24u, 34u, 37u, 39u, 43u, 44u, 46u}) {
    allTypes.Section(type, {{1, 1, Blob().Zeros(8)}});
  }
  allTypes.BlockSection(32, {{Blob().Zeros(8)}});
  allTypes.BlockSection(35, {{Blob().Zeros(8)}});
  seeds.push_back({"all-section-types.bgl", allTypes.Build()});
  // The sample's subsections and blocks one by one, in the form the harness
  // wraps in a container of its own: a byte that chooses the section type
  // and the record count, then the data.
  BglFile sample;
  AddSampleObjects(sample);
  AddSampleAirports(sample);
  AddSampleNavaids(sample);
  AddSampleNdbsMarkersWaypoints(sample);
  AddSampleBoundaries(sample);
  AddSampleModels(sample);
  auto wrapped = [&](uint32_t type, uint32_t count, const Blob& data) {
    const uint32_t* t = std::find(std::begin(kSectionTypes), std::end(kSectionTypes), type);
    if (t == std::end(kSectionTypes)) return;
    uint32_t selector = static_cast<uint32_t>(t - std::begin(kSectionTypes));
    uint32_t maxCount = (255 - selector) / std::size(kSectionTypes);
    selector += static_cast<uint32_t>(std::size(kSectionTypes)) * std::min(count, maxCount);
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(selector)};
    bytes.insert(bytes.end(), data.bytes().begin(), data.bytes().end());
    seeds.push_back(
        {"wrapped-" + std::to_string(type) + "-" + std::to_string(seeds.size()) + ".bin",
         std::move(bytes)});
  };
  for (const BglFile::SectionDef& section : sample.sections()) {
    for (const Subsection& sub : section.subsections) wrapped(section.type, sub.count, sub.data);
    for (const std::vector<Blob>& group : section.groups) {
      for (const Blob& block : group) wrapped(section.type, 0, block);
    }
  }
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds <directory>\n");
    return 1;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const Seed& seed : Seeds()) {
    std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.bytes.data()),
              static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make_seeds: cannot write %s\n", (dir / seed.name).string().c_str());
      return 1;
    }
  }
  return 0;
}
