/*
 * Lays out scenery-object records field by field; lengths are taken from the bytes in hand, so
 * callers need not count names and labels.
 */
#include "kit/object_kit.h"

namespace morvane::kit {

// The size field has 16 bits, so data can hold at most 65507 bytes.
Blob ObjectRecord(const ObjectSpec& o, const Blob& data) {
  Blob b;
  b.U16(o.kind)
      .U16(static_cast<uint32_t>(28 + data.size()))
      .U32(o.rawLon)
      .U32(o.rawLat)
      .U32(o.altitudeMm)
      .U16(o.altitudeIsAgl)
      .U16(o.pitch)
      .U16(o.bank)
      .U16(o.heading)
      .U16(o.imageComplexity)
      .Zeros(2)
      .Append(data);
  return b;
}

Blob BuildingData(uint16_t buildingKind, float scale) {
  Blob b;
  b.F32(scale).Zeros(4).U16(buildingKind);
  for (uint32_t offset = 10; offset < 60; offset += 2) b.U16(1000 + offset);
  return b;
}

Blob AttachedObject(const AttachedSpec& a) {
  Blob b;
  b.U16(0x1000).Zeros(2).U16(a.type).U16(0).Zeros(2).U16(a.pitch).U16(a.bank).U16(a.heading);
  b.Zeros(12).U8(a.beacon).Zeros(3).Str(a.name).Zeros(a.padding);
  // The length counts from offset 8: the name attach_1 without padding makes 41 bytes, so 33 is
  // stored.
  b.Put16(6, static_cast<uint32_t>(b.size() - 8));
  return b;
}

Blob SignGroup(uint32_t rawLat, uint32_t rawLon, const std::vector<SignSpec>& signs,
               uint32_t recordFileOffset) {
  Blob body;
  body.U32(static_cast<uint32_t>(signs.size()));
  for (const SignSpec& s : signs) {
    // With the record at offset 100, a first label A ends the body at 18 bytes, offset 146, and
    // needs no padding; AB would end at 147 and gets one byte.
    body.F32(s.east).F32(s.north).U16(s.heading).U8(s.size).U8(s.justification).Str(s.label);
    // The body starts 28 bytes into the record.
    if ((recordFileOffset + 28 + body.size()) % 2 != 0) body.U8(0);
  }
  ObjectSpec header;
  header.kind = 5;
  header.rawLat = rawLat;
  header.rawLon = rawLon;
  return ObjectRecord(header, body);
}

}  // namespace morvane::kit
