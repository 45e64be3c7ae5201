// The four-at-a-time transfer curves against the exact curves, computed in double
// independently of both implementations, and against the plain curves.
#include "engine/FastShaper.h"
#include "engine/Shaper.h"
#include "reference/ShaperCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
//==============================================================================
// Transfer curves: the exact curves in double, independently of both implementations.

double exactCurve (int model, double x)
{
    using zr::ShapeModel;
    namespace fuzz = shaper_curves::fuzz;
    switch (static_cast<ShapeModel> (model))
    {
        case ShapeModel::tube:
            return (std::tanh (x + 0.35) - std::tanh (0.35)) / (1.0 - std::tanh (0.35) * std::tanh (0.35));
        case ShapeModel::tape:
        {
            const auto v = std::clamp (x, -1.0e6, 1.0e6);
            return v / std::sqrt (v * v + 1.0);
        }
        case ShapeModel::transistor:
        {
            const auto v = std::clamp (x, -1.0e6, 1.0e6);
            return v / std::pow (std::pow (v, 6.0) + 1.0, (double) 0.16666667f);
        }
        case ShapeModel::fuzz:
            return x >= 0.0 ? fuzz::gainAbove * std::tanh (fuzz::slope * x)
                            : -fuzz::gainBelow * std::tanh (-fuzz::slope * x / fuzz::kneeBelow);
        case ShapeModel::fold: return std::sin ((double) (1.4f * (float) x)); // the float argument the curve forms
    }
    return std::nan ("");
}

// Every input class: a dense sweep where the curves bend, powers of ten up to the
// largest float, the smallest normals and denormals, zeros and infinities.
std::vector<float> curveInputs()
{
    std::vector<float> xs;
    for (int i = -400000; i <= 400000; ++i)
        xs.push_back ((float) i * 5.0e-5f); // -20 .. 20
    for (float m = 1.0e-45f; std::isfinite (m); m = std::max (m * 1.37f, std::nextafter (m, 1.0f)))
    {
        xs.push_back (m);
        xs.push_back (-m);
    }
    for (const float x : { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::max(), 8191.9f, 8192.0f, 8192.5f, 1.0e6f, 2.6e6f })
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    while (xs.size() % 4 != 0)
        xs.push_back (0.0f);
    return xs;
}

// Worst absolute error over the whole input range of each curve, and the relative
// error for inputs below 1e-3. The bounds are what this implementation guarantees; the largest error
// seen is printed.
TEST (EngineFastShaper, EveryCurveIsWithinAUnitOrTwoOfTheExactCurveOverTheWholeRange)
{
    const auto xs = curveInputs();
    // Two units in the last place at the curves' largest outputs (1.5), which the
    // float steps around the library call already take; the library's own tanh is
    // up to about three units from the exact curve.
    constexpr double absoluteBound = 2.5e-7, libraryBound = 4.0e-7, relativeBound = 2.5e-7;

    for (int model = 0; model < zr::numShapeModels; ++model)
    {
        const auto* const name = zr::shapeModels[model].name;
        double worstAbsolute = 0.0, worstRelative = 0.0, worstLibrary = 0.0;
        float worstAt = 0.0f;
        for (size_t i = 0; i < xs.size(); i += 4)
        {
            const auto y = zr::FastShaper::process (static_cast<zr::ShapeModel> (model),
                                                    zr::simd::load (xs.data() + i));
            for (int lane = 0; lane < 4; ++lane)
            {
                const auto x = xs[i + (size_t) lane];
                const auto exact = exactCurve (model, (double) x);
                const auto got = (double) y[lane];
                if (std::isnan (exact))
                {
                    EXPECT_TRUE (std::isnan (got)) << name << " at " << x;
                    continue;
                }
                const auto error = std::abs (got - exact);
                if (error > worstAbsolute)
                {
                    worstAbsolute = error;
                    worstAt = x;
                }
                // Tiny inputs against their own scale, down to the smallest normal output.
                // (Not Tube: x + 0.35 already rounds them away in float, in the library
                // version as much as here.)
                if (model != 0 && std::abs (exact) >= (double) std::numeric_limits<float>::min()
                    && std::abs (x) < 1.0e-3f)
                    worstRelative = std::max (worstRelative, error / std::abs (exact));
                worstLibrary =
                    std::max (worstLibrary,
                              std::abs (got - (double) zr::Shaper::process (static_cast<zr::ShapeModel> (model), x)));
                // Where tanh has rounded to +-1 for good, the curves saturate exactly as the
                // library's do: a unit off there would be the same error on every loud
                // sample, an offset rather than noise.
                if ((model == 0 || model == 3) && std::abs (x) >= 10.0f && std::isfinite (x))
                {
                    EXPECT_EQ (y[lane], zr::Shaper::process (static_cast<zr::ShapeModel> (model), x))
                        << name << " at " << x;
                }
            }
        }
        std::printf ("    %-10s worst absolute error %.3g (at %g), relative %.3g; against the float library %.3g\n",
                     name, worstAbsolute, (double) worstAt, worstRelative, worstLibrary);
        EXPECT_LE (worstAbsolute, absoluteBound) << name << " at " << worstAt;
        EXPECT_LE (worstRelative, relativeBound) << name;
        EXPECT_LE (worstLibrary, libraryBound) << name;
    }
}

TEST (EngineFastShaper, TubeConstantsAreTheLibrarysOwn)
{
    const auto tb = std::tanh (0.35f);
    EXPECT_EQ (zr::fastcurve::tubeBias, tb);
    EXPECT_EQ (zr::fastcurve::tubeNorm, 1.0f / (1.0f - tb * tb));
}
} // namespace
