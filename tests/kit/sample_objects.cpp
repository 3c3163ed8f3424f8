#include "kit/object_kit.h"
#include "kit/sample.h"

namespace morvane::kit {

namespace {

ObjectSpec Near(uint16_t kind, double north, double east) {
  ObjectSpec o;
  o.kind = kind;
  o.rawLat = RawLat(kSampleAirportLat + north);
  o.rawLon = RawLon(kSampleAirportLon + east);
  o.altitudeMm = 132000;
  return o;
}

}  // namespace

// The sample's scenery objects around the sample airport: a generic
// building of each kind, a library object carrying a beacon, a windsock, an
// effect, a trigger of each type, and a group of taxiway signs at the
// airport's reference point, inside its taxiway network.
void AddSampleObjects(BglFile& file) {
  Blob block;
  double east = 0.001;
  for (uint16_t buildingKind : {4, 6, 7, 8, 9, 10}) {
    ObjectSpec building = Near(1, 0.003, east);
    building.heading = 16384;
    block.Append(ObjectRecord(building, BuildingData(buildingKind, 1.0f)));
    east += 0.0005;
  }

  ObjectSpec library = Near(2, 0.002, -0.002);
  library.altitudeIsAgl = 1;
  library.altitudeMm = 0;
  library.imageComplexity = 1;
  block.Append(ObjectRecord(
      library, Blob().U32(0x1a2b3c4d).U32(0x00000001).U32(0x89abcdef).U32(0x0badf00d).F32(1.0f)));
  AttachedSpec beacon;
  beacon.heading = 32768;
  beacon.beacon = 245;
  beacon.name = "beacon_top";
  block.Append(AttachedObject(beacon));

  block.Append(ObjectRecord(
      Near(3, -0.002, 0.002),
      Blob().F32(6.0f).F32(3.5f).U8(0).U8(128).U8(255).U8(0).U8(255).U8(255).U8(255).U8(0).U16(1)));

  Blob effect;
  effect.Str("fx_beacon_white").Zeros(80 - 16).Str("rate=2");
  block.Append(ObjectRecord(Near(4, 0.001, -0.001), effect));

  // Fuel: 100 available, JET A on prior request.
  block.Append(ObjectRecord(Near(7, -0.003, -0.003), Blob()
                                                         .U16(0)
                                                         .F32(20.0f)
                                                         .U32((3u << 4) | (2u << 14))
                                                         .U32(4)
                                                         .F32(-25.0f)
                                                         .F32(-25.0f)
                                                         .F32(25.0f)
                                                         .F32(-25.0f)
                                                         .F32(25.0f)
                                                         .F32(25.0f)
                                                         .F32(-25.0f)
                                                         .F32(25.0f)));
  block.Append(ObjectRecord(Near(7, 0.01, 0.01), Blob()
                                                     .U16(1)
                                                     .F32(300.0f)
                                                     .U16(4)
                                                     .F32(270.0f)
                                                     .F32(1.5f)
                                                     .U32(3)
                                                     .F32(0.0f)
                                                     .F32(0.0f)
                                                     .F32(500.0f)
                                                     .F32(0.0f)
                                                     .F32(250.0f)
                                                     .F32(400.0f)));

  // The object section is the sample's first, and the data of a file
  // starts at an even offset, so offsets in this block have the parity of
  // their file offsets.
  block.Append(SignGroup(RawLat(kSampleAirportLat), RawLon(kSampleAirportLon),
                         {{20.0f, 30.0f, 16384, 2, 1, "A"},
                          {-20.0f, 30.0f, 49152, 3, 0, "B<-|->C"},
                          {0.0f, -40.0f, 0, 1, 2, "16-34"}},
                         static_cast<uint32_t>(block.size())));
  file.Section(37, {{0, 10, block}});
}

}  // namespace morvane::kit
