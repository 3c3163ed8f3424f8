#include "kit/airport_kit.h"

namespace morvane::kit {

namespace {

// A string list: a table of offsets, then the zero-terminated strings.
Blob StringList(const std::vector<std::string>& strings) {
  Blob table, area;
  for (const std::string& s : strings) {
    table.U32(static_cast<uint32_t>(area.size()));
    area.Str(s);
  }
  return table.Append(area);
}

}  // namespace

Blob NameListRecord(const std::vector<NameListSpec>& airports) {
  std::vector<std::string> regions, countries, states, cities, names;
  Blob ids;
  for (const NameListSpec& a : airports) {
    uint32_t index = static_cast<uint32_t>(regions.size());
    regions.push_back(a.region);
    countries.push_back(a.country);
    states.push_back(a.state);
    cities.push_back(a.city);
    names.push_back(a.name);
    ids.U8(index).U8(index).U16(index << 4).U16(index).U16(index).U32(IdentField(a.ident)).Zeros(8);
  }
  const uint32_t header = 42;
  Blob lists[5] = {StringList(regions), StringList(countries), StringList(states),
                   StringList(cities), StringList(names)};
  Blob r;
  r.Zeros(6);
  for (int i = 0; i < 5; ++i) r.U16(static_cast<uint32_t>(airports.size()));
  r.U16(static_cast<uint32_t>(airports.size()));
  uint32_t pos = header;
  for (const Blob& l : lists) {
    r.U32(pos);
    pos += static_cast<uint32_t>(l.size());
  }
  r.U32(pos);
  for (const Blob& l : lists) r.Append(l);
  r.Append(ids);
  return r;
}

Blob AirportRecord(const AirportSpec& a) {
  Blob body;
  body.Zeros(6)
      .U32(a.rawLon)
      .U32(a.rawLat)
      .I32(a.altitudeMm)
      .U32(a.towerRawLon)
      .U32(a.tower ? a.towerRawLat : 0x10000000u)
      .I32(a.towerAltitudeMm)
      .F32(a.magvar)
      .U32(IdentField(a.ident))
      .Zeros(8)
      .Append(a.subrecords);
  return Record(0x03, body);
}

BglFile& AddAirports(BglFile& file, const std::vector<AirportSpec>& airports) {
  std::vector<NameListSpec> names;
  Blob records;
  for (const AirportSpec& a : airports) {
    names.push_back({a.ident});
    records.Append(AirportRecord(a));
  }
  file.Section(39, {{0, 1, NameListRecord(names)}});
  file.Section(3, {{0, static_cast<uint32_t>(airports.size()), records}});
  return file;
}

}  // namespace morvane::kit
