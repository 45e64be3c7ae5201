#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#if defined(__FMA__) || defined(__AVX2__)
    #include <immintrin.h>
#endif

#if ! defined(__GNUC__)
    #error "Vec4.h relies on the GCC/Clang vector extensions"
#endif

// The curves are compiled once per instruction set (see CurveKernels.h); each build's
// inline functions live in a namespace of their own, so the linker never takes one
// build's copy for another's. (A build with other floating-point flags names its own.)
// ZR_SIMD_LANES=8 (AVX2 builds only) widens the registers below to eight lanes, so the
// curves written for them run eight at a time; the names stay, F4 being a register.
#if ! defined(ZR_SIMD_LANES)
    #define ZR_SIMD_LANES 4
#endif
#if ZR_SIMD_LANES == 8 && ! defined(__AVX2__)
    #error "eight lanes need AVX2"
#endif
#if defined(ZR_SIMD_BUILD)
#elif defined(__AVX2__) && defined(__FMA__)
    #if ZR_SIMD_LANES == 8
        #define ZR_SIMD_BUILD avx2x8
    #else
        #define ZR_SIMD_BUILD avx2
    #endif
#else
    #define ZR_SIMD_BUILD base
#endif

namespace zr::simd::inline ZR_SIMD_BUILD
{
// Four lanes in one register through the compiler's vector extensions: SSE2 on
// x86-64 (nothing newer, so the binary runs on any x86-64), NEON on ARM, plain code
// elsewhere. Every lane does exactly the IEEE operations written, so a lane computes
// what the same scalar expression computes.
inline constexpr int lanes = ZR_SIMD_LANES;
inline constexpr int registerBytes = 4 * lanes;
typedef float F4 __attribute__ ((vector_size (registerBytes)));
typedef std::int32_t I4 __attribute__ ((vector_size (registerBytes)));
typedef double D2 __attribute__ ((vector_size (registerBytes)));
typedef std::int64_t L2 __attribute__ ((vector_size (registerBytes)));
typedef std::uint32_t U4 __attribute__ ((vector_size (registerBytes)));

#if ZR_SIMD_LANES == 8
inline F4 splat (float x) noexcept { return F4 { x, x, x, x, x, x, x, x }; }
inline D2 splat (double x) noexcept { return D2 { x, x, x, x }; }

// Four values into the low lanes, the others 0, and the low lanes back: the last four
// of a count that is a multiple of four only.
inline F4 loadLow (const float* p) noexcept { return (F4) _mm256_zextps128_ps256 (_mm_loadu_ps (p)); }
inline void storeLow (float* p, F4 v) noexcept { _mm_storeu_ps (p, _mm256_castps256_ps128 ((__m256) v)); }
#else
inline F4 splat (float x) noexcept { return F4 { x, x, x, x }; }
inline D2 splat (double x) noexcept { return D2 { x, x }; }
#endif

inline F4 load (const float* p) noexcept
{
    F4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store (float* p, F4 v) noexcept { std::memcpy (p, &v, sizeof v); }

#if ZR_SIMD_LANES == 4
// One frame of N interleaved channels (N = 1 or 2) into the low lanes; the others are
// 0. (Straight register loads: a partial copy through memory would stall the loop on
// every sample.)
template <int N>
inline F4 loadFrame (const float* p) noexcept
{
    #if defined(__SSE2__)
    if constexpr (N == 1)
        return (F4) _mm_load_ss (p);
    else
        return (F4) _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
    #else
    F4 v {};
    std::memcpy (&v, p, sizeof (float) * N);
    return v;
    #endif
}

template <int N>
inline void storeFrame (float* p, F4 v) noexcept
{
    #if defined(__SSE2__)
    if constexpr (N == 1)
        _mm_store_ss (p, (__m128) v);
    else
        _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd ((__m128) v));
    #else
    std::memcpy (p, &v, sizeof (float) * N);
    #endif
}

// One sample from each of two channel buffers, in lanes 0 and 1.
inline F4 loadPair (const float* a, const float* b) noexcept
{
    #if defined(__SSE2__)
    return (F4) _mm_unpacklo_ps (_mm_load_ss (a), _mm_load_ss (b));
    #else
    return F4 { *a, *b, 0.0f, 0.0f };
    #endif
}

// Lanes picked from a (0-3) and b (4-7) by constant indices.
template <int L0, int L1, int L2, int L3>
inline F4 pick (F4 a, F4 b) noexcept
{
    #if defined(__clang__)
    return __builtin_shufflevector (a, b, L0, L1, L2, L3);
    #else
    return __builtin_shuffle (a, b, I4 { L0, L1, L2, L3 });
    #endif
}

// Two-lane halves of two registers put together.
inline F4 lowHalves (F4 a, F4 b) noexcept { return pick<0, 1, 4, 5> (a, b); }
inline F4 highHalves (F4 a, F4 b) noexcept { return pick<2, 3, 6, 7> (a, b); }
inline F4 lowHalfHighHalf (F4 a, F4 b) noexcept { return pick<0, 1, 6, 7> (a, b); }
inline F4 highHalfLowHalf (F4 a, F4 b) noexcept { return pick<2, 3, 4, 5> (a, b); }
inline F4 swapHalves (F4 a) noexcept { return pick<2, 3, 0, 1> (a, a); }

// The frame of N channels (N = 1 or 2) held in one half of a register.
template <int N, bool High>
inline void storeHalf (float* p, F4 v) noexcept
{
    storeFrame<N> (p, High ? swapHalves (v) : v);
}
#endif

// Lane-wise a where mask is set, b elsewhere (masks are the all-ones/all-zeros
// results of vector comparisons).
inline F4 select (I4 mask, F4 a, F4 b) noexcept { return (F4) ((mask & (I4) a) | (~mask & (I4) b)); }
inline D2 select (L2 mask, D2 a, D2 b) noexcept { return (D2) ((mask & (L2) a) | (~mask & (L2) b)); }
inline I4 select (I4 mask, I4 a, I4 b) noexcept { return (mask & a) | (~mask & b); }

// std::min (a, b), std::max (a, b) and std::clamp (v, lo, hi) lane by lane, with the same
// choice for every input, NaN and signed zeros included: min keeps a unless b < a, max keeps
// a unless a < b (SSE's min and max with the operands swapped decide exactly so).
inline F4 min (F4 a, F4 b) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_min_ps (b, a);
#elif defined(__SSE2__)
    return _mm_min_ps (b, a);
#else
    return select (b < a, b, a);
#endif
}

