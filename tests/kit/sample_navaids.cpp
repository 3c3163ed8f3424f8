/*
 * Fills four station specs and writes them as one section of type 19. Sub-records are encoded
 * while a spec is being filled, so a position must be set before a DME part reads it. The second
 * ILS begins as a copy of the first and overrides what differs.
 */
#include "kit/runway_kit.h"
#include "kit/sample.h"

namespace morvane::kit {

// A VOR-DME and a DME-only station; the ILS of runway 16L with glide slope
// and DME, and the ILS of runway 34R, both owned by the sample airport.
void AddSampleNavaids(BglFile& file) {
  StationSpec vor;
  vor.type = 3;  // HIGH
  vor.flags = 0x01;
  vor.rawLat = RawLat(kSampleAirportLat + 0.1);
  vor.rawLon = RawLon(kSampleAirportLon - 0.1);
  vor.altitudeMm = 120000;
  vor.frequencyHz = 113900000;
  vor.range = 240760.0f;
  vor.magvar = -16.0f;
  vor.ident = "MVN";
  // The braces fill latitude, longitude, altitude and range in that order; pitch stays 0 and is
  // not written for a DME.
  vor.subrecords.Append(
      {StationNameRecord("Morvane"), DmeRecord({vor.rawLat, vor.rawLon, 120000, 240760.0f})});

  StationSpec dme;
  // The station's own range stays 0; the DME part carries 74080 m, which is 40 nautical miles.
  dme.type = 1;  // TERMINAL
  dme.flags = 0x00;
  dme.rawLat = RawLat(kSampleAirportLat - 0.05);
  dme.rawLon = RawLon(kSampleAirportLon + 0.05);
  dme.altitudeMm = 135000;
  dme.frequencyHz = 109300000;
  dme.magvar = -16.0f;
  dme.ident = "MVD";
  dme.subrecords.Append(
      {StationNameRecord("Morvane DME"), DmeRecord({dme.rawLat, dme.rawLon, 135000, 74080.0f})});

  StationSpec ils;
  // StationRecord writes heading and width only for type 4.
  ils.type = 4;
  ils.rawLat = RawLat(kSampleAirportLat - 0.012);
  ils.rawLon = RawLon(kSampleAirportLon + 0.004);
  ils.altitudeMm = 132000;
  ils.frequencyHz = 110300000;
  ils.range = 46300.0f;
  ils.magvar = -16.0f;
  // SampleRunways names IMVN and IMVS as the ILS idents of its main runway, so a change here must
  // be made there too.
  ils.ident = "IMVN";
  ils.airport = std::string(kSampleAirport);
  ils.heading = 161.5f;
  ils.width = 5.0f;
  ils.subrecords.Append({
      StationNameRecord("ILS RWY 16L"),
      GlideSlopeRecord(
          {RawLat(kSampleAirportLat + 0.01), RawLon(kSampleAirportLon), 132000, 46300.0f, 3.0f}),
      DmeRecord({RawLat(kSampleAirportLat + 0.01), RawLon(kSampleAirportLon), 132000, 46300.0f}),
  });

  StationSpec back = ils;
  back.rawLat = RawLat(kSampleAirportLat + 0.012);
  back.frequencyHz = 111500000;
  back.ident = "IMVS";
  back.heading = 341.5f;
  // Assigning replaces the copied name, glide slope and DME; appending would keep them.
  back.subrecords = StationNameRecord("ILS RWY 34R");

  file.Section(19, {{0, 4,
                     Blob()
                         .Append(StationRecord(vor))
                         .Append(StationRecord(dme))
                         .Append(StationRecord(ils))
                         .Append(StationRecord(back))}});
}

}  // namespace morvane::kit
