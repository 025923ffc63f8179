#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The float functions below are free of library calls and, given
// -fno-trapping-math, of branches, so the compiler can run them on several
// samples at once.

inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline float floatFromBits (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// 2^x for x in -126 .. 126: relative error below 3e-7.
inline float exp2 (float x) noexcept
{
    // Adding 1.5 * 2^23 rounds to a whole number n, which then sits in the low
    // bits of the sum.
    constexpr float roundingShift = 12582912.0f;
    const auto shifted = x + roundingShift;
    const auto f = x - (shifted - roundingShift); // -0.5 .. 0.5
    const auto n = (std::uint32_t) (bitsOf (shifted) - bitsOf (roundingShift));

    // 2^f = e^(f ln 2) by its Taylor series to the 7th power: error below 6e-9.
    constexpr float c1 = 6.931471805599453e-1f, c2 = 2.402265069591007e-1f, c3 = 5.550410866482158e-2f,
                    c4 = 9.618129107628477e-3f, c5 = 1.333355814642844e-3f, c6 = 1.540353039338161e-4f,
                    c7 = 1.525273380405984e-5f;
    const auto f2 = f * f, f4 = f2 * f2;
    const auto p = (1.0f + c1 * f) + f2 * (c2 + c3 * f) + f4 * ((c4 + c5 * f) + f2 * (c6 + c7 * f));
    return p * floatFromBits ((std::int32_t) ((n + 127u) << 23));
}

// log2 of a positive normal x: absolute error below 2e-7 (relative 1e-7 away
// from 1).
inline float log2 (float x) noexcept
{
    // x = m 2^k with m in [sqrt (1/2), sqrt (2)), taken from x's bits.
    const auto offset = bitsOf (x) - bitsOf (0.70710677f);
    const auto k = offset >> 23;
    const auto m = floatFromBits (bitsOf (x) - k * (1 << 23));

    // log2 (m) = 2 atanh (s) / ln 2 with s = (m - 1) / (m + 1), |s| <= 0.172,
    // by its series to s^9: error below 3e-9.
    const auto s = (m - 1.0f) / (m + 1.0f);
    const auto s2 = s * s, s4 = s2 * s2;
    constexpr float twoOverLn2 = 2.8853900817779268f;
    const auto series = (1.0f + s2 * (1.0f / 3.0f)) + s4 * ((1.0f / 5.0f + s2 * (1.0f / 7.0f)) + s4 * (1.0f / 9.0f));
    return (float) k + twoOverLn2 * s * series;
}

// base ^ exponent for base >= 0 and exponent >= 0 with a result below 2^126;
// results under 2^-126 (and any power of a base under 2^-126) give 0.
inline float pow (float base, float exponent) noexcept
{
    constexpr float smallestNormal = 1.17549435e-38f;
    const auto log2OfPower = exponent * log2 (std::max (base, smallestNormal));
    const auto power = exp2 (std::clamp (log2OfPower, -126.0f, 126.0f));
    return base >= smallestNormal && log2OfPower >= -126.0f ? power : 0.0f;
}

// tanh by a ratio of polynomials, fitted to it on -9 .. 9 (beyond, tanh is 1
// to float precision): absolute error below 4e-7, never above 1 in magnitude. Its latency is shorter than
// that of a tanh through exp, which matters in the filter, where each sample
// waits for the previous one's tanh.
inline float tanh (float x) noexcept
{
    const auto c = std::clamp (x, -9.0f, 9.0f);
    const auto s = c * c, s2 = s * s;
    const auto p = (9.99999906e-1f + 1.33731937e-1f * s) + s2 * ((3.48657712e-3f + 2.04717512e-5f * s) + s2 * 1.31841152e-8f);
    const auto q = (1.0f + 4.67064906e-1f * s) + s2 * ((2.58419612e-2f + 3.27137753e-4f * s) + s2 * 7.70261861e-7f);
    return std::clamp (c * p / q, -1.0f, 1.0f); // the fit strays up to 2.4e-7 above 1
}

} // namespace FastMath