inline F4 max (F4 a, F4 b) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_max_ps (b, a);
#elif defined(__SSE2__)
    return _mm_max_ps (b, a);
#else
    return select (a < b, b, a);
#endif
}

// For lo <= hi.
inline F4 clamp (F4 v, F4 lo, F4 hi) noexcept { return min (max (v, lo), hi); }

// Lane-wise conversions: exact for integers of magnitude below 2^24, and to the nearest
// integer in the current rounding mode (ties to even by default, as the scalar double
// trick of juce::roundToInt also rounds).
inline F4 toFloat (I4 x) noexcept { return __builtin_convertvector(x, F4); }

inline I4 roundToInt (F4 x) noexcept
{
#if ZR_SIMD_LANES == 8
    return (I4) _mm256_cvtps_epi32 ((__m256) x);
#elif defined(__SSE2__)
    return (I4) _mm_cvtps_epi32 ((__m128) x);
#else
    return I4 { (std::int32_t) std::lrint (x[0]), (std::int32_t) std::lrint (x[1]), (std::int32_t) std::lrint (x[2]),
                (std::int32_t) std::lrint (x[3]) };
#endif
}

// a * b + c: fused, with one rounding, where the build has FMA (the AVX2 curves), two
// roundings otherwise.
inline F4 muladd (F4 a, F4 b, F4 c) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_fmadd_ps ((__m256) a, (__m256) b, (__m256) c);
#elif defined(__FMA__)
    return _mm_fmadd_ps ((__m128) a, (__m128) b, (__m128) c);
#else
    return a * b + c;
#endif
}

inline F4 abs (F4 x) noexcept { return (F4) ((I4) x & 0x7fffffff); }
inline F4 signOf (F4 x) noexcept { return (F4) ((I4) x & (std::int32_t) 0x80000000u); }
inline F4 withSign (F4 magnitude, F4 sign) noexcept { return (F4) ((I4) magnitude | (I4) sign); }

inline F4 sqrt (F4 x) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_sqrt_ps (x);
#elif defined(__SSE2__)
    return _mm_sqrt_ps (x);
#else
    return F4 { std::sqrt (x[0]), std::sqrt (x[1]), std::sqrt (x[2]), std::sqrt (x[3]) };
#endif
}

inline bool any (I4 mask) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_movemask_ps ((__m256) mask) != 0;
#elif defined(__SSE2__)
    return _mm_movemask_ps ((__m128) mask) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

inline bool all (I4 mask) noexcept
{
#if ZR_SIMD_LANES == 8
    return _mm256_movemask_ps ((__m256) mask) == 0xff;
#elif defined(__SSE2__)
    return _mm_movemask_ps ((__m128) mask) == 15;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}

// The low and high halves of the lanes in double, and back.
#if ZR_SIMD_LANES == 8
inline D2 lowToDouble (F4 x) noexcept { return (D2) _mm256_cvtps_pd (_mm256_castps256_ps128 ((__m256) x)); }
inline D2 highToDouble (F4 x) noexcept { return (D2) _mm256_cvtps_pd (_mm256_extractf128_ps ((__m256) x, 1)); }
inline F4 toFloat (D2 low, D2 high) noexcept
{
    return (F4) _mm256_set_m128 (_mm256_cvtpd_ps ((__m256d) high), _mm256_cvtpd_ps ((__m256d) low));
}
#else
inline D2 lowToDouble (F4 x) noexcept { return D2 { (double) x[0], (double) x[1] }; }
inline D2 highToDouble (F4 x) noexcept { return D2 { (double) x[2], (double) x[3] }; }
inline F4 toFloat (D2 low, D2 high) noexcept
{
    return F4 { (float) low[0], (float) low[1], (float) high[0], (float) high[1] };
}
#endif

// A function of doubles applied lane-wise to float registers, half the lanes at a time,
// its result rounded to float once.
template <typename Fn, typename... Args>
inline F4 inDouble (Fn&& fn, Args... xs) noexcept
{
    return toFloat (fn (lowToDouble (xs)...), fn (highToDouble (xs)...));
}
} // namespace zr::simd::inline ZR_SIMD_BUILD
