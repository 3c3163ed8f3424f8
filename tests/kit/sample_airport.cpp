/*
 * Describes the sample's two airports once as specs and writes them to three sections: names (39),
 * summaries (44) and full records (3). The specs must be complete before the sections are written,
 * since idents are read from them. Runways, taxiways and approaches come from their own builders
 * as finished blobs.
 */
#include "kit/airport_kit.h"
#include "kit/sample.h"

namespace morvane::kit {

// The sample's airports: KMVN with a tower, starts, frequencies, a helipad,
// a deletion, services and the runways, taxiways and approaches of the other
// sample pieces; and a small strip without a tower or services.
void AddSampleAirports(BglFile& file) {
  const uint32_t lat = RawLat(kSampleAirportLat);
  const uint32_t lon = RawLon(kSampleAirportLon);

  AirportSpec main;
  main.ident = std::string(kSampleAirport);
  main.rawLat = lat;
  main.rawLon = lon;
  main.altitudeMm = 132000;
  // The tower stands 160000 - 132000 = 28000 mm, or 28 m, above the field.
  main.tower = true;
  main.towerRawLat = RawLat(kSampleAirportLat + 0.002);
  main.towerRawLon = RawLon(kSampleAirportLon + 0.003);
  main.towerAltitudeMm = 160000;
  main.magvar = -16.0f;
  // The append order is the byte order in the airport record. In the deletion at the end, 8
  // occupies the top four bits of the word; 124500000 is below 1 << 28 = 268435456, so the two
  // values do not overlap.
  main.subrecords.Append(SampleRunways())
      .Append(StartRecord(16, 0x11, RawLat(kSampleAirportLat - 0.01), lon, 132000, 161.5f))
      .Append(StartRecord(34, 0x12, RawLat(kSampleAirportLat + 0.01), lon, 132000, 341.5f))
      .Append(ComRecord(1, 118000000, "MORVANE ATIS"))
      .Append(ComRecord(6, 119900000, "MORVANE TOWER"))
      .Append(ComRecord(5, 121700000, "MORVANE GROUND"))
      .Append(SampleTaxiways())
      .Append(HelipadRecord(0, 0x04, RawLat(kSampleAirportLat + 0.004),
                            RawLon(kSampleAirportLon - 0.004), 132000, 20.0f, 20.0f, 0.0f))
      .Append(SampleApproaches())
      .Append(DeleteAirportRecord(0x08, 0, 1, 1,
                                  Blob().U8(16).U8(0).U8(1).U8(0).U32((8u << 28) | 124500000)));

  AirportSpec strip;
  strip.ident = "KMV2";
  // A quarter degree away on both axes, at 47.75 and -122.0.
  strip.rawLat = RawLat(kSampleAirportLat + 0.25);
  strip.rawLon = RawLon(kSampleAirportLon + 0.25);
  strip.altitudeMm = 45000;
  strip.magvar = -16.0f;
  strip.subrecords.Append(ComRecord(4, 122900000, "MORVANE STRIP CTAF"));

  // The count is 1 because a single name list record holds both airports; the two sections below
  // hold one record per airport and count 2.
  file.Section(
      39,
      {{0, 1,
        NameListRecord(
            {{main.ident, "K1", "United States", "Washington", "Morvane", "Morvane Field"},
             {strip.ident, "K1", "United States", "Washington", "Morvane", "Morvane Strip"}})}});
  // 100LL on request, JET A available.
  file.Section(44, {{0, 2,
                     Blob()
                         .Append(AirportSummaryRecord(main.ident, (2u << 4) | (3u << 14)))
                         .Append(AirportSummaryRecord(strip.ident, 0))}});
  file.Section(3, {{0, 2, Blob().Append(AirportRecord(main)).Append(AirportRecord(strip))}});
}

}  // namespace morvane::kit
