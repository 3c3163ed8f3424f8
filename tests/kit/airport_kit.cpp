/*
 * Lays out airport data byte by byte on top of Blob and Record. Name-list records leave their
 * first six bytes zero and are used as subsection data directly, while the other records get their
 * id and size from Record. AddAirports joins both kinds into the two sections of an airport file,
 * and LargeNameListFile builds a small file with a very long identifier table.
 */
#include "kit/airport_kit.h"

#include <fmt/format.h>

namespace morvane::kit {

namespace {

// A string list: a table of offsets, then the zero-terminated strings.
Blob StringList(const std::vector<std::string>& strings) {
  Blob table, area;
  for (const std::string& s : strings) {
    // Offsets count from the end of the table, not from its start: "AB" and "C" get 0 and 3, as
    // the zero byte of "AB" counts too.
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
    // A 20-byte entry that uses the airport's own index for each list. The first two indexes are
    // single bytes, so airport 256 would point at entry 0 there; the third sits above four low
    // bits and wraps at 4096.
    ids.U8(index).U8(index).U16(index << 4).U16(index).U16(index).U32(IdentField(a.ident)).Zeros(8);
  }
  // Six zero bytes, six u16 counts and six u32 offsets: 6 + 12 + 24 = 42. It must follow any
  // change to the fields below, since the offsets start from it.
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
  // The sixth offset is that of the identifier table, which follows the five lists.
  r.U32(pos);
  for (const Blob& l : lists) r.Append(l);
  r.Append(ids);
  return r;
}

Blob AirportRecord(const AirportSpec& a) {
  Blob body;
  // These fields take 46 bytes, which with the 6 of Record make the 52-byte header. The tower
  // latitude written without a tower equals RawLat(0): 90 * 536870912 / 180 = 0x10000000.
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
  // The name list is one record whatever the number of airports, so its count is 1; the airport
  // subsection counts its records.
  file.Section(39, {{0, 1, NameListRecord(names)}});
  file.Section(3, {{0, static_cast<uint32_t>(airports.size()), records}});
  return file;
}

Blob StartRecord(uint8_t runwayNumber, uint8_t typeAndDesignator, uint32_t rawLat, uint32_t rawLon,
                 int32_t altitudeMm, float heading) {
  // The record holds longitude before latitude, the reverse of the parameters.
  return Record(0x11, Blob()
                          .U8(runwayNumber)
                          .U8(typeAndDesignator)
                          .U32(rawLon)
                          .U32(rawLat)
                          .I32(altitudeMm)
                          .F32(heading));
}

Blob ComRecord(uint16_t type, uint32_t hertz, std::string_view name, bool zero) {
  return Record(0x12, Blob().U16(type).U32(hertz).Str(name, zero));
}

Blob HelipadRecord(uint8_t surface, uint8_t flags, uint32_t rawLat, uint32_t rawLon,
                   int32_t altitudeMm, float length, float width, float heading) {
  return Record(0x26, Blob()
                          .U8(surface)
                          .U8(flags)
                          .Zeros(4)
                          .U32(rawLon)
                          .U32(rawLat)
                          .I32(altitudeMm)
                          .F32(length)
                          .F32(width)
                          .F32(heading));
}

Blob DeleteAirportRecord(uint8_t deleteAllFlags, uint8_t runways, uint8_t starts,
                         uint8_t frequencies, const Blob& entries) {
  // The counts are written as given and not compared with the entries, so the caller has to keep
  // them in step.
  return Record(
      0x33,
      Blob().U8(deleteAllFlags).U8(0).U8(runways).U8(starts).U8(frequencies).U8(0).Append(entries));
}

Blob AirportSummaryRecord(std::string_view ident, uint32_t fuel) {
  return Record(0x2C, Blob().Zeros(14).U32(IdentField(ident)).Zeros(16).U32(fuel));
}

Blob SharedNameListRecord(const NameListSpec& texts, const std::vector<std::string>& idents) {
  Blob lists[5] = {StringList({texts.region}), StringList({texts.country}),
                   StringList({texts.state}), StringList({texts.city}), StringList({texts.name})};
  Blob record;
  record.Zeros(6);
  for (int list = 0; list < 5; ++list) record.U16(1);
  record.U16(static_cast<uint32_t>(idents.size()));
  uint32_t pos = 42;
  for (const Blob& l : lists) {
    record.U32(pos);
    pos += static_cast<uint32_t>(l.size());
  }
  record.U32(pos);
  for (const Blob& l : lists) record.Append(l);
  // The same 20-byte entry as in NameListRecord with all indexes zero, which is why one string per
  // list is enough.
  for (const std::string& ident : idents) record.Zeros(8).U32(IdentField(ident)).Zeros(8);
  return record;
}

std::vector<uint8_t> LargeNameListFile() {
  std::vector<std::string> idents;
  // 65535 is the most the u16 count can hold. The identifiers repeat after K9999, which keeps them
  // within five characters; at 20 bytes each they take 1310700 bytes.
  for (uint32_t i = 0; i < 0xFFFF; ++i) idents.push_back(fmt::format("K{}", i % 10000));
  const NameListSpec x{"", "x", "x", "x", "x", "x"};
  return BglFile().Section(39, {{0, 1, SharedNameListRecord(x, idents)}}).Section(3, {}).Build();
}

}  // namespace morvane::kit
