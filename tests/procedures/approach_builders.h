// Builders of approach sub-records for tests and the bundled sample: legs,
// leg lists, transitions and approaches with their size fields filled in.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/bgl_builder.h"

namespace morvane::kit {

struct LegSpec {
  uint8_t type = 0;
  uint8_t descriptor = 0;
  uint8_t turn = 0;
  uint8_t flags = 0;  // 1 true course, 2 time, 4 fly-over
  uint32_t fix = 0;
  uint32_t fixRegion = 0;
  uint32_t recommended = 0;
  uint32_t recommendedRegion = 0;
  float theta = 0.0f;
  float rho = 0.0f;
  float course = 0.0f;
  float timeOrDistance = 0.0f;
  float altitude1 = 0.0f;
  float altitude2 = 0.0f;
};

inline Blob Leg(const LegSpec& l) {
  Blob b;
  b.U8(l.type).U8(l.descriptor).U8(l.turn).U8(l.flags);
  b.U32(l.fix).U32(l.fixRegion).U32(l.recommended).U32(l.recommendedRegion);
  b.F32(l.theta).F32(l.rho).F32(l.course).F32(l.timeOrDistance).F32(l.altitude1).F32(l.altitude2);
  return b;
}

// A leg list: id, size, count and the legs.
inline Blob LegList(uint16_t id, const std::vector<LegSpec>& legs) {
  Blob body;
  body.U16(static_cast<uint32_t>(legs.size()));
  for (const LegSpec& l : legs) body.Append(Leg(l));
  return Record(id, body);
}

inline Blob ApproachLegs(const std::vector<LegSpec>& legs) { return LegList(0x2D, legs); }
inline Blob MissedApproachLegs(const std::vector<LegSpec>& legs) { return LegList(0x2E, legs); }

struct TransitionSpec {
  uint8_t type = 1;  // 1 full, 2 DME
  uint32_t fix = 0;
  uint32_t fixRegion = 0;
  float altitude = 0.0f;
  // The arc, stored only for type 2.
  uint32_t dmeIdent = 0;
  uint32_t dmeRegion = 0;
  int32_t radial = 0;
  float distance = 0.0f;
  std::vector<LegSpec> legs;
};

inline Blob Transition(const TransitionSpec& t) {
  Blob body;
  body.U8(t.type).U8(0).U32(t.fix).U32(t.fixRegion).F32(t.altitude);
  if (t.type == 2) body.U32(t.dmeIdent).U32(t.dmeRegion).I32(t.radial).F32(t.distance);
  body.Append(LegList(0x2D, t.legs));
  return Record(0x2C, body);
}

struct ApproachSpec {
  uint8_t suffix = '0';
  uint8_t runway = 0;
  uint8_t typeFlags = 0;  // type 0-3, designator 4-6, GPS overlay 7
  uint32_t fix = 0;
  uint32_t fixRegion = 0;
  float altitude = 0.0f;
  float heading = 0.0f;
  float missedAltitude = 0.0f;
  Blob subrecords;
};

inline Blob Approach(const ApproachSpec& a) {
  Blob body;
  body.U8(a.suffix).U8(a.runway).U8(a.typeFlags).Zeros(3);
  body.U32(a.fix).U32(a.fixRegion).F32(a.altitude).F32(a.heading).F32(a.missedAltitude);
  body.Append(a.subrecords);
  return Record(0x24, body);
}

}  // namespace morvane::kit
