// Writes a large, valid input file for measuring throughput:
//   morvane_generate <output.bgl> [megabytes] [airports]
// The file repeats the records of the bundled sample (all but the embedded
// models, which would only add model files) until it reaches the size, so
// it is dominated by airports with their runways, taxiway networks and
// approaches, with navaid, waypoint, boundary, geopol and object sections.
//
// Each copy is its own place, as in a real file: its airports get their own
// identifiers, and every position of the copy is moved to a cell of its
// own on a grid. The lists that join records to an airport then hold one
// airport's entries among thousands, and the taxiway signs of a copy fall
// inside its own airport only.
//
// With `airports`, the copies leave out the scenery objects and the
// boundaries, so that most of the file is airports, and the airport records
// of the copies are joined into subsections of about kJoinedBytes each, as
// a default airport file holds its airports in a few large subsections.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/bgl_builder.h"
#include "kit/run_kit.h"
#include "kit/sample.h"

namespace {

using morvane::kit::BglFile;
using morvane::kit::Blob;
using morvane::kit::IdentField;
using morvane::kit::PackIdent;
using morvane::kit::RawLat;
using morvane::kit::RawLon;

// Positions of a copy lie within this many degrees of the sample airport;
// the grid's cells are wider, so that copies do not overlap.
constexpr double kPlaceRadius = 0.3;
constexpr double kCell = 0.7;
constexpr int kColumns = 100;
constexpr size_t kJoinedBytes = 2 << 20;

// The sample's airport identifiers and their stand-ins in copy `copy`: a
// letter and three base-36 digits, unique for 36^3 copies.
const char* const kSampleIdents[] = {"KMVN", "KMV2"};

std::string CopyIdent(int which, size_t copy) {
  const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s(1, static_cast<char>('A' + which));
  s += digits[(copy / 1296) % 36];
  s += digits[(copy / 36) % 36];
  s += digits[copy % 36];
  return s;
}

struct Relocation {
  uint32_t latLow, latHigh, lonLow, lonHigh;  // raw windows of the sample's place
  int32_t latShift, lonShift;                 // raw distance to the copy's place
  uint32_t identFrom[2], identTo[2];          // packed identifiers
};

Relocation RelocationOf(size_t copy) {
  double north = -kCell * static_cast<double>(copy / kColumns);
  double east = kCell * static_cast<double>(copy % kColumns);
  Relocation r{};
  r.latLow = RawLat(morvane::kit::kSampleAirportLat + kPlaceRadius);
  r.latHigh = RawLat(morvane::kit::kSampleAirportLat - kPlaceRadius);
  r.lonLow = RawLon(morvane::kit::kSampleAirportLon - kPlaceRadius);
  r.lonHigh = RawLon(morvane::kit::kSampleAirportLon + kPlaceRadius);
  r.latShift = static_cast<int32_t>(RawLat(morvane::kit::kSampleAirportLat + north) -
                                    RawLat(morvane::kit::kSampleAirportLat));
  r.lonShift = static_cast<int32_t>(RawLon(morvane::kit::kSampleAirportLon + east) -
                                    RawLon(morvane::kit::kSampleAirportLon));
  for (int k = 0; k < 2; ++k) {
    r.identFrom[k] = PackIdent(kSampleIdents[k]);
    r.identTo[k] = PackIdent(CopyIdent(k, copy));
  }
  return r;
}

// Rewrites the 32-bit words of the sample that are positions of its place
// or its airports' identifiers: identifier fields (identifier in bits 5 to
// 31), the owner fields of navaids and waypoints (bits 11 to 31), raw
// latitudes and longitudes. The sample's other values lie far from these.
Blob Relocate(const Blob& in, const Relocation& r) {
  Blob out = in;
  std::vector<uint8_t>& b = out.bytes();
  for (size_t at = 0; at + 4 <= b.size();) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    uint32_t w = v;
    for (int k = 0; k < 2; ++k) {
      if (v == IdentField(kSampleIdents[k])) w = r.identTo[k] << 5;
      if ((v >> 11) == r.identFrom[k]) w = (r.identTo[k] << 11) | (v & 0x7FF);
    }
    if (w == v && v >= r.latLow && v <= r.latHigh) w = v + static_cast<uint32_t>(r.latShift);
    if (w == v && v >= r.lonLow && v <= r.lonHigh) w = v + static_cast<uint32_t>(r.lonShift);
    if (w != v) {
      std::memcpy(&b[at], &w, 4);
      at += 4;
    } else {
      ++at;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvane_generate <output.bgl> [megabytes] [airports]\n");
    return 1;
  }
  double megabytes = argc >= 3 ? std::atof(argv[2]) : 40.0;
  const bool joinAirports = argc >= 4 && std::strcmp(argv[3], "airports") == 0;
  BglFile piece;
  if (!joinAirports) morvane::kit::AddSampleObjects(piece);
  morvane::kit::AddSampleAirports(piece);
  morvane::kit::AddSampleNavaids(piece);
  morvane::kit::AddSampleNdbsMarkersWaypoints(piece);
  if (!joinAirports) morvane::kit::AddSampleBoundaries(piece);
  size_t pieceBytes = piece.Build().size();
  size_t target = static_cast<size_t>(megabytes * 1024 * 1024);
  size_t copies = pieceBytes > 0 ? (target + pieceBytes - 1) / pieceBytes : 1;
  if (copies == 0) copies = 1;

  // Every section once, with its subsections (or block groups) repeated,
  // each copy relocated to its own place.
  BglFile big;
  for (const BglFile::SectionDef& s : piece.sections()) {
    BglFile::SectionDef repeated{s.type, s.blocks, {}, {}};
    const bool join = joinAirports && s.type == 3;
    morvane::kit::Subsection joined;
    for (size_t i = 0; i < copies; ++i) {
      Relocation r = RelocationOf(i);
      for (const morvane::kit::Subsection& sub : s.subsections) {
        if (!join) {
          repeated.subsections.push_back({sub.id, sub.count, Relocate(sub.data, r)});
          continue;
        }
        joined.id = sub.id;
        joined.count += sub.count;
        joined.data.Append(Relocate(sub.data, r));
        if (joined.data.size() >= kJoinedBytes) {
          repeated.subsections.push_back(std::move(joined));
          joined = {};
        }
      }
      for (const std::vector<Blob>& group : s.groups) {
        std::vector<Blob> moved;
        for (const Blob& block : group) moved.push_back(Relocate(block, r));
        repeated.groups.push_back(std::move(moved));
      }
    }
    if (joined.data.size() != 0) repeated.subsections.push_back(std::move(joined));
    big.Add(std::move(repeated));
  }
  std::vector<uint8_t> bytes = big.Build();
  morvane::kit::WriteFile(argv[1], bytes);
  std::printf("%s: %.1f MB (%zu copies of a %zu-byte piece)\n", argv[1],
              static_cast<double>(bytes.size()) / (1024.0 * 1024.0), copies, pieceBytes);
  return 0;
}
