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

// On Linux x86-64 the voices' per-sample work is built three times, for
// processors with AVX-512 (x86-64-v4), with AVX2 (x86-64-v3) and for any other,
// and the loader picks one. The lanes of several voices also come eight
// doubles to a register for AVX-512, which the synthesiser picks when it
// starts. All compute the same values: the voice's file is built without fused
// multiply-adds. Functions inlined into a cloned one are built for each copy.
// ThreadSanitizer builds keep one copy, as its runtime is not running yet when
// the loader picks. Builds with clang before 18 (the fuzz build's clang 14)
// keep one copy too: it names the copies' dispatcher "<function>.ifunc", so a
// call from another file, which uses the plain name, has nothing to link to.
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define VELMORIN_THREAD_SANITIZER 1
 #endif
#endif
#if defined (__SANITIZE_THREAD__)
 #define VELMORIN_THREAD_SANITIZER 1
#endif

#if defined (__x86_64__) && defined (__linux__) && (defined (__GNUC__) || defined (__clang__)) \
    && ! defined (VELMORIN_THREAD_SANITIZER) && (! defined (__clang__) || __clang_major__ >= 18)
 #define VELMORIN_RENDER_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
 #define VELMORIN_RENDER_AVX512 __attribute__ ((target ("arch=x86-64-v4")))
 #define VELMORIN_HAS_AVX512_COPY 1
#else
 #define VELMORIN_RENDER_CLONES
 #define VELMORIN_HAS_AVX512_COPY 0
#endif

// A few instructions of the AVX-512 copy are written in assembly, where the
// compiler's own choice is slower. GCC only: clang checks the registers of an
// assembly statement for the function it is written in, before inlining it
// into the AVX-512 copy, and finds no 512-bit registers there.
#if VELMORIN_HAS_AVX512_COPY && ! defined (__clang__)
 #define VELMORIN_AVX512_ASSEMBLY 1
#else
 #define VELMORIN_AVX512_ASSEMBLY 0
#endif

namespace Lanes
{
#if VELMORIN_HAS_AVX512_COPY
// Whether this processor runs the AVX-512 copy: the features of x86-64-v4.
inline bool avx512Available() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
        && __builtin_cpu_supports ("avx512bw") && __builtin_cpu_supports ("avx512dq")
        && __builtin_cpu_supports ("avx512cd") && __builtin_cpu_supports ("avx2")
        && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("bmi2");
}
#endif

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
        Vector v {};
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
// the second into second. A pair is fetched by one load, and the pairs are
// sorted into the two vectors by shuffles in registers.
template <typename Double, typename Index>
inline void gatherPairs (const double (*table)[2], const Index& index, Double& first, Double& second) noexcept
{
    typedef double Pair __attribute__ ((vector_size (16)));
    typedef double Quad __attribute__ ((vector_size (32)));

    if constexpr (widthOf<Double> == 1)
    {
        first = table[index][0];
        second = table[index][1];
    }
    else
    {
        // Byte offsets, shifted in the vector rather than lane by lane.
        const auto offsets = index << 4;
        const auto pairAt = [&] (int i) -> const Pair&
        { return *reinterpret_cast<const Pair*> (reinterpret_cast<const char*> (table) + offsets[i]); };

        // The even lanes' pairs side by side, and the odd lanes'; then the
        // first values of each, interleaved, and the second.
        Double even, odd;
#if VELMORIN_AVX512_ASSEMBLY
        if constexpr (widthOf<Double> == 8)
        {
            // Only the AVX-512 copy has eight lanes. Each pair is loaded straight
            // into its place, where the compiler would join pairs by two shuffles.
            asm ("vmovupd %1, %x0\n\tvinsertf64x2 $1, %2, %t0, %t0\n\t"
                 "vinsertf64x2 $2, %3, %g0, %g0\n\tvinsertf64x2 $3, %4, %g0, %g0"
                 : "=v" (even) : "m" (pairAt (0)), "m" (pairAt (2)), "m" (pairAt (4)), "m" (pairAt (6)));
            asm ("vmovupd %1, %x0\n\tvinsertf64x2 $1, %2, %t0, %t0\n\t"
                 "vinsertf64x2 $2, %3, %g0, %g0\n\tvinsertf64x2 $3, %4, %g0, %g0"
                 : "=v" (odd) : "m" (pairAt (1)), "m" (pairAt (3)), "m" (pairAt (5)), "m" (pairAt (7)));
        }
        else
#endif
        {
            const Quad even01 = __builtin_shufflevector (pairAt (0), pairAt (2), 0, 1, 2, 3);
            const Quad odd01 = __builtin_shufflevector (pairAt (1), pairAt (3), 0, 1, 2, 3);
            if constexpr (widthOf<Double> == 4)
            {
                even = even01;
                odd = odd01;
            }
            else
            {
                static_assert (widthOf<Double> == 8);
                const Quad even23 = __builtin_shufflevector (pairAt (4), pairAt (6), 0, 1, 2, 3);
                const Quad odd23 = __builtin_shufflevector (pairAt (5), pairAt (7), 0, 1, 2, 3);
                even = __builtin_shufflevector (even01, even23, 0, 1, 2, 3, 4, 5, 6, 7);
                odd = __builtin_shufflevector (odd01, odd23, 0, 1, 2, 3, 4, 5, 6, 7);
            }
        }

        if constexpr (widthOf<Double> == 4)
        {
            first = __builtin_shufflevector (even, odd, 0, 4, 2, 6);
            second = __builtin_shufflevector (even, odd, 1, 5, 3, 7);
        }
        else
        {
            first = __builtin_shufflevector (even, odd, 0, 8, 2, 10, 4, 12, 6, 14);
            second = __builtin_shufflevector (even, odd, 1, 9, 3, 11, 5, 13, 7, 15);
        }
    }
}

