// Writes a large, valid input file for measuring throughput:
//   morvane_generate <output.bgl> [megabytes]
// The file repeats the records of the bundled sample (all but the embedded
// models, which would only add model files) until it reaches the size, so
// it is dominated by airports with their runways, taxiway networks and
// approaches, with navaid, waypoint, boundary, geopol and object sections.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "kit/sample.h"

using morvane::kit::BglFile;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvane_generate <output.bgl> [megabytes]\n");
    return 1;
  }
  double megabytes = argc >= 3 ? std::atof(argv[2]) : 40.0;
  BglFile piece;
  morvane::kit::AddSampleObjects(piece);
  morvane::kit::AddSampleAirports(piece);
  morvane::kit::AddSampleNavaids(piece);
  morvane::kit::AddSampleNdbsMarkersWaypoints(piece);
  morvane::kit::AddSampleBoundaries(piece);
  size_t pieceBytes = piece.Build().size();
  size_t target = static_cast<size_t>(megabytes * 1024 * 1024);
  size_t copies = pieceBytes > 0 ? (target + pieceBytes - 1) / pieceBytes : 1;
  if (copies == 0) copies = 1;

  // Every section once, with its subsections (or block groups) repeated.
  BglFile big;
  for (const BglFile::SectionDef& s : piece.sections()) {
    BglFile::SectionDef repeated{s.type, s.blocks, {}, {}};
    for (size_t i = 0; i < copies; ++i) {
      repeated.subsections.insert(repeated.subsections.end(), s.subsections.begin(),
                                  s.subsections.end());
      repeated.groups.insert(repeated.groups.end(), s.groups.begin(), s.groups.end());
    }
    big.Add(std::move(repeated));
  }
  std::vector<uint8_t> bytes = big.Build();
  morvane::kit::WriteFile(argv[1], bytes);
  std::printf("%s: %.1f MB (%zu copies of a %zu-byte piece)\n", argv[1],
              static_cast<double>(bytes.size()) / (1024.0 * 1024.0), copies, pieceBytes);
  return 0;
}
