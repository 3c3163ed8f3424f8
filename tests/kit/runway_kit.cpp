/*
 * Lays out runway and station fields in a fixed byte order and wraps them with Record under an id.
 * Nested records must be built first: they arrive as the subrecords blob, which goes behind the
 * fixed fields. DME and glide slope records share one common prefix from StationPart.
 */
#include "kit/runway_kit.h"

namespace morvane::kit {

namespace {

// An empty ident is stored as 0 and does not reach PackIdent.
uint32_t IlsField(const std::string& ident) { return ident.empty() ? 0 : PackIdent(ident); }

Blob StationPart(const StationPartSpec& part) {
  Blob b;
  // Longitude goes out before latitude, the reverse of the spec's member order.
  b.Zeros(2).U32(part.rawLon).U32(part.rawLat).I32(part.altitudeMm).F32(part.range);
  return b;
}

}  // namespace

Blob RunwayRecord(const RunwaySpec& r) {
  Blob body;
  body.U16(r.surface)
      .U8(r.number)
      .U8(r.designator)
      .Zeros(2)
      .U32(IlsField(r.primaryIls))
      .U32(IlsField(r.secondaryIls))
      .U32(r.rawLon)
      .U32(r.rawLat)
      .I32(r.altitudeMm)
      .F32(r.length)
      .F32(r.width)
      .F32(r.heading)
      .F32(r.patternAltitude)
      .U8(r.markings)
      .U8(r.moreMarkings)
      .U8(r.lights)
      .U8(r.trafficPattern)
      .Append(r.subrecords);
  return Record(0x04, body);
}

Blob RunwayPadRecord(uint16_t id, uint16_t surface, float length, float width) {
  return Record(id, Blob().U16(surface).F32(length).F32(width));
}

Blob VasiRecord(uint16_t id, uint16_t type, float biasX, float biasZ, float spacing, float pitch) {
  return Record(id, Blob().U16(type).F32(biasX).F32(biasZ).F32(spacing).F32(pitch));
}

Blob ApproachLightsRecord(uint16_t id, uint8_t flags, uint8_t strobes) {
  return Record(id, Blob().U8(flags).U8(strobes));
}

Blob StationRecord(const StationSpec& s) {
  // The airport starts at bit 11, so the packed region must stay below 2048 to keep clear of it.
  uint32_t region = PackRegion(s.region) | (PackIdent(s.airport) << 11);
  Blob body;
  body.U8(s.type)
      .U8(s.flags)
      .U32(s.rawLon)
      .U32(s.rawLat)
      .I32(s.altitudeMm)
      .U32(s.frequencyHz)
      .F32(s.range)
      .F32(s.magvar)
      .U32(IdentField(s.ident))
      .U32(region);
  // The body holds 34 bytes here; an ILS adds 8 + 4 + 4 = 16, which must precede the sub-records.
  if (s.type == 4) body.Zeros(8).F32(s.heading).F32(s.width);
  body.Append(s.subrecords);
  return Record(0x13, body);
}

Blob DmeRecord(const StationPartSpec& dme) { return Record(0x16, StationPart(dme)); }

Blob GlideSlopeRecord(const StationPartSpec& gs) {
  return Record(0x15, StationPart(gs).F32(gs.pitch));
}

Blob StationNameRecord(std::string_view name) { return NameRecord(0x19, name); }

}  // namespace morvane::kit
