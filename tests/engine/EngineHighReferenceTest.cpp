// The engine's High quality against the plain double-precision path of
// reference/ReferenceHighPath.h inside the reference engine: stereo with a different
// signal in each channel, drives and levels automated up to full drive, every model,
// at the rates hosts use most.
#include "engine/Engine.h"
#include "reference/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using zr::EngineSettings;
using zr::Quality;
using zr::ShapeModel;

// Left: noise under a rising sweep, near full scale; right: two steady tones, quieter.
juce::AudioBuffer<float> stereoProgramme (double rate, int length)
{
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / rate;
        const auto sweep = std::sin (2.0 * juce::MathConstants<double>::pi * (200.0 + 9000.0 * t) * t);
        audio.setSample (0, i, (float) (0.35 * (2.0 * random.nextDouble() - 1.0) + 0.6 * sweep));
        audio.setSample (1, i,
                         (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 310.0 * t)
                                  + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 6100.0 * t)));
    }
    return audio;
}

// Every 3 ms a new drive and level for each band: the drives jump between 0 and full
// (+24 dB) or anywhere between, the levels between -12 and +6 dB, so the smoothers
// glide nearly all the time.
void automate (EngineSettings& settings, juce::Random& random)
{
    for (auto& band : settings.bands)
    {
        const auto pick = random.nextInt (3);
        band.driveDb = pick == 0 ? 24.0f : pick == 1 ? 0.0f : 24.0f * random.nextFloat();
        band.levelDb = -12.0f + 18.0f * random.nextFloat();
    }
}

struct Agreement
{
    float worst = 0.0f; // largest |engine - reference| over max(1, |reference|)
    float peak = 0.0f;  // the reference's largest sample, to show the run was driven
    int latency = 0, referenceLatency = 0;
};

Agreement compare (const std::array<ShapeModel, 4>& models, double rate, int blockSize)
{
    EngineSettings settings;
    settings.quality = Quality::high;
    for (size_t k = 0; k < 4; ++k)
    {
        settings.bands[k].model = models[k];
        settings.bands[k].driveDb = 24.0f;
    }
    zr::Engine engine;
    zr::test::ReferenceEngine reference;
    engine.prepare (rate, blockSize, settings);
    reference.prepare (rate, blockSize, settings);

    const auto length = (int) (0.12 * rate);
    auto fast = stereoProgramme (rate, length), slow = fast;
    Agreement result { 0.0f, 0.0f, engine.getLatencySamples(), reference.latencySamples() };
    juce::Random random (int (rate) + (int) models[0]);
    const auto automationStep = (int) (0.003 * rate);
    int nextAutomation = automationStep;
    for (int start = 0; start < length; start += blockSize)
    {
        if (start >= nextAutomation)
        {
            automate (settings, random);
            nextAutomation = start + automationStep;
        }
        const auto n = std::min (blockSize, length - start);
        float* channels[] { fast.getWritePointer (0) + start, fast.getWritePointer (1) + start };
        engine.process (channels, 2, n, settings);
        juce::AudioBuffer<float> block (slow.getArrayOfWritePointers(), 2, start, n);
        reference.process (block, 2, settings);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const auto want = slow.getSample (ch, i), got = fast.getSample (ch, i);
            result.worst = std::max (result.worst, std::abs (got - want) / std::max (1.0f, std::abs (want)));
            result.peak = std::max (result.peak, std::abs (want));
        }
    return result;
}

std::string nameOf (const std::array<ShapeModel, 4>& models)
{
    std::string name;
    for (const auto m : models)
        name += std::string (name.empty() ? "" : "/") + zr::infoOf (m).name;
    return name;
}

// The fast path evaluates its filters and curves in float, the reference in double: at
// full drive a curve's steepest slope (Fold's 1.4 times 15.8) turns the float rounding
// of its input into a few 1e-6 at the output (largest seen printed). A shaped half chunk,
// a drive held for a chunk or a curve off by 1e-4 is far above the bound.
constexpr float tolerance = 2.0e-5f;
} // namespace

TEST (EngineHighReference, StereoUnderAutomationMatchesTheReferenceInEveryModelAndRate)
{
    std::vector<std::array<ShapeModel, 4>> modelSets;
    for (const auto& row : zr::shapeModels)
        modelSets.push_back ({ row.model, row.model, row.model, row.model });
    modelSets.push_back ({ ShapeModel::fold, ShapeModel::fuzz, ShapeModel::tape, ShapeModel::transistor });

    float largest = 0.0f;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& models : modelSets)
            for (const int blockSize : { 512, 77 })
            {
                const auto agreement = compare (models, rate, blockSize);
                const auto where = nameOf (models) + " at " + std::to_string ((int) rate) + " Hz, blocks of "
                                   + std::to_string (blockSize);
                EXPECT_LE (agreement.worst, tolerance) << where;
                EXPECT_GT (agreement.peak, 0.3f) << where;
                EXPECT_EQ (agreement.latency, agreement.referenceLatency) << where;
                largest = std::max (largest, agreement.worst);
            }
    std::printf ("    largest difference from the double-precision High reference: %.3g of max(1, |sample|)\n",
                 (double) largest);
}
