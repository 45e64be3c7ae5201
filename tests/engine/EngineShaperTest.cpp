#include "engine/Shaper.h"
#include "reference/ShaperCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

// Expected values come from the curves written out in double precision.
namespace
{
using shaper_curves::curves;
using shaper_curves::name;
using shaper_curves::tubeBias;
using shaper_curves::tubeNorm;

float shape (int model, float x) { return zr::Shaper::process (static_cast<zr::ShapeModel> (model), x); }
} // namespace

TEST (EngineShaper, FollowsEachModelsCurve)
{
    const float inputs[] { -40.0f,  -7.5f, -2.0f, -1.1f, -0.6f, -0.25f, -1.0e-3f, 0.0f,
                           1.0e-3f, 0.2f,  0.5f,  0.9f,  1.3f,  3.0f,   12.0f,    250.0f };

    for (int model = 0; model < zr::numShapeModels; ++model)
        for (const auto x : inputs)
        {
            const auto expected = curves[model]((double) x);
            EXPECT_NEAR (shape (model, x), expected, 2.0e-6 * std::max (1.0, std::abs (expected)))
                << name (model) << " at " << x;
        }
}

TEST (EngineShaper, SilenceStaysSilentAndSlopesAtZero)
{
    constexpr float h = 1.0e-3f;
    for (int model = 0; model < zr::numShapeModels; ++model)
    {
        const auto slope = shaper_curves::slopeAtZero[model];
        EXPECT_EQ (shape (model, 0.0f), 0.0f) << name (model);
        EXPECT_NEAR (shape (model, h) / h, slope.above, 5.0e-3) << name (model);
        EXPECT_NEAR (shape (model, -h) / -h, slope.below, 5.0e-3) << name (model);
    }
}

TEST (EngineShaper, LimitsAndLandmarks)
{
    const auto pi = std::numbers::pi_v<float>;
    const auto tubeHigh = (1.0 - tubeBias()) * tubeNorm();
    const auto tubeLow = (-1.0 - tubeBias()) * tubeNorm();

    struct Case
    {
        int model;
        float x;
        double expected;
        double tolerance;
    };
    const Case cases[] {
        { 0, 30.0f, tubeHigh, 1.0e-5 }, // about 0.748
        { 0, -30.0f, tubeLow, 1.0e-5 }, // about -1.507
        { 1, 1.0f, 1.0 / std::sqrt (2.0), 1.0e-6 },
        { 1, 1.0e4f, 1.0, 1.0e-6 },
        { 1, -1.0e4f, -1.0, 1.0e-6 },
        { 2, 50.0f, 1.0, 1.0e-6 },
        { 2, -50.0f, -1.0, 1.0e-6 },
        { 3, 10.0f, shaper_curves::fuzz::gainAbove, 1.0e-6 },
        { 3, -10.0f, -shaper_curves::fuzz::gainBelow, 1.0e-6 },
        { 4, pi / 2.8f, 1.0, 1.0e-6 },
        { 4, pi / 1.4f, 0.0, 1.0e-6 },
        { 4, -pi / 2.8f, -1.0, 1.0e-6 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (shape (c.model, c.x), c.expected, c.tolerance) << name (c.model) << " at " << c.x;
}

TEST (EngineShaper, ShapesOfTheCurves)
{
    // Tape and Transistor are odd and bounded by 1, Transistor with the harder knee;
    // Fold turns back past pi / 2.8; Tube and Fuzz are lopsided.
    for (float x = 0.05f; x < 20.0f; x *= 1.3f)
    {
        for (const int model : { 1, 2 })
        {
            EXPECT_EQ (shape (model, -x), -shape (model, x)) << name (model) << " at " << x;
            EXPECT_LE (std::abs (shape (model, x)), 1.0f) << name (model) << " at " << x;
        }
        EXPECT_GE (shape (2, x), shape (1, x)) << "knee at " << x;
        EXPECT_GT (-shape (0, -x), shape (0, x)) << "Tube asymmetry at " << x;
        if (x < 2.0f) // both halves of Fuzz reach 1 in single precision beyond this
        {
            EXPECT_GT (-shape (3, -x) / shaper_curves::fuzz::gainBelow, shape (3, x) / shaper_curves::fuzz::gainAbove)
                << "Fuzz steeper below at " << x;
        }
    }

    const auto foldPeak = std::numbers::pi_v<float> / 2.8f;
    EXPECT_GT (shape (4, foldPeak), shape (4, foldPeak * 1.2f));
    EXPECT_GT (shape (4, foldPeak), shape (4, foldPeak * 0.8f));
}

TEST (EngineShaper, ExtremeInputsSaturateInsteadOfCollapsing)
{
    // x * x or its cube overflows single precision long before these values. (The
    // Transistor exponent is 0.16666667, a hair above 1/6, so its curve sits a few
    // parts in 10^7 below 1 out here.)
    for (const float x : { 1.0e7f, 1.0e20f, 3.0e38f, std::numeric_limits<float>::infinity() })
        for (const int model : { 1, 2 })
        {
            EXPECT_NEAR (shape (model, x), 1.0f, 1.0e-6f) << name (model) << " at " << x;
            EXPECT_NEAR (shape (model, -x), -1.0f, 1.0e-6f) << name (model) << " at " << -x;
        }
}

TEST (EngineShaper, TubeConstantsAreTheCurvesOwnInSinglePrecision)
{
    // Held as literals so nothing is computed on the audio thread; they must be exactly
    // what the C library gives.
    const auto tb = std::tanh (0.35f);
    EXPECT_EQ (zr::Shaper::tubeBias, tb);
    EXPECT_EQ (zr::Shaper::tubeNorm, 1.0f / (1.0f - tb * tb));
}

TEST (EngineShaper, UnknownModelsPassTheInputThrough)
{
    for (const int model : { -1, zr::numShapeModels, 42 })
        for (const float x : { -3.0f, 0.0f, 0.4f, 17.0f })
            EXPECT_EQ (shape (model, x), x) << "model " << model;
}
