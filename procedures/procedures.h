// Writers of approaches and their parts: transitions and leg lists. They
// keep no state; the airport writer calls the approach writer for each
// approach sub-record, in stored order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes/byte_view.h"
#include "output/console.h"
#include "output/xml_output.h"

namespace morvane {

// Writes one Approach element with its transitions and leg lists. The
// approach is at least as long as its fixed part (ApproachRecord::kLength);
// a damaged transition or leg list ends the walk over the approach's parts,
// and the element is closed all the same.
void WriteApproach(CXmlOutput& xmlOut, CConsole& console, ByteView approach);

// The keyword of an approach or transition fix type; codes above 6 have none.
std::string_view ApproachFixTypeName(uint32_t code);

// Writes the Leg elements of the leg list whose header lies at `at` in
// `container`. A list whose header or legs run past the container is not
// read: it is reported as `what` in its `containerName`, and the result is
// false.
bool WriteLegList(CXmlOutput& xmlOut, CConsole& console, ByteView container, size_t at,
                  std::string_view what, std::string_view containerName);

// Writes `count` legs stored back to back in `legs`, which holds them all.
void WriteLegs(CXmlOutput& xmlOut, CConsole& console, ByteView legs, uint16_t count);

// Writes one Transition element. False when the transition is too short for
// its fixed part (it is reported and nothing is written); a leg list cut
// short by the transition's end is reported inside a closed element.
bool WriteTransition(CXmlOutput& xmlOut, CConsole& console, ByteView transition);

}  // namespace morvane
