#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Several voices' samples side by side, one vector lane per voice, through the
// vector extensions of GCC and clang. Width 1 is plain double and float, so one
// piece of code serves a single voice and a bank of them. Each lane performs
// the operations of one voice in the same order, so every width computes the
// same values.
//
// Vectors are passed by reference: clang refuses 32-byte vectors as arguments
// by value where AVX is not enabled (the plain copy of the renderer).

// On Linux x86-64 the voices' per-sample work is built twice, for processors
// with AVX2 (x86-64-v3) and for any other, and the loader picks one. Both
// compute the same values: the voice's file is built without fused
// multiply-adds. Functions inlined into a cloned one are built for both.
// ThreadSanitizer builds keep one copy, as its runtime is not running yet when
// the loader picks.
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VELMORIN_THREAD_SANITIZER 1
 #endif
#endif
#if defined (__SANITIZE_THREAD__)
 #define VELMORIN_THREAD_SANITIZER 1
#endif

#if defined (__x86_64__) && defined (__linux__) && (defined (__GNUC__) || defined (__clang__)) \
    && ! defined (VELMORIN_THREAD_SANITIZER)
 #define VELMORIN_RENDER_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define VELMORIN_RENDER_CLONES
#endif

namespace Lanes
{
template <int width>
struct Of
{
    typedef double Double __attribute__ ((vector_size (8 * width)));
    typedef float Float __attribute__ ((vector_size (4 * width)));
    // What comparisons of Double give: all bits set in a lane where true.
    typedef std::int64_t DoubleMask __attribute__ ((vector_size (8 * width)));
};

template <>
struct Of<1>
{
    using Double = double;
    using Float = float;
    using DoubleMask = bool;
};

template <typename Vector>
constexpr int laneCount() noexcept
{
    if constexpr (std::is_arithmetic_v<Vector>)
        return 1;
    else
        return (int) (sizeof (Vector) / sizeof (Vector {}[0]));
}

template <typename Vector>
constexpr int widthOf = laneCount<Vector>();

template <typename Vector, typename Scalar>
inline Vector splat (Scalar x) noexcept
{
    if constexpr (widthOf<Vector> == 1)
    {
        return x;
    }
    else
    {
        Vector v;
        for (int i = 0; i < widthOf<Vector>; ++i)
            v[i] = x;
        return v;
    }
}

// One lane's value. A mask lane is set to all bits (true) or none.
template <typename Vector>
inline auto lane (const Vector& v, int i) noexcept
{
    if constexpr (widthOf<Vector> == 1)
        return v;
    else
        return v[i];
}

template <typename Vector, typename Scalar>
inline void setLane (Vector& v, int i, Scalar x) noexcept
{
    if constexpr (widthOf<Vector> == 1)
        v = x;
    else if constexpr (std::is_same_v<Scalar, bool>)
        v[i] = x ? -1 : 0;
    else
        v[i] = x;
}

// Each lane's pair of the table at its index, the first values into first and
// the second into second. A pair is fetched by one load, and four pairs are
// sorted into the two vectors by shuffles in registers.
template <typename Double, typename Index>
inline void gatherPairs (const double (*table)[2], const Index& index, Double& first, Double& second) noexcept
{
    if constexpr (widthOf<Double> == 1)
    {
        first = table[index][0];
        second = table[index][1];
    }
    else
    {
        static_assert (widthOf<Double> == 4);
        typedef double Pair __attribute__ ((vector_size (16)));
        Pair p[4];
        for (int i = 0; i < 4; ++i)
            std::memcpy (&p[i], table[index[i]], sizeof (Pair));

        const Double lanes02 = __builtin_shufflevector (p[0], p[2], 0, 1, 2, 3);
        const Double lanes13 = __builtin_shufflevector (p[1], p[3], 0, 1, 2, 3);
        first = __builtin_shufflevector (lanes02, lanes13, 0, 4, 2, 6);
        second = __builtin_shufflevector (lanes02, lanes13, 1, 5, 3, 7);
    }
}

// mask ? a : b in every lane.
template <typename Mask, typename Vector>
inline Vector select (const Mask& mask, const Vector& a, const Vector& b) noexcept
{
    return mask ? a : b;
}

// As std::clamp, lane by lane (a NaN stays NaN).
template <typename Vector, typename Scalar>
inline Vector clamp (const Vector& x, Scalar lo, Scalar hi) noexcept
{
    const auto low = splat<Vector> (lo), high = splat<Vector> (hi);
    const auto raised = select (x < low, low, x);
    return select (high < raised, high, raised);
}

inline double toDouble (float x) noexcept { return (double) x; }
inline float toFloat (double x) noexcept { return (float) x; }

// Lane by lane: GCC builds this with one instruction, where it splits
// __builtin_convertvector from float to double into halves.
template <typename Float, std::size_t... lanes>
inline auto toDouble (const Float& x, std::index_sequence<lanes...>) noexcept
{
    return typename Of<widthOf<Float>>::Double { (double) x[lanes]... };
}

template <typename Float>
inline auto toDouble (const Float& x) noexcept
{
    return toDouble (x, std::make_index_sequence<(std::size_t) widthOf<Float>>());
}

template <typename Double>
inline auto toFloat (const Double& x) noexcept
{
    return __builtin_convertvector (x, typename Of<widthOf<Double>>::Float);
}

// The bits of each lane's value as an integer.
inline std::int64_t bitsOf (double x) noexcept
{
    std::int64_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

template <typename Double>
inline auto bitsOf (const Double& x) noexcept
{
    return (typename Of<widthOf<Double>>::DoubleMask) x;
}
} // namespace Lanes
