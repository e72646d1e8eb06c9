#pragma once
// Angles in degrees are brought into one turn with a single remainder: a loop
// that adds or subtracts 360 makes no progress on huge values and lets
// rounding errors pile up on large ones.
#include <cmath>

namespace qm {

// The angle in [0, 360); a non-finite angle has no place in a turn and gives 0.
inline double NormalizeDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative remainder rounds up to a full turn.
    if (a >= 360.0)
        a = 0;
    return a;
}

} // namespace qm
