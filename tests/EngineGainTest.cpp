/*
 * Renders test signals through the processor and checks four gain properties: where the input gain
 * acts, when the clip flag rises, how the published levels are smoothed and how an output gain
 * change glides. Each test builds an Engine with a setup function for its parameters, and run
 * overwrites the buffer it is given, so a buffer holds input before the call and output after it.
 * The processor's state carries over from one run to the next, which lets a test split a signal
 * into a settling part and a measured part.
 */
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zr::enginetest;

TEST (Engine, InputGainOnlyDrivesTheShapers)
{
    // Both renders of a pair get the same noise, so a difference can only come from the input
    // gain.
    auto render = [] (float inputDb, float bandMix) {
        auto audio = noise (12000, 5);
        Engine engine ([&] (zr::ZR4Processor& p) {
            setParam (p, zr::id::input, inputDb);
            for (int k = 1; k <= 4; ++k)
            {
                setBand (p, "bmix", k, bandMix);
                setBand (p, "drive", k, 6.0f);
            }
        });
        engine.run (audio);
        return audio;
    };

    // With the band mixes at 0 a 6 dB change must leave no trace; at 100 it must show, which
    // proves the gain is not simply ignored.
    EXPECT_TRUE (identical (render (6.0f, 0.0f), render (0.0f, 0.0f)));
    EXPECT_FALSE (identical (render (6.0f, 100.0f), render (0.0f, 100.0f)));
}

TEST (Engine, ClipFlagRisesAtTheThresholdAndStays)
{
    // A slowly rising constant passes the reference path unchanged in level.
    struct Case
    {
        float level;
        bool clips;
    };
    // The levels straddle the 0.999 checked below, and the negative ones show that magnitude
    // counts, not sign.
    const Case cases[] { { 0.5f, false }, { 0.998f, false }, { 1.0f, true }, { -0.998f, false }, { -1.0f, true } };

    for (const auto& c : cases)
    {
        auto audio = juce::AudioBuffer<float> (2, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // A raised cosine: 0 at the start, 0.5 at sample 12000, then held at 1 from sample
            // 24000 by the jmin.
            const auto rise = 0.5 - 0.5 * std::cos (pi * juce::jmin (1.0, i / 24000.0));
            audio.setSample (0, i, (float) (c.level * rise));
            audio.setSample (1, i, (float) (c.level * rise * 0.5));
        }
        Engine engine ([] (zr::ZR4Processor& p) { setParam (p, zr::id::mix, 0.0f); });
        // A view into audio, not a copy: the rise plus 6720 samples at full level.
        juce::AudioBuffer<float> rising (audio.getArrayOfWritePointers(), 2, 0, 30720);
        engine.run (rising);
        // Cleared here so that only the settled part can raise the flag, not anything during the
        // rise.
        engine.processor.clipFlag.store (false);

        juce::AudioBuffer<float> steady (audio.getArrayOfWritePointers(), 2, 30720, 17280);
        engine.run (steady);
        const auto outPeak = peak (steady, 0, steady.getNumSamples());
        EXPECT_EQ (engine.processor.clipFlag.load(), c.clips) << c.level << ", output peak " << outPeak;
        EXPECT_EQ (outPeak >= 0.999f, c.clips) << c.level;

        // Quiet blocks never clear it; only the editor does.
        if (c.clips)
        {
            auto quiet = noise (2048, 1, 0.01f);
            engine.run (quiet);
            EXPECT_TRUE (engine.processor.clipFlag.load()) << c.level;
        }
    }
}

