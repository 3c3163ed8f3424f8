/*
 * Builds one approach record from two transitions, the final legs and the missed approach legs.
 * The pieces are encoded separately and appended to the approach's sub-records before Approach
 * encodes the whole. Leg fields that an initializer does not name keep their defaults. Altitudes
 * are in metres: 609.6 is 2000 ft and 914.4 is 3000 ft.
 */
#include "kit/sample.h"
#include "procedures/approach_builders.h"

namespace morvane::kit {

// An ILS approach to runway 16 with a full transition from the SEA VOR, a
// DME arc transition around it, the final approach and a missed approach
// that climbs to a hold.
Blob SampleApproaches() {
  const uint32_t k1 = PackRegion("K1");
  const uint32_t sea = IdentField("SEA", 2);  // VOR

  ApproachSpec ils;
  ils.suffix = '0';
  ils.runway = 16;
  ils.typeFlags = 0x04;  // ILS, no designator
  ils.fix = IdentField("CF16", 6);
  ils.fixRegion = k1;
  ils.altitude = 609.6f;
  ils.heading = 163.0f;
  ils.missedAltitude = 914.4f;

  TransitionSpec full;
  full.type = 1;
  full.fix = sea;
  full.fixRegion = k1;
  full.altitude = 1219.2f;
  // The first leg repeats the transition's own fix and altitude. The second runs straight out from
  // the VOR, so its theta equals its course (175) and its rho equals its length (8).
  full.legs = {
      {.type = 15, .fix = sea, .fixRegion = k1, .altitude1 = 1219.2f},
      {.type = 18,
       .descriptor = 2,
       .fix = IdentField("MVNAA", 5),
       .fixRegion = k1,
       .recommended = sea,
       .recommendedRegion = k1,
       .theta = 175.0f,
       .rho = 8.0f,
       .course = 175.0f,
       .timeOrDistance = 8.0f,
       .altitude1 = 914.4f},
  };

  TransitionSpec arc;
  arc.type = 2;
  arc.fix = IdentField("MVNAB", 5);
  arc.fixRegion = k1;
  arc.altitude = 1066.8f;
  arc.dmeIdent = IdentField("SEA");
  arc.dmeRegion = k1;
  arc.radial = 270;
  arc.distance = 12.0f;
  // The second leg gives only its type; the station, radial and distance of the arc are set on the
  // transition above.
  arc.legs = {
      {.type = 15, .fix = IdentField("MVNAB", 5), .fixRegion = k1, .altitude1 = 1066.8f},
      {.type = 17},
  };

  // The legs agree with each other: CF16 lies 5.2 from the localizer, and the next leg to RW16 is
  // 5.2 long. The first altitude repeats that of the approach.
  std::vector<LegSpec> final = {
      {.type = 4,
       .descriptor = 1,
       .flags = 0x04,
       .fix = IdentField("CF16", 6),
       .fixRegion = k1,
       .recommended = IdentField("IMVN", 2),
       .recommendedRegion = k1,
       .theta = 163.0f,
       .rho = 5.2f,
       .course = 163.0f,
       .timeOrDistance = 3.0f,
       .altitude1 = 609.6f},
      {.type = 4,
       .fix = IdentField("RW16", 9),
       .fixRegion = k1,
       .course = 163.0f,
       .timeOrDistance = 5.2f,
       .altitude1 = 130.0f},
  };
  // The last two legs share the SEA fix and end at missedAltitude, 914.4. The hold course is the
  // reverse of the final course: 163 + 180 = 343.
  std::vector<LegSpec> missed = {
      {.type = 2, .descriptor = 2, .course = 163.0f, .altitude1 = 300.0f},
      {.type = 7, .turn = 1, .fix = sea, .fixRegion = k1, .altitude1 = 914.4f},
      {.type = 14,
       .turn = 2,
       .flags = 0x02,
       .fix = sea,
       .fixRegion = k1,
       .course = 343.0f,
       .timeOrDistance = 1.0f,
       .altitude1 = 914.4f},
  };

  ils.subrecords.Append(Transition(full))
      .Append(Transition(arc))
      .Append(ApproachLegs(final))
      .Append(MissedApproachLegs(missed));
  return Approach(ils);
}

}  // namespace morvane::kit
