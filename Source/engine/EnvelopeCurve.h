#pragma once

#include <cmath>

// base ^ exponent for the envelope curves. Exponent 1 (a straight line, the
// default) needs no pow, and pow (x, 1) is x exactly.

// The amplitude only scales the output: single precision is plenty.
inline double amplitudeCurve (double base, double exponent) noexcept
{
    return exponent == 1.0 ? base : (double) std::pow ((float) base, (float) exponent);
}

// The pitch curve moves the carrier's frequency, whose phase sums every error,
// so it stays in double precision; exp (e log x) is that, and cheaper than pow.
inline double pitchCurve (double base, double exponent) noexcept
{
    if (exponent == 1.0)
        return base;
    return base > 0.0 ? std::exp (exponent * std::log (base)) : 0.0;
}
