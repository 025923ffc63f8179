#pragma once

#include "Lanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Faster forms of the functions the voice evaluates every sample, accurate
// enough that a rendering stays within 1e-5 of one made with the standard
// library in long double (see the golden render test). Those that the voices
// evaluate side by side take any lane type of Lanes.h, and are always inlined,
// so that each processor's copy of the caller has its own.
namespace FastMath
{
constexpr double pi = 3.14159265358979323846;

using Lanes::bitsOf;

inline float floatFromBits (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

inline double doubleFromBits (std::int64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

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

// sin and cos of every 256th of a turn, for the oscillators' sine, side by
// side so that one load fetches both.
struct SineTable
{
    static constexpr int size = 256;

    alignas (16) double sinCos[size][2];

    SineTable() noexcept
    {
        for (int k = 0; k < size; ++k)
        {
            const auto angle = 2.0L * 3.141592653589793238462643383279503L * k / size;
            sinCos[k][0] = (double) std::sin (angle);
            sinCos[k][1] = (double) std::cos (angle);
        }
    }
};

inline const SineTable sineTable;

// sin of an oscillator phase, mostly 0 to 2 pi: the table's nearest angle a,
// and sin (a + d) = sin a cos d + cos a sin d with the series of the small d.
// Error below 3e-16 for any phase of fewer than 2^21 turns. It is free of
// branches, as the phase of an FM signal follows no pattern a predictor can
// guess, and short: each sample of a feedback loop waits on it.
template <typename Double>
[[gnu::always_inline]] inline Double sin (const Double& phase) noexcept
{
    constexpr double stepsPerRadian = SineTable::size / (2.0 * pi);
    // The step 2 pi / 256 in two parts; the first has 24 significant bits, so
    // that k times it is exact.
    constexpr double stepHigh = 0x1.921fb4p-6, stepLow = 0x1.4442d18469899p-30;
    // Adding 1.5 * 2^52 rounds to the nearest whole number k, which then sits
    // in the low bits of the sum.
    constexpr double roundingShift = 6755399441055744.0;
    const auto shifted = phase * stepsPerRadian + roundingShift;
    const auto k = shifted - roundingShift;
    const auto d = (phase - k * stepHigh) - k * stepLow; // |d| <= pi / 256
    const auto index = bitsOf (shifted) & (SineTable::size - 1);

    Double nearestSin, nearestCos;
    Lanes::gatherPairs (sineTable.sinCos, index, nearestSin, nearestCos);

    // Series to d^5 and d^6: error below 1e-17.
    const auto d2 = d * d;
    const auto sinD = d + d * d2 * (-1.0 / 6.0 + d2 * (1.0 / 120.0));
    const auto cosDMinus1 = d2 * (-0.5 + d2 * (1.0 / 24.0 - d2 * (1.0 / 720.0)));
    return nearestSin + (nearestCos * sinD + nearestSin * cosDMinus1);
}

// tan for the filter's prewarping, where x = pi f / fs lies in 0 .. pi/2 for
// every cutoff below Nyquist. tanNear0 is the series form for 0 <= x < 1.45,
// free of branches; tan sends anything else to the library.
constexpr double tanNear0Limit = 1.45;

inline double tanNear0 (double x) noexcept
{
    return sinNear0 (x) / cosNear0 (x);
}

inline double tan (double x) noexcept
{
    if (x >= 0.0 && x < tanNear0Limit)
        return tanNear0 (x);
    return std::tan (x);
}

// The float functions below are free of library calls and, given
// -fno-trapping-math, of branches, so the compiler can run them on several
// samples at once.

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
// from 1). 0 and subnormals give values from -127 to -126.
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

// base ^ exponent for base 0 to 1 (or a rounding above) and exponent >= 1;
// results under 2^-126 give 0. A base of 0 or under 2^-126 has a log2 of at
// most -126, so its power falls there too.
inline float pow (float base, float exponent) noexcept
{
    const auto log2OfPower = exponent * log2 (base);
    return log2OfPower >= -126.0f ? exp2 (log2OfPower) : 0.0f;
}

// log and exp in double precision, free of library calls and branches so that
// a loop over samples runs several at a time. Always inlined, so that each
// processor's copy of the caller has its own.
constexpr double ln2 = 0.69314718055994530942;

// log of a positive normal x: relative error below 1e-15.
[[gnu::always_inline]] inline double log (double x) noexcept
{
    // x = m 2^k with m in [sqrt (1/2), sqrt (2)), taken from x's bits. k + 1023
    // sits in the exponent field of an offset that stays positive, and becomes
    // a double by adding 1.5 * 2^52, whose last bit is worth 1: before AVX-512,
    // vectors of 64-bit integers have no arithmetic shift nor conversion to double.
    constexpr double shift = 6755399441055744.0;
    const auto offset = bitsOf (x) - bitsOf (0.70710678118654752) + bitsOf (1.0);
    const auto biasedK = (std::int64_t) ((std::uint64_t) offset >> 52);
    const auto m = doubleFromBits (bitsOf (x) - (biasedK << 52) + bitsOf (1.0));
    const auto k = (doubleFromBits (bitsOf (shift) + biasedK) - shift) - 1023.0;

    // log (m) = 2 atanh (s) with s = (m - 1) / (m + 1), |s| <= 0.172, by its
    // series to s^19: truncation error below 3e-17 of log (m). m - 1 is exact.
    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    const auto series = ((1.0 + s2 * (1.0 / 3.0)) + s4 * (1.0 / 5.0 + s2 * (1.0 / 7.0)))
                        + s8 * (((1.0 / 9.0 + s2 * (1.0 / 11.0)) + s4 * (1.0 / 13.0 + s2 * (1.0 / 15.0)))
                                + s8 * (1.0 / 17.0 + s2 * (1.0 / 19.0)));
    return k * ln2 + 2.0 * s * series;
}

// e^x for x in -700 .. 700: relative error below 5e-16.
[[gnu::always_inline]] inline double exp (double x) noexcept
{
    // x = n ln 2 + r, |r| <= ln 2 / 2. Adding 1.5 * 2^52 rounds to the nearest
    // whole number n, which then sits in the low bits of the sum. ln 2 is taken
    // in two parts; the first has 32 significant bits, so that n times it is exact.
    constexpr double roundingShift = 6755399441055744.0;
    constexpr double ln2High = 0x1.62e42feep-1, ln2Low = 0x1.a39ef35793c76p-33;
    const auto shifted = x * (1.0 / ln2) + roundingShift;
    const auto n = shifted - roundingShift;
    const auto r = (x - n * ln2High) - n * ln2Low;

    // e^r by its Taylor series to r^13: truncation error below 5e-18.
    const auto r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const auto p = (((1.0 + r) + r2 * (1.0 / 2.0 + r * (1.0 / 6.0)))
                    + r4 * ((1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0))))
                   + r8 * (((1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0)))
                           + r4 * (1.0 / 479001600.0 + r * (1.0 / 6227020800.0)));
    const auto twoToN = doubleFromBits ((bitsOf (shifted) - bitsOf (roundingShift) + 1023) << 52);
    return p * twoToN;
}

// tanh by a ratio of polynomials, fitted to it on -9 .. 9 (beyond, tanh is 1
// to float precision): absolute error below 4e-7, never above 1 in magnitude. Its latency is shorter than
// that of a tanh through exp, which matters in the filter, where each sample
// waits for the previous one's tanh.
template <typename Float>
[[gnu::always_inline]] inline Float tanh (const Float& x) noexcept
{
    const auto c = Lanes::clamp (x, -9.0f, 9.0f);
    const auto s = c * c, s2 = s * s;
    const auto p = (9.99999906e-1f + 1.33731937e-1f * s) + s2 * ((3.48657712e-3f + 2.04717512e-5f * s) + s2 * 1.31841152e-8f);
    const auto q = (1.0f + 4.67064906e-1f * s) + s2 * ((2.58419612e-2f + 3.27137753e-4f * s) + s2 * 7.70261861e-7f);
    return Lanes::clamp (c * p / q, -1.0f, 1.0f); // the fit strays up to 2.4e-7 above 1
}

} // namespace FastMath
