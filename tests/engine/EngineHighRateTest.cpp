// A band's curve rate in High follows its upper edge. An edge automated across a rate
// boundary on a driven stereo signal must neither click nor move the output in time:
// the engine against the double-precision reference that follows the same rule and
// fade, and against the reference that keeps every band at its full rate throughout.
#include "engine/Engine.h"
#include "reference/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using zr::EngineSettings;
using zr::Quality;
using zr::ShapeModel;

// Left: noise under a rising sweep, near full scale; right: three steady tones, one
// in the band whose edge moves.
juce::AudioBuffer<float> drivenProgramme (double rate, int length)
{
    constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (11);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto sweep = std::sin (twoPi * (300.0 + 6000.0 * t) * t);
        audio.setSample (0, i, (float) (0.3 * (2.0 * random.nextDouble() - 1.0) + 0.6 * sweep));
        audio.setSample (1, i,
                         (float) (0.3 * std::sin (twoPi * 310.0 * t) + 0.3 * std::sin (twoPi * 2500.0 * t)
                                  + 0.2 * std::sin (twoPi * 6100.0 * t)));
    }
    return audio;
}

struct Crossing
{
    const char* what;
    size_t edge;  // which of edgesHz moves: the third crossover or the high cut
    float fromHz; // it moves there and back, geometrically, once per block
    float toHz;
};

struct Renders
{
    juce::AudioBuffer<float> engine, following, full;
    int changes = 0;
    int latency = 0, referenceLatency = 0;
};

Renders render (ShapeModel model, double rate, int blockSize, const Crossing& crossing)
{
    EngineSettings settings;
    settings.quality = Quality::high;
    for (auto& band : settings.bands)
    {
        band.model = model;
        band.driveDb = 24.0f;
    }
    settings.edgesHz[crossing.edge] = crossing.fromHz;

    zr::Engine engine;
    zr::test::ReferenceEngine following, full;
    full.ratesFollowEdges = false;
    engine.prepare (rate, blockSize, settings);
    following.prepare (rate, blockSize, settings);
    full.prepare (rate, blockSize, settings);

    const auto length = (int) (0.4 * rate);
    Renders out { drivenProgramme (rate, length), {}, {}, 0, engine.getLatencySamples(), following.latencySamples() };
    out.following = out.engine;
    out.full = out.engine;
    for (int start = 0; start < length; start += blockSize)
    {
        // Down over the first half, back over the second.
        const auto x = 2.0 * start / length;
        const auto along = x < 1.0 ? x : 2.0 - x;
        settings.edgesHz[crossing.edge] = (float) (crossing.fromHz * std::pow (crossing.toHz / crossing.fromHz, along));
        const auto n = std::min (blockSize, length - start);
        float* channels[] { out.engine.getWritePointer (0) + start, out.engine.getWritePointer (1) + start };
        engine.process (channels, 2, n, settings);
        for (auto* reference : { &following, &full })
        {
            auto& buffer = reference == &following ? out.following : out.full;
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            reference->process (block, 2, settings);
        }
    }
    out.changes = following.rateChanges;
    return out;
}
} // namespace

