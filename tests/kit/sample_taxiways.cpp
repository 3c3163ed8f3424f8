#include "kit/sample.h"
#include "kit/taxiway_kit.h"

namespace morvane::kit {

namespace {

uint32_t Lat(double offset) { return RawLat(kSampleAirportLat + offset); }
uint32_t Lon(double offset) { return RawLon(kSampleAirportLon + offset); }

}  // namespace

// A small taxiway network east of the runway: a runway path, two named
// taxiways to a gate and a ramp, then two aprons and the edge lights
// around the first.
Blob SampleTaxiways() {
  Blob points = TaxiwayList(0x1A, 6,
                            Blob()
                                .Append(TaxiwayPoint(1, 0, Lat(-0.005), Lon(0.0)))
                                .Append(TaxiwayPoint(1, 0, Lat(0.005), Lon(0.0)))
                                .Append(TaxiwayPoint(2, 0, Lat(0.003), Lon(0.001)))
                                .Append(TaxiwayPoint(4, 1, Lat(-0.003), Lon(0.001)))
                                .Append(TaxiwayPoint(1, 0, Lat(0.0), Lon(0.003)))
                                .Append(TaxiwayPoint(1, 0, Lat(-0.002), Lon(0.004))));
  // GATE_A number 1 with push-back to both sides; a small ramp spot.
  Blob parkings = TaxiwayList(
      0x1B, 2,
      Blob()
          .Append(TaxiwayParking(12 | 3u << 6 | 9u << 8 | 1u << 12, 18.0f, 270.0f, Lat(0.001),
                                 Lon(0.005), {"MVA", "MVB"}))
          .Append(TaxiwayParking(1 | 2u << 8 | 2u << 12, 10.0f, 180.0f, Lat(-0.003), Lon(0.005))));
  Blob paths = TaxiwayPaths({
      {0, 1, 2, 16, 0x01, 4, 45.0f, 0},          // the runway, 16/34
      {1, 2, 1, 0, 0x27, 4, 20.0f, 0xFFFFFFFF},  // taxiway A, lit centre line
      {2, 4, 1, 0, 0x25, 4, 20.0f, 0xFFFFFFFF},
      {4, 3, 1, 1, 0x25, 4, 20.0f, 0xFFFFFFFF},  // taxiway B
      {4, 0, 3, 0, 0x00, 0, 15.0f, 0},           // to GATE_A
      {5, 1, 3, 0, 0x00, 0, 10.0f, 0},           // to the ramp
  });
  Blob names = TaxiNames({"A", "B"});

  const std::vector<ApronVertexSpec> gateApron = {{Lat(0.003), Lon(0.004)},
                                                  {Lat(0.003), Lon(0.007)},
                                                  {Lat(-0.001), Lon(0.007)},
                                                  {Lat(-0.001), Lon(0.004)}};
  const std::vector<ApronVertexSpec> ramp = {
      {Lat(-0.002), Lon(0.004)}, {Lat(-0.002), Lon(0.006)}, {Lat(-0.004), Lon(0.005)}};

  return Blob()
      .Append(points)
      .Append(parkings)
      .Append(paths)
      .Append(names)
      .Append(ApronOutline(gateApron))
      .Append(Apron(4, 0x03))
      .Append(ApronOutline(ramp))
      .Append(Apron(0, 0x01))
      .Append(ApronEdgeLights(gateApron, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
}

}  // namespace morvane::kit
