#pragma once

#include <cmath>

// Faster forms of the functions the voice evaluates every sample, accurate
// enough that a rendering stays within 1e-5 of one made with the standard
// library in long double (see the golden render test).
namespace FastMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double halfPi = pi / 2.0;

// sin and cos on [-pi/2, pi/2] by their Taylor series to x^15 and x^16: error
// below 1e-11, far under what a float output can show. The terms are summed in
// pairs (Estrin's scheme) rather than by Horner's rule, which shortens the chain
// of dependent operations.
inline double sinNear0 (double x) noexcept
{
    const auto x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    const auto p01 = 1.0 - x2 * (1.0 / 6.0);
    const auto p23 = 1.0 / 120.0 - x2 * (1.0 / 5040.0);
    const auto p45 = 1.0 / 362880.0 - x2 * (1.0 / 39916800.0);
    const auto p67 = 1.0 / 6227020800.0 - x2 * (1.0 / 1307674368000.0);
    return x * ((p01 + x4 * p23) + x8 * (p45 + x4 * p67));
}

inline double cosNear0 (double x) noexcept
{
    const auto x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
    const auto p01 = 1.0 - x2 * (1.0 / 2.0);
    const auto p23 = 1.0 / 24.0 - x2 * (1.0 / 720.0);
    const auto p45 = 1.0 / 40320.0 - x2 * (1.0 / 3628800.0);
    const auto p67 = 1.0 / 479001600.0 - x2 * (1.0 / 87178291200.0);
    return (p01 + x4 * p23) + x8 * ((p45 + x4 * p67) + x8 * (1.0 / 20922789888000.0));
}

// sin of an oscillator phase: mostly 0 to 2 pi. Any phase of fewer than 2^51
// turns works, with an error that grows only as fast as the phase's own
// rounding does.
// Free of branches: the fold into [-pi/2, pi/2] follows the phase of an FM
// signal, which no branch predictor can guess.
inline double sin (double phase) noexcept
{
    // Two-part 2 pi keeps the reduction exact for the phases that occur.
    constexpr double twoPiHigh = 6.28318530717958623200, twoPiLow = 2.44929359829470635445e-16;
    // Adding and subtracting 1.5 * 2^52 rounds to the nearest whole number of turns.
    constexpr double roundingShift = 6755399441055744.0;
    const auto turns = (phase * (1.0 / (2.0 * pi)) + roundingShift) - roundingShift;
    const auto r = (phase - turns * twoPiHigh) - turns * twoPiLow; // -pi .. pi

    // sin (r) = sin (pi - r): fold the outer quarters back onto the inner ones.
    const auto folded = std::copysign (halfPi - std::abs (halfPi - std::abs (r)), r);
    return sinNear0 (folded);
}

// tan for the filter's prewarping, where x = pi f / fs lies in 0 .. pi/2 for
// every cutoff below Nyquist; anything else goes to the library.
inline double tan (double x) noexcept
{
    if (x >= 0.0 && x < 1.45)
        return sinNear0 (x) / cosNear0 (x);
    return std::tan (x);
}

// tanh through one exp: absolute error about 1e-7.
inline float tanh (float x) noexcept
{
    const auto e = std::exp (2.0f * std::abs (x));
    const auto magnitude = 1.0f - 2.0f / (e + 1.0f);
    return std::copysign (magnitude, x);
}
} // namespace FastMath