// The rule, worked by hand. Tube at 48 kHz (full rate 1411.2 kHz, 3 stages): the third
// crossover from 6 kHz down to 1 kHz takes band 3 from 3 stages (reach 8.46 kHz) to none
// (reach 1.41 kHz, 152.6 kHz needed, 192 kHz at four times the rate), through 2 and 1,
// and back: six changes; the high cut from 16 kHz to 2.5 kHz takes band 4 from 3 stages
// to 1 (reach 3.5 kHz, 346 kHz needed) and back: four. Fuzz at 44.1 kHz (full rate
// 2822.4 kHz, 4 stages): band 3 from 4 stages (1601 kHz needed) to 1 (285 kHz) and
// back, six; band 4 from 4 to 2 (680 kHz) and back, four.
//
// Against the reference that follows the same rule and fade: the same tolerance as the
// High reference (float against double), so the delay is the same and the fade the
// described one. Against the reference at the full rate throughout: the renders differ
// only by what the lower rates fold (each rate keeps that 60 dB below the output, 1e-3
// of it) and by their filters' shape above the audible band, so both the difference and
// its largest step, sample to sample, stay below 1e-3 (a few 1e-6 here, printed). A path
// switched in cold silences the band's curve for the band delay, a step of the whole
// driven band (0.2 to 1.7 here); one faded in before it is warm strays from the
// reference by some 1e-4.
TEST (EngineHighRate, AnEdgeAutomatedAcrossARateBoundaryNeitherClicksNorMovesInTime)
{
    constexpr Crossing crossings[] { { "third crossover", 3, 6000.0f, 1000.0f }, { "high cut", 4, 16000.0f, 2500.0f } };
    constexpr int expectedChanges[] { 6, 4 };
    struct Where
    {
        ShapeModel model;
        double rate;
        int blockSize;
    };
    constexpr Where wheres[] { { ShapeModel::tube, 48000.0, 512 },
                               { ShapeModel::tube, 48000.0, 77 },
                               { ShapeModel::fuzz, 44100.0, 77 } };
    for (const auto& at : wheres)
        for (size_t c = 0; c < std::size (crossings); ++c)
        {
            const auto blockSize = at.blockSize;
            const auto& crossing = crossings[c];
            const auto r = render (at.model, at.rate, blockSize, crossing);
            const auto where = std::string (zr::infoOf (at.model).name) + " at " + std::to_string ((int) at.rate)
                               + " Hz, " + crossing.what + ", blocks of " + std::to_string (blockSize);
            EXPECT_EQ (r.changes, expectedChanges[c]) << where;
            EXPECT_EQ (r.latency, r.referenceLatency) << where;

            float worstFollowing = 0.0f, largestApart = 0.0f, largestStep = 0.0f, peak = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 1; i < r.engine.getNumSamples(); ++i)
                {
                    const auto got = r.engine.getSample (ch, i);
                    const auto want = r.following.getSample (ch, i);
                    worstFollowing = std::max (worstFollowing,
                                               std::abs (got - want) / std::max (1.0f, std::abs (want)));
                    const auto apart = got - r.full.getSample (ch, i);
                    const auto apartBefore = r.engine.getSample (ch, i - 1) - r.full.getSample (ch, i - 1);
                    largestApart = std::max (largestApart, std::abs (apart));
                    largestStep = std::max (largestStep, std::abs (apart - apartBefore));
                    peak = std::max (peak, std::abs (want));
                }
            EXPECT_LE (worstFollowing, 2.0e-5f) << where;
            EXPECT_LT (largestApart, 1.0e-3f) << where;
            EXPECT_LT (largestStep, 1.0e-3f) << where;
            EXPECT_GT (peak, 0.3f) << where;
            std::printf ("    %s: %d changes, %.3g from the reference, %.3g from the full rate, largest step %.3g\n",
                         where.c_str(), r.changes, (double) worstFollowing, (double) largestApart,
                         (double) largestStep);
        }
}

// At the default crossovers (136, 742, 4046 Hz, no high cut) each band's stages, worked
// by hand from the rule: band 1 reaches 192 Hz, band 2 1046 Hz, band 3 5705 Hz (needing
// 22 kHz plus 0.38 of the model's rate beyond it), band 4 the top.
TEST (EngineHighRate, AtTheDefaultCrossoversEachBandGetsTheStagesItsReachNeeds)
{
    struct Row
    {
        ShapeModel model;
        double rate;
        std::array<int, 4> stages;
    };
    const Row rows[] {
        { ShapeModel::tube, 44100.0, { 0, 0, 2, 3 } },       { ShapeModel::tube, 96000.0, { 0, 0, 1, 2 } },
        { ShapeModel::transistor, 48000.0, { 0, 0, 2, 3 } }, { ShapeModel::fuzz, 44100.0, { 0, 1, 3, 4 } },
        { ShapeModel::fuzz, 96000.0, { 0, 0, 2, 3 } },       { ShapeModel::fold, 48000.0, { 0, 0, 1, 2 } },
        { ShapeModel::fold, 88200.0, { 0, 0, 0, 1 } },
    };
    for (const auto& row : rows)
    {
        const auto& edges = zr::defaultEdgesHz;
        const std::array<double, 4> reach { zr::curve_rate::reachHz (edges[1]), zr::curve_rate::reachHz (edges[2]),
                                            zr::curve_rate::reachHz (edges[3]), zr::CurveOversampler::fullReach };
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (zr::CurveOversampler::stagesFor (row.model, row.rate, reach[k]), row.stages[k])
                << zr::infoOf (row.model).name << " at " << row.rate << " Hz, band " << k + 1;
    }
}