// Rows become columns: rows[i][j] takes what rows[j][i] held. Turns a run of
// samples of each lane into the lanes of each sample, and back.
template <typename Float, std::size_t n>
inline void transpose (Float (&rows)[n]) noexcept
{
    static_assert (n == (std::size_t) widthOf<Float>);

    if constexpr (n == 4)
    {
        const Float t0 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
        const Float t1 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
        const Float t2 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
        const Float t3 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
        rows[0] = __builtin_shufflevector (t0, t2, 0, 1, 4, 5);
        rows[1] = __builtin_shufflevector (t0, t2, 2, 3, 6, 7);
        rows[2] = __builtin_shufflevector (t1, t3, 0, 1, 4, 5);
        rows[3] = __builtin_shufflevector (t1, t3, 2, 3, 6, 7);
    }
    else if constexpr (n == 8)
    {
        // Pairs, then quads within each half, then the halves.
        Float t[8], u[8];
        for (int i = 0; i < 8; i += 2)
        {
            t[i] = __builtin_shufflevector (rows[i], rows[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            t[i + 1] = __builtin_shufflevector (rows[i], rows[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        for (int i = 0; i < 8; i += 4)
        {
            for (int k = 0; k < 2; ++k)
            {
                u[i + k] = __builtin_shufflevector (t[i + k], t[i + k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
                u[i + k + 2] = __builtin_shufflevector (t[i + k], t[i + k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            }
        }
        // u[0 .. 3] hold samples 0, 2, 1, 3 (and 4, 6, 5, 7) of lanes 0 to 3;
        // u[4 .. 7] the same of lanes 4 to 7.
        constexpr int order[4] = { 0, 2, 1, 3 };
        for (int k = 0; k < 4; ++k)
        {
            rows[k] = __builtin_shufflevector (u[order[k]], u[4 + order[k]], 0, 1, 2, 3, 8, 9, 10, 11);
            rows[k + 4] = __builtin_shufflevector (u[order[k]], u[4 + order[k]], 4, 5, 6, 7, 12, 13, 14, 15);
        }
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
#if VELMORIN_AVX512_ASSEMBLY
    // Eight or sixteen floats: only the AVX-512 copy, where the compiler builds
    // each select as a compare and a blend, on the filter's chain from one
    // sample to the next. vmaxps a, b gives a > b ? a : b, so the same values.
    if constexpr (std::is_same_v<Vector, Of<8>::Float> || std::is_same_v<Vector, Of<16>::Float>)
    {
        Vector raised, clamped;
        asm ("vmaxps %2, %1, %0" : "=v" (raised) : "v" (low), "v" (x));
        asm ("vminps %2, %1, %0" : "=v" (clamped) : "v" (high), "v" (raised));
        return clamped;
    }
#endif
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
