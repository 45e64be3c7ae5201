#pragma once

#include "engine/ShapeModel.h"

#include <array>

namespace zr
{
// The curve loops of both quality modes, one entry per model, compiled once for the
// SSE2 baseline and, on x86-64, once more for AVX2 with FMA. The engine picks a set
// when it is prepared: AVX2 where the processor has it, unless the environment
// variable ZR4_SIMD says "sse2" (so one machine runs both). The sets take the same
// steps; fused multiply-adds round differently, so renders may differ between
// processors by a few units in the last place of each curve value.
enum class SimdPath
{
    sse2,
    avx2
};

struct CurveKernels
{
    // High's curve over count values in place (count a multiple of 4).
    using HighCurve = void (*) (float* values, int count) noexcept;

    // Standard's band: shaped += level * (band + (curve (drive * band) - band) * bandMix)
    // where level > 0, over count values (a multiple of 4).
    using StandardBand = void (*) (const float* band, const float* drive, const float* level, const float* bandMix,
                                   float* shaped, int count) noexcept;

    std::array<HighCurve, numShapeModels> high;
    std::array<StandardBand, numShapeModels> standard;
    SimdPath path;

    // The SSE2 set, which every x86-64 processor runs.
    static const CurveKernels& baseline() noexcept;

    // The set this processor runs best, as ZR4_SIMD allows (read at each call).
    static const CurveKernels& best() noexcept;

    // The set of a path, or nullptr where this build or processor has none.
    static const CurveKernels* of (SimdPath path) noexcept;

    static const char* nameOf (SimdPath path) noexcept { return path == SimdPath::avx2 ? "avx2" : "sse2"; }
};

#if defined(ZR4_AVX2_KERNELS)
namespace detail
{
    extern const CurveKernels avx2Kernels;
    extern const std::array<CurveKernels::HighCurve, numShapeModels> avx2HighCurves;
} // namespace detail
#endif
} // namespace zr
