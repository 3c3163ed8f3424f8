#include "kit/runway_kit.h"
#include "kit/sample.h"

namespace morvane::kit {

// Runway 16L/34R with markings, lights and one sub-record of every kind,
// and an ILS at each end; a grass strip 07/25 with nothing else.
Blob SampleRunways() {
  RunwaySpec main;
  main.surface = 4;  // ASPHALT
  main.number = 16;
  main.designator = 1;  // LEFT
  main.primaryIls = "IMVN";
  main.secondaryIls = "IMVS";
  main.rawLat = RawLat(kSampleAirportLat);
  main.rawLon = RawLon(kSampleAirportLon);
  main.altitudeMm = 132000;
  main.length = 2500.0f;
  main.width = 45.0f;
  main.heading = 161.5f;
  main.patternAltitude = 304.8f;
  main.markings = 0xFF;
  main.moreMarkings = 0x00;
  main.lights = 0x1B;          // edge HIGH, center MEDIUM, center red
  main.trafficPattern = 0x04;  // right-hand pattern at the primary end
  main.subrecords.Append({
      RunwayPadRecord(0x05, 4, 150.0f, 45.0f), RunwayPadRecord(0x06, 4, 120.0f, 45.0f),
      RunwayPadRecord(0x07, 4, 60.0f, 45.0f), RunwayPadRecord(0x08, 4, 60.0f, 45.0f),
      RunwayPadRecord(0x09, 1, 90.0f, 45.0f), RunwayPadRecord(0x0A, 1, 90.0f, 45.0f),
      VasiRecord(0x0B, 7, -20.0f, 300.0f, 9.0f, 3.0f),
      VasiRecord(0x0C, 7, 20.0f, 300.0f, 9.0f, 3.0f),
      VasiRecord(0x0D, 1, -25.0f, 250.0f, 150.0f, 3.0f),
      VasiRecord(0x0E, 1, 25.0f, 250.0f, 150.0f, 3.0f),
      ApproachLightsRecord(0x0F, 0x80 | 0x20 | 7, 21),  // ALSF2, end and touchdown lights
      ApproachLightsRecord(0x10, 0x40 | 11, 0),         // MALS with REIL
  });

  RunwaySpec strip;
  strip.surface = 1;  // GRASS
  strip.number = 7;
  strip.rawLat = RawLat(kSampleAirportLat + 0.003);
  strip.rawLon = RawLon(kSampleAirportLon + 0.002);
  strip.altitudeMm = 131000;
  strip.length = 600.0f;
  strip.width = 25.0f;
  strip.heading = 71.5f;
  strip.patternAltitude = 243.84f;

  return Blob().Append(RunwayRecord(main)).Append(RunwayRecord(strip));
}

}  // namespace morvane::kit
