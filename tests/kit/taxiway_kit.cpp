/*
 * Encodes taxiway and apron parts as records, and helps tests run the tool on them and pick its
 * output apart. The list builders go through TaxiwayList, which puts a count before the entries.
 * RunAirport wraps sub-records in a one-airport file and returns the tool's run, from which
 * AirportChildren and ErrorLines cut the text to compare.
 */
#include "kit/taxiway_kit.h"

#include <algorithm>

#include "kit/airport_kit.h"

namespace morvane::kit {

namespace {

Blob Vertices(const std::vector<ApronVertexSpec>& vertices) {
  Blob b;
  for (const ApronVertexSpec& v : vertices) b.U32(v.rawLon).U32(v.rawLat);
  return b;
}

}  // namespace

Blob TaxiwayList(uint16_t id, uint32_t count, const Blob& entries) {
  // The count is written as passed, so the caller must keep it equal to the number of entries.
  return Record(id, Blob().U16(count).Append(entries));
}

Blob TaxiwayPoint(uint8_t type, uint8_t orientation, uint32_t rawLat, uint32_t rawLon) {
  return Blob().U8(type).U8(orientation).U16(0xCDAB).U32(rawLon).U32(rawLat);
}

Blob TaxiwayParking(uint32_t bits, float radius, float heading, uint32_t rawLat, uint32_t rawLon,
                    const std::vector<std::string>& airlineCodes) {
  Blob b;
  // The number of airline codes goes in from bit 24 up, so bits must leave that part clear; two
  // codes add 0x02000000.
  b.U32(bits | static_cast<uint32_t>(airlineCodes.size()) << 24)
      .F32(radius)
      .F32(heading)
      .U32(rawLon)
      .U32(rawLat);
  // Pads a code to 4 bytes, so MVA gets one zero. A code may have at most 4 characters: the
  // subtraction is unsigned and would wrap to a huge count.
  for (const std::string& code : airlineCodes) b.Str(code, false).Zeros(4 - code.size());
  return b;
}

Blob TaxiwayPaths(const std::vector<TaxiwayPathSpec>& paths) {
  Blob entries;
  for (const TaxiwayPathSpec& p : paths) {
    entries.U16(p.start)
        .U16(p.end)
        .U8(p.type)
        .U8(p.numberOrName)
        .U8(p.flags)
        .U8(p.surface)
        .F32(p.width)
        .U32(p.weightLimit)
        .U32(0xDEADBEEF);
  }
  return TaxiwayList(0x1C, static_cast<uint32_t>(paths.size()), entries);
}

Blob TaxiNames(const std::vector<std::string>& names) {
  Blob entries;
  // Names fill 8 bytes under the same rule: at most 8 characters, and A is followed by 7 zeros.
  for (const std::string& n : names) entries.Str(n, false).Zeros(8 - n.size());
  return TaxiwayList(0x1D, static_cast<uint32_t>(names.size()), entries);
}

Blob ApronOutline(const std::vector<ApronVertexSpec>& vertices) {
  return Record(
      0x37, Blob().U8(0xEE).U16(static_cast<uint32_t>(vertices.size())).Append(Vertices(vertices)));
}

Blob Apron(uint8_t surface, uint8_t flags) {
  return Record(0x30, Blob().U8(surface).U8(flags).Zeros(2));
}

Blob ApronEdgeLights(const std::vector<ApronVertexSpec>& vertices,
                     const std::vector<std::pair<uint16_t, uint16_t>>& edges) {
  Blob b;
  b.U16(0)
      .U16(static_cast<uint32_t>(vertices.size()))
      .U16(static_cast<uint32_t>(edges.size()))
      .Zeros(12)
      .Append(Vertices(vertices));
  // An edge refers to its ends by index into the vertices written above; a closed outline of four
  // needs a last edge from 3 back to 0.
  for (const auto& [start, end] : edges) b.U32(0x3F800000).U16(start).U16(end);
  return Record(0x31, b);
}

KitRun RunAirport(const Blob& subrecords) {
  AirportSpec airport;
  airport.subrecords = subrecords;
  BglFile file;
  AddAirports(file, {airport});
  return Decompile(file.Build());
}

// Returns the text between the airport's opening tag and its closing tag. The tag's end is
// searched for after the magvar attribute, so output without that attribute counts as a miss.
std::string AirportChildren(const KitRun& run) {
  std::string body = run.Body();
  size_t magvar = body.find("  magvar=");
  size_t begin = magvar == std::string::npos ? magvar : body.find("\">\n\n", magvar);
  size_t end = begin == std::string::npos ? begin : body.find("</Airport>\n\n", begin);
  // One check is enough, because a failed search passes npos on through the later steps. The
  // message includes the body to show what came out instead.
  if (end == std::string::npos) return "no airport in:\n" + body;
  // Skips the quote, the bracket and the two newlines that were matched.
  begin += 4;
  return body.substr(begin, end - begin);
}

std::string ErrorLines(const KitRun& run) {
  std::string errors;
  size_t pos = 0;
  while (pos < run.out.size()) {
    size_t end = run.out.find('\n', pos);
    // Keeps the newline with its line; a last line without one runs to the end of the output, so
    // the loop still ends.
    end = end == std::string::npos ? run.out.size() : end + 1;
    if (run.out.compare(pos, 6, "Error:") == 0) errors += run.out.substr(pos, end - pos);
    pos = end;
  }
  return errors;
}

// Gives the first match. A piece that is not found yields the file size, and an empty piece yields
// 0.
uint32_t OffsetOf(const std::vector<uint8_t>& file, const Blob& piece) {
  auto at = std::search(file.begin(), file.end(), piece.bytes().begin(), piece.bytes().end());
  return static_cast<uint32_t>(at - file.begin());
}

}  // namespace morvane::kit
