// The curve sets the engine dispatches to (SSE2 everywhere, AVX2 with FMA where the
// processor has both): each held to the double-precision curves over the whole input
// range full drive reaches, and the engine on one set held to the engine on the other
// in stereo and mono at full drive, every model, both quality modes.
#include "engine/CurveKernels.h"
#include "engine/Engine.h"
#include "reference/ShaperCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
using zr::CurveKernels;
using zr::ShapeModel;
using zr::SimdPath;

std::vector<const CurveKernels*> availableSets()
{
    std::vector<const CurveKernels*> sets;
    for (const auto path : { SimdPath::sse2, SimdPath::avx2 })
        if (const auto* set = CurveKernels::of (path))
            sets.push_back (set);
    return sets;
}

// Inputs from 0 to 20 (+24 dB of drive on a full-scale band reaches 15.8), dense near
// 0 and across the knees, both signs; a multiple of 4 long.
std::vector<float> curveInputs()
{
    std::vector<float> xs;
    for (float x = 1.0e-4f; x < 20.0f; x = std::max (std::nextafter (x, 30.0f), x * 1.00002f))
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    xs.push_back (0.0f);
    while (xs.size() % 4 != 0)
        xs.push_back (0.0f);
    return xs;
}

// Largest |curve - exact| over the inputs, for High's in-place curve and for Standard's
// band (drive = x on a band of 1, mixed fully in: 1 + (curve (x) - 1)). Fold's phase
// 1.4 x is formed in float, so a unit in its last place (1.4 |x| 2^-23 at most, 3.3e-6
// at 20) is granted on top.
struct CurveErrors
{
    double high = 0.0, standard = 0.0;
};

// The curves are taken in runs of 4 to 28 values, as the engine's chunks end on any
// multiple of 4: a set of wider registers must finish a run's last half register too.
CurveErrors curveErrors (const CurveKernels& set, int model, const std::vector<float>& xs)
{
    const auto count = (int) xs.size();
    std::vector<float> high = xs, ones (xs.size(), 1.0f), shaped (xs.size(), 0.0f);
    for (int start = 0, run = 0; start < count; start += 4 * (1 + run % 7), ++run)
    {
        const auto length = std::min (4 * (1 + run % 7), count - start);
        set.high[(size_t) model](high.data() + start, length);
        set.standard[(size_t) model](ones.data() + start, xs.data() + start, ones.data() + start, ones.data() + start,
                                     shaped.data() + start, length);
    }

    CurveErrors errors;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const auto exact = shaper_curves::curves[model]((double) xs[i]);
        const auto granted = model == (int) ShapeModel::fold ? 1.4 * std::abs ((double) xs[i]) * 0x1p-23 : 0.0;
        errors.high = std::max (errors.high, std::abs ((double) high[i] - exact) - granted);
        errors.standard = std::max (errors.standard, std::abs ((double) shaped[i] - exact) - granted);
    }
    return errors;
}

// Sets ZR4_SIMD (or clears it) for the engines prepared in its lifetime.
class ForcedPath
{
public:
    explicit ForcedPath (std::optional<SimdPath> path)
    {
        if (const char* old = std::getenv ("ZR4_SIMD"))
            previous = old;
        if (path.has_value())
            setenv ("ZR4_SIMD", CurveKernels::nameOf (*path), 1);
        else
            unsetenv ("ZR4_SIMD");
    }

    ~ForcedPath()
    {
        if (previous.has_value())
            setenv ("ZR4_SIMD", previous->c_str(), 1);
        else
            unsetenv ("ZR4_SIMD");
    }
    ForcedPath (const ForcedPath&) = delete;
    ForcedPath& operator= (const ForcedPath&) = delete;

private:
    std::optional<std::string> previous;
};

// Left: noise near full scale under a sweep; right: two quieter steady tones.
juce::AudioBuffer<float> stereoProgramme (double rate, int length)
{
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (11);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto sweep = std::sin (2.0 * juce::MathConstants<double>::pi * (150.0 + 8000.0 * t) * t);
        audio.setSample (0, i, (float) (0.4 * (2.0 * random.nextDouble() - 1.0) + 0.55 * sweep));
        audio.setSample (1, i,
                         (float) (0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                                  + 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 7300.0 * t)));
    }
    return audio;
}

