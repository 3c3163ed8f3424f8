// The unit factors the writers share: stored values are multiplied by these
// (as doubles) to give the units the document is written in.
#pragma once

namespace morvane {

inline constexpr double kMetresPerMillimetre = 0.001;
inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kNauticalMilesPerMetre = 1.0 / 1852.0;
inline constexpr double kMegahertzPerHertz = 0.000001;
inline constexpr double kKilohertzPerHertz = 0.001;

}  // namespace morvane
