#pragma once

// The curve loops, compiled in each file that builds a set of CurveKernels (once per
// instruction set). Everything here lives in that build's own namespace.

#include "engine/CurveKernels.h"
#include "engine/FastShaper.h"
#include "engine/HighCurves.h"

#include <utility>

namespace zr
{
inline namespace ZR_SIMD_BUILD
{
    namespace kernels
    {
        // Whole registers, then (with eight lanes) the last four values in the low half.
        template <typename Step>
        void inRegisters (int count, Step&& step) noexcept
        {
            int i = 0;
            for (; i + simd::lanes <= count; i += simd::lanes)
                step (
                    i, [] (const float* p) { return simd::load (p); },
                    [] (float* p, simd::F4 v) { simd::store (p, v); });
#if ZR_SIMD_LANES == 8
            if (i < count)
                step (
                    i, [] (const float* p) { return simd::loadLow (p); },
                    [] (float* p, simd::F4 v) { simd::storeLow (p, v); });
#endif
        }

        template <ShapeModel Model>
        void highCurve (float* values, int count) noexcept
        {
            inRegisters (count, [values] (int q, auto load, auto store) {
                store (values + q, highcurve::shape<Model> (load (values + q)));
            });
        }

        // A value whose level gain is not above 0 adds nothing, exactly as a skipped
        // band does.
        template <ShapeModel Model>
        void standardBand (const float* band, const float* drive, const float* level, const float* bandMix,
                           float* shaped, int count) noexcept
        {
            using namespace simd;
            inRegisters (count, [=] (int i, auto load, auto store) {
                const F4 s = load (band + i);
                const F4 gl = load (level + i);
                const F4 y = fastcurve::shape<Model> (load (drive + i) * s);
                const F4 contribution = gl * (s + (y - s) * load (bandMix + i));
                store (shaped + i, load (shaped + i) + select (gl > 0.0f, contribution, splat (0.0f)));
            });
        }

        template <int... M>
        constexpr std::array<CurveKernels::HighCurve, numShapeModels>
        highCurves (std::integer_sequence<int, M...>) noexcept
        {
            return { &highCurve<static_cast<ShapeModel> (M)>... };
        }

        template <int... M>
        constexpr std::array<CurveKernels::StandardBand, numShapeModels>
        standardBands (std::integer_sequence<int, M...>) noexcept
        {
            return { &standardBand<static_cast<ShapeModel> (M)>... };
        }

        constexpr auto models = std::make_integer_sequence<int, numShapeModels> {};

        constexpr CurveKernels table (SimdPath path) noexcept
        {
            return { highCurves (models), standardBands (models), path };
        }
    } // namespace kernels
} // namespace ZR_SIMD_BUILD
} // namespace zr