TEST (Engine, PublishedLevelsAreSmoothedBlockRms)
{
    constexpr int block = 256;
    juce::AudioBuffer<float> audio (2, block);
    Engine engine ({}, 2, block);

    float expectedIn = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        // Refilled for each block, because the previous run left its output here.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, block);

        // Captures audio by reference, so calling it after run measures the output.
        const auto rms = [&] {
            double sum = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    sum += juce::square ((double) audio.getSample (ch, i));
            return (float) std::sqrt (sum / (2 * block));
        };

        // Must be read before run, which replaces it with the new smoothed level.
        const auto outBefore = engine.processor.outputLevel.load();
        engine.run (audio, block);
        // From 0 the level goes 0.2, 0.32, 0.392, each block closing 40% of the gap to 0.5.
        expectedIn = 0.4f * 0.5f + 0.6f * expectedIn;
        EXPECT_NEAR (engine.processor.inputLevel.load(), expectedIn, 1.0e-6f) << "block " << b;
        EXPECT_NEAR (engine.processor.outputLevel.load(), 0.4f * rms() + 0.6f * outBefore, 1.0e-6f) << "block " << b;
        if (b == 0)
        {
            EXPECT_NEAR (engine.processor.inputLevel.load(), 0.2f, 1.0e-6f);
        }
        if (b == 1)
        {
            EXPECT_NEAR (engine.processor.inputLevel.load(), 0.32f, 1.0e-6f);
        }
    }
    EXPECT_NEAR (engine.processor.inputLevel.load(), 0.5f, 1.0e-4f);
}

TEST (Engine, OutputGainAutomationGlidesWithoutAJump)
{
    // A low tone through the linear path (band mixes 0); the output gain drops 12 dB
    // at a block start. The output is the steady render times a gain that moves
    // linearly from 1 to its target over 20 ms.
    constexpr int block = 480, switchAt = 20 * block, total = 40 * block;
    constexpr double ramp = 960.0; // 20 ms
    const auto target = std::pow (10.0, -12.0 / 20.0);
    auto setup = [] (zr::ZR4Processor& p) {
        for (int k = 1; k <= 4; ++k)
            setBand (p, "bmix", k, 0.0f);
    };
    const auto input = tones ({ { 200, 0.4 } }, total);

    auto steady = input;
    Engine reference (setup, 2, block);
    reference.run (steady, block);

    auto automated = input;
    Engine engine (setup, 2, block);
    // The split falls on a block boundary, so both engines see the same blocks and differ only in
    // the output gain.
    juce::AudioBuffer<float> before (automated.getArrayOfWritePointers(), 2, 0, switchAt);
    engine.run (before, block);
    setParam (engine.processor, zr::id::output, -12.0f);
    juce::AudioBuffer<float> after (automated.getArrayOfWritePointers(), 2, switchAt, total - switchAt);
    engine.run (after, block);

    // The gain acts between the up- and the down-sampler, whose halves of the latency
    // are alike: its change reaches the output after about half of it.
    const auto gainDelay = engine.processor.getLatencySamples() / 2.0;
    double worstSteadyStep = 0.0, worstStep = 0.0, worstError = 0.0;
    // Starts at sample 4800 to leave out the engine's start-up.
    for (int i = switchAt / 2; i < total; ++i)
    {
        // Halfway through the ramp, 480 samples after the delayed switch, progress is 0.5 and the
        // expected gain about 0.626.
        const auto progress = juce::jlimit (0.0, 1.0, (i - gainDelay - switchAt) / ramp);
        const auto expected = steady.getSample (0, i) * (1.0 + (target - 1.0) * progress);
        worstError = juce::jmax (worstError, std::abs (automated.getSample (0, i) - expected));
        const auto step = std::abs (automated.getSample (0, i) - automated.getSample (0, i - 1));
        auto& worst = i < switchAt ? worstSteadyStep : worstStep;
        worst = juce::jmax (worst, (double) step);
    }
    EXPECT_LT (worstError, 4.0e-3) << "against a 20 ms linear glide";
    EXPECT_LT (worstStep, 1.1 * worstSteadyStep) << "a jump at the output";
    // Shows that the tone really reaches the output, so the step limit above is not measured
    // against near silence.
    EXPECT_GT (worstSteadyStep, 0.005);
}