// In blocks of 77 frames: at four times the rate a mono chunk then ends on half of an
// eight-lane register.
juce::AudioBuffer<float> render (SimdPath path, zr::Quality quality, ShapeModel model, double rate, int channels)
{
    zr::EngineSettings settings;
    settings.quality = quality;
    for (auto& band : settings.bands)
    {
        band.model = model;
        band.driveDb = 24.0f;
    }
    const ForcedPath forced (path);
    zr::Engine engine;
    engine.prepare (rate, 512, settings);
    EXPECT_EQ (engine.getSimdPath(), path);

    auto audio = stereoProgramme (rate, (int) (0.1 * rate));
    audio.setSize (channels, audio.getNumSamples(), true);
    constexpr int block = 77;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        float* pointers[] { audio.getWritePointer (0) + start,
                            channels > 1 ? audio.getWritePointer (1) + start : nullptr };
        engine.process (pointers, channels, std::min (block, audio.getNumSamples() - start), settings);
    }
    return audio;
}

// Each set's curves within this of the exact curve at any input (outputs reach 1.5, where
// a unit in the last place is 1.2e-7): Standard's within about two units plus the
// rounding of 1 + (y - 1), High's as close, its float tanh included (largest seen printed).
constexpr double standardCurveBound = 4.0e-7, highCurveBound = 4.0e-7;

// The two sets' renders within this of each other per sample (over max(1, |sample|)):
// the curves' few units in the last place, through the band mix and the filters.
constexpr float pathBound = 1.0e-5f;
} // namespace

TEST (EngineSimdPath, EverySetsCurvesAreWithinAFewUnitsOfTheExactCurves)
{
    const auto xs = curveInputs();
    for (const auto* set : availableSets())
        for (int model = 0; model < zr::numShapeModels; ++model)
        {
            const auto errors = curveErrors (*set, model, xs);
            const auto where = std::string (CurveKernels::nameOf (set->path)) + " " + zr::shapeModels[model].name;
            std::printf ("    %-16s worst error High %.3g, Standard %.3g\n", where.c_str(), errors.high,
                         errors.standard);
            EXPECT_LE (errors.high, highCurveBound) << where;
            EXPECT_LE (errors.standard, standardCurveBound) << where;
        }
}

TEST (EngineSimdPath, TheProcessorsBestSetIsChosenAndTheEnvironmentCanForceTheBaseline)
{
    const ForcedPath cleared (std::nullopt);
    const auto* avx2 = CurveKernels::of (SimdPath::avx2);
    EXPECT_EQ (CurveKernels::best().path, avx2 != nullptr ? SimdPath::avx2 : SimdPath::sse2);
    {
        const ForcedPath forced (SimdPath::sse2);
        EXPECT_EQ (CurveKernels::best().path, SimdPath::sse2);
    }
    EXPECT_NE (CurveKernels::of (SimdPath::sse2), nullptr);
}

TEST (EngineSimdPath, BothSetsRenderAlikeInStereoAndMonoAtFullDriveInEveryModel)
{
    if (CurveKernels::of (SimdPath::avx2) == nullptr)
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    float largest = 0.0f;
    for (const int channels : { 2, 1 })
        for (const auto quality : { zr::Quality::standard, zr::Quality::high })
            for (const auto& row : zr::shapeModels)
            {
                const auto base = render (SimdPath::sse2, quality, row.model, 48000.0, channels);
                const auto wide = render (SimdPath::avx2, quality, row.model, 48000.0, channels);
                float worst = 0.0f, peak = 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < base.getNumSamples(); ++i)
                    {
                        const auto want = base.getSample (ch, i);
                        worst = std::max (worst,
                                          std::abs (wide.getSample (ch, i) - want) / std::max (1.0f, std::abs (want)));
                        peak = std::max (peak, std::abs (want));
                    }
                const auto where = std::string (row.name) + (quality == zr::Quality::high ? " in High" : " in Standard")
                                   + (channels == 1 ? ", mono" : ", stereo");
                EXPECT_LE (worst, pathBound) << where;
                EXPECT_GT (peak, 0.3f) << where;
                largest = std::max (largest, worst);
            }
    std::printf (
        "    largest difference between the SSE2 and AVX2 renders, stereo and mono: %.3g of max(1, |sample|)\n",
        (double) largest);
}
