/*
 * Measures the FastMath functions against the standard library's long double ones and holds the
 * worst error found under a fixed bound. The float functions go through a shared sweep that
 * returns both kinds of error, and each test picks the kind that suits the function. The double
 * functions have loops of their own, spaced to suit their ranges. Exact results, such as those at
 * zero, infinity and powers of two, are checked separately.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace
{
// The largest absolute and relative differences from the long double function
// over a dense sweep of float arguments.
struct Errors
{
    double absolute = 0.0, relative = 0.0;
};

Errors sweep (double from, double to, double step, const std::function<float (float)>& fast,
              const std::function<long double (long double)>& exact)
{
    Errors e;
    for (auto x = from; x <= to; x += step)
    {
        // The reference is taken at the rounded float, not at x, so rounding the argument doesn't
        // count as an error of the function.
        const auto xf = (float) x;
        const auto reference = exact (xf);
        const auto difference = std::abs ((long double) fast (xf) - reference);
        e.absolute = std::max (e.absolute, (double) difference);
        // A zero reference has no relative error; the absolute one above still counts it.
        if (reference != 0.0L)
            e.relative = std::max (e.relative, (double) (difference / std::abs (reference)));
    }
    return e;
}
}

TEST (FastMath, OscillatorSineMatchesTheLibraryOverEveryPhaseInUse)
{
    // Phases an oscillator holds (0 to 2 pi and a step either side), and far beyond.
    for (const auto& [from, to] : { std::pair { -1.0, 7.5 }, std::pair { -300.0, 300.0 }, std::pair { 1e6, 1e6 + 10.0 } })
    {
        double worst = 0.0;
        // The step scales with the range, so each gets about 70000 phases: 1.2e-4 apart in the
        // first, 8.6e-3 in the second.
        for (auto phase = from; phase <= to; phase += 1.0e-4 * (to - from) / 7.0)
            worst = std::max (worst, (double) std::abs (FastMath::sin (phase) - std::sin ((long double) phase)));
        EXPECT_LT (worst, 3e-16) << from << " .. " << to;
    }
}

TEST (FastMath, DoubleLogAndExpStayWithinTheirStatedErrors)
{
    // The pitch curve counts on these bounds to tell which float the library's
    // curve rounds to. log: arguments from 2^-60 to 4, densest where a series
    // or a reduction changes hands (1, sqrt (1/2), and powers of 2 near them).
    long double worstLog = 0.0L;
    // Multiplying keeps the spacing even in every octave, about 69000 arguments each; a fixed step
    // would pass over the small ones.
    for (auto x = 0x1p-60; x < 4.0; x *= 1.00001)
        worstLog = std::max (worstLog, std::abs ((FastMath::log (x) - std::log ((long double) x)) / std::log ((long double) x)));
    for (const auto centre : { 1.0, 0.70710678118654752, 0.5, 1.41421356237309505 })
        for (int i = -100000; i <= 100000; ++i)
        {
            const auto x = centre * (1.0 + i * 1e-12);
            // log (1) is 0, which would divide by zero here; it is checked exactly below.
            if (x != 1.0)
                worstLog = std::max (worstLog, std::abs ((FastMath::log (x) - std::log ((long double) x)) / std::log ((long double) x)));
        }
    EXPECT_LT (worstLog, 1e-15L);

    long double worstExp = 0.0L;
    // Within 700 either way the result stays a finite, normal double; exp overflows just under
    // 710.
    for (auto x = -700.0; x <= 700.0; x += 1.00001e-3)
        worstExp = std::max (worstExp, std::abs ((FastMath::exp (x) - std::exp ((long double) x)) / std::exp ((long double) x)));
    EXPECT_LT (worstExp, 5e-16L);
    EXPECT_EQ (FastMath::exp (0.0), 1.0);
    EXPECT_EQ (FastMath::log (1.0), 0.0);
}

TEST (FastMath, FloatFunctionsStayWithinTheirStatedErrors)
{
    EXPECT_LT (sweep (-30.0, 30.0, 1e-4, FastMath::tanh<float>, [] (long double x) { return std::tanh (x); }).absolute, 4e-7);
    // Relative, because the results run from 2^-126 to 2^126. log2 is judged by absolute error, as
    // its result passes through 0 at 1.
    EXPECT_LT (sweep (-126.0, 126.0, 1e-3, FastMath::exp2, [] (long double x) { return std::exp2 (x); }).relative, 3e-7);
    // At 1e-30 the result is about -99.7, where neighbouring floats are already 7.6e-6 apart,
    // hence the wider bound than near 1.
    EXPECT_LT (sweep (1e-30, 1e3, 1e-3, FastMath::log2, [] (long double x) { return std::log2 (x); }).absolute, 8e-6);
    EXPECT_LT (sweep (0.25, 4.0, 1e-5, FastMath::log2, [] (long double x) { return std::log2 (x); }).absolute, 2e-7);

    // The amplitude curve: bases 0 to 1, exponents 1 to 40.
    for (const auto exponent : { 1.001f, 1.5f, 3.3f, 12.7f, 40.0f })
    {
        const auto e = sweep (0.0, 1.0, 1e-5, [exponent] (float b) { return FastMath::pow (b, exponent); },
                              [exponent] (long double b) { return std::pow (b, (long double) exponent); });
        // Absolute, since a result cut to 0 under 2^-126 would have a relative error of 1.
        EXPECT_LT (e.absolute, 2e-7) << exponent;
    }
}

TEST (FastMath, FloatFunctionsAtTheEdgesOfTheirRanges)
{
    const auto infinity = std::numeric_limits<float>::infinity();

    EXPECT_EQ (FastMath::tanh (0.0f), 0.0f);
    EXPECT_EQ (FastMath::tanh (infinity), 1.0f);
    EXPECT_EQ (FastMath::tanh (-1e30f), -1.0f);
    // The error bound alone would let a result slightly above 1 through.
    for (auto x = 0.0f; x < 20.0f; x += 1e-3f)
        ASSERT_LE (std::abs (FastMath::tanh (x)), 1.0f) << x;
    EXPECT_TRUE (std::isnan (FastMath::tanh (std::nanf (""))));

    EXPECT_EQ (FastMath::exp2 (0.0f), 1.0f);
    EXPECT_EQ (FastMath::exp2 (-126.0f), std::ldexp (1.0f, -126));
    EXPECT_EQ (FastMath::log2 (0.5f), -1.0f);

    EXPECT_EQ (FastMath::pow (0.0f, 2.0f), 0.0f);
    EXPECT_EQ (FastMath::pow (1e-39f, 1.5f), 0.0f);   // a subnormal base
    EXPECT_EQ (FastMath::pow (0.5f, 30.0f), std::ldexp (1.0f, -30));
    EXPECT_EQ (FastMath::pow (1e-3f, 40.0f), 0.0f);   // under 2^-126
    // The tolerance admits 1 or the float just below it, 6e-8 away, but not the one above, 1.2e-7
    // away.
    EXPECT_NEAR (FastMath::pow (1.0f, 40.0f), 1.0f, 1e-7);
}
