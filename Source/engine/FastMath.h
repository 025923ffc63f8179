#pragma once

#include <cmath>

// Faster forms of the functions the voice evaluates every sample, accurate
// enough that a rendering stays within 1e-5 of one made with the standard
// library in long double (see the golden render test).
namespace FastMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double halfPi = pi / 2.0;

// sin on [-pi/2, pi/2] by its Taylor series to x^19: error below 1e-15.
inline double sinNear0 (double x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0
           + x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0 + x2 * (-1.0 / 1307674368000.0
           + x2 * (1.0 / 355687428096000.0 + x2 * (-1.0 / 121645100408832000.0))))))))));
}

// cos on [-pi/2, pi/2] by its Taylor series to x^20.
inline double cosNear0 (double x) noexcept
{
    const auto x2 = x * x;
    return 1.0 + x2 * (-1.0 / 2.0 + x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0
           + x2 * (-1.0 / 3628800.0 + x2 * (1.0 / 479001600.0 + x2 * (-1.0 / 87178291200.0
           + x2 * (1.0 / 20922789888000.0 + x2 * (-1.0 / 6402373705728000.0
           + x2 * (1.0 / 2432902008176640000.0))))))))));
}

// sin of an oscillator phase (mostly 0 to 2 pi, any finite value allowed).
inline double sin (double phase) noexcept
{
    // Two-part 2 pi keeps the reduction exact for the phases that occur.
    constexpr double twoPiHigh = 6.28318530717958623200, twoPiLow = 2.44929359829470635445e-16;
    // Nearest whole number of turns, by conversion rather than a library call.
    const auto scaled = phase * (1.0 / (2.0 * pi));
    const auto turns = (double) (long long) (scaled + (scaled >= 0.0 ? 0.5 : -0.5));
    auto r = (phase - turns * twoPiHigh) - turns * twoPiLow; // -pi .. pi

    if (r > halfPi)
        r = pi - r;
    else if (r < -halfPi)
        r = -pi - r;

    return sinNear0 (r);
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
