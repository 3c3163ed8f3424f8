/*
 * Turns plain field structs into record bytes: each builder chains fixed-width fields onto a body
 * and hands it to Record with the record's id. Text helpers pick the section writers' lines out of
 * captured console output, and a small harness bundles input bytes, document and console so that
 * handlers can be called directly.
 */
#include "kit/navaid_records.h"

#include <algorithm>

#include "kit/run_kit.h"

namespace morvane::kit {

namespace {

// Region code in bits 0 to 10, the owning airport in bits 11 to 31.
uint32_t RegionAndAirport(const std::string& region, const std::string& airport) {
  // The region code must stay below 2048, or its high bits would mix with the airport's.
  return PackRegion(region) | (PackIdent(airport) << 11);
}

uint32_t EndField(const RouteEndSpec& end) { return IdentField(end.ident, end.type); }

}  // namespace

Blob NdbRecord(const NdbSpec& n) {
  Blob body;
  body.U16(n.type)
      .U32(n.frequencyHz)
      .U32(n.rawLon)
      .U32(n.rawLat)
      .I32(n.altitudeMm)
      .F32(n.rangeM)
      .F32(n.magvar)
      .U32(IdentField(n.ident))
      .U32(RegionAndAirport(n.region, n.airport));
  if (!n.name.empty()) body.Append(NameRecord(0x19, n.name));
  body.Append(n.subrecords);
  return Record(0x17, body);
}

// The body is 20 bytes (1 + 1 + 4 + 4 + 4 + 4 + 2); the record's id and size field make up the
// other 6.
Blob MarkerRecord(const MarkerSpec& m) {
  Blob body;
  body.U8(m.headingSteps)
      .U8(m.type)
      .U32(m.rawLon)
      .U32(m.rawLat)
      .I32(m.altitudeMm)
      .U32(IdentField(m.ident))
      .U16(PackRegion(m.region));
  return Record(0x18, body);
}

Blob WaypointRecord(const WaypointSpec& w) {
  Blob body;
  // A routeCount of 0 or more is stored as given while the entries still follow w.routes, so the
  // two can be made to disagree.
  uint32_t count = w.routeCount < 0 ? static_cast<uint32_t>(w.routes.size())
                                    : static_cast<uint32_t>(w.routeCount);
  body.U8(w.type)
      .U8(count)
      .U32(w.rawLon)
      .U32(w.rawLat)
      .F32(w.magvar)
      .U32(IdentField(w.ident))
      .U32(RegionAndAirport(w.region, w.airport));
  for (const RouteSpec& r : w.routes) {
    // The name takes 8 bytes whatever its length: V12 gives 3 characters and 5 zeros, a longer
    // name is cut and gets no zeros.
    body.U8(r.type)
        .Str(r.name.substr(0, 8), false)
        .Zeros(8 - std::min<size_t>(r.name.size(), 8))
        .U32(EndField(r.next))
        .U32(PackRegion(r.next.region))
        .F32(r.next.altitudeM)
        .U32(EndField(r.previous))
        .U32(PackRegion(r.previous.region))
        .F32(r.previous.altitudeM);
  }
  return Record(0x22, body);
}

std::string SectionMessages(const std::string& out) {
  static const std::string_view kProgress[] = {"Program Morvane", "Analyzing file", "File contains",
                                               "Disassembling"};
  std::string kept;
  for (const std::string& line : Lines(out)) {
    bool progress = false;
    for (std::string_view p : kProgress) progress = progress || line.starts_with(p);
    if (!progress) kept += line + "\n";
  }
  return kept;
}

// A final newline adds no empty line, but blank lines inside the text are kept as empty strings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// run is built from a pointer into bytes, so bytes must be declared before it and must not be
// resized afterwards.
RecordRun::RecordRun(const Blob& blob)
    : bytes(blob.bytes()),
      console(CConsole::InMemory()),
      run(ByteView(bytes.data(), bytes.size()), xmlOut, console, "records.xml") {
  xmlOut.OpenInMemory();
}

std::string RecordRun::Document() const { return Unix(xmlOut.Document()); }

}  // namespace morvane::kit
