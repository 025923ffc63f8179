#pragma once

#include <cmath>

// base ^ exponent for the envelope curves; exponent 1 (a straight line, the
// default) needs no pow, and pow (x, 1) is x exactly.
inline double envelopeCurve (double base, double exponent) noexcept
{
    return exponent == 1.0 ? base : std::pow (base, exponent);
}
