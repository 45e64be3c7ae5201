#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zr::enginetest;

namespace
{
struct Recovery
{
    float worst;     // largest difference once settled
    float freshPeak; // so that silence on both sides cannot pass
};

// Compares `processed` from `from` + settleSamples on with what a fresh processor with
// the same settings makes of the input from `from` on.
Recovery compareWithFresh (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& input, int from,
                           int settleSamples, const Configure& setup, int block)
{
    const auto length = input.getNumSamples() - from;
    juce::AudioBuffer<float> after (input.getNumChannels(), length);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        after.copyFrom (ch, 0, input, ch, from, length);
    Engine fresh (setup);
    fresh.run (after, block);

    Recovery result { 0.0f, peak (after, settleSamples, length - settleSamples) };
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = settleSamples; i < length; ++i)
            result.worst = juce::jmax (result.worst,
                                       std::abs (processed.getSample (ch, from + i) - after.getSample (ch, i)));
    return result;
}
} // namespace

TEST (Engine, BrokenInputNeverReachesTheOutputAndTheSoundRecovers)
{
    constexpr int block = 512, badStart = 24 * block, badEnd = 28 * block, total = 64 * block;
    constexpr int recovered = 12000; // 250 ms after the last bad sample
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto denormal = std::numeric_limits<float>::denorm_min() * 100.0f;
    auto setup = [] (zr::ZR4Processor& p) {
        p.setCurrentProgram (8);
        setBand (p, "bmix", 2, 40.0f);
    };

    struct Case
    {
        const char* name;
        float value;
        int every;
    };
    const Case cases[] {
        { "one NaN", nan, 100000 },   { "NaN throughout", nan, 1 },
        { "scattered NaN", nan, 37 }, { "+infinity", inf, 1 },
        { "-infinity", -inf, 5 },     { "+1e30", 1.0e30f, 1 },
        { "-1e30", -1.0e30f, 3 },     { "largest float", std::numeric_limits<float>::max(), 1 },
        { "denormals", denormal, 1 }, { "3e7", 3.0e7f, 2 },
    };

    const auto input = noise (total, 31);
    for (const auto& c : cases)
    {
        auto audio = input;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = badStart + ch; i < badEnd; i += c.every)
                audio.setSample (ch, i, c.value);

        Engine engine (setup);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
            engine.processor.processBlock (part, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (part.getSample (ch, i))) << c.name << " at " << start + i;
            ASSERT_TRUE (std::isfinite (engine.processor.inputLevel.load())) << c.name;
            ASSERT_TRUE (std::isfinite (engine.processor.outputLevel.load())) << c.name;
        }

        // Once the bad samples stop, the output is what a fresh processor gives for
        // the same input, as soon as the filters have settled.
        const auto recovery = compareWithFresh (audio, input, badEnd, recovered, setup, block);
        EXPECT_LT (recovery.worst, 1.0e-4f) << c.name;
        EXPECT_GT (recovery.freshPeak, 0.05f) << c.name;

        engine.processor.prepareToPlay (rate, block);
        EXPECT_EQ (engine.processor.inputLevel.load(), 0.0f) << c.name;
        EXPECT_EQ (engine.processor.outputLevel.load(), 0.0f) << c.name;
    }
}

TEST (Engine, AParameterAHostSetToNanLeavesNoTraceOnceItIsBack)
{
    // Both cuts on, so a NaN crossover reaches every filter of the signal path.
    constexpr int block = 512, total = 64 * block, badFrom = 20 * block, badTo = 24 * block;
    auto setup = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 90.0f);
        setParam (p, zr::id::highCut, 6000.0f);
        setBand (p, "drive", 2, 12.0f);
    };
    const auto input = noise (total, 41);

    for (const auto* paramId : { "drive2", "xover1", "output" })
    {
        auto audio = input;
        Engine engine (setup);
        auto* param = engine.processor.apvts.getParameter (paramId);
        const auto good = param->getValue();
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            param->setValueNotifyingHost (start >= badFrom && start < badTo ? std::numeric_limits<float>::quiet_NaN()
                                                                            : good);
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
            engine.processor.processBlock (part, midi);
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (part.getSample (0, i)) && std::isfinite (part.getSample (1, i)))
                    << paramId << " at " << start + i;
        }

        const auto recovery = compareWithFresh (audio, input, badTo, 12000, setup, block);
        EXPECT_LT (recovery.worst, 1.0e-4f) << paramId;
        EXPECT_GT (recovery.freshPeak, 0.05f) << paramId;
    }
}

TEST (Engine, ANonFiniteParameterPlaysAsItsLastFiniteValue)
{
    // Every kind of parameter matters here: both cuts on, a driven band, part mixes.
    constexpr int block = 512, total = 40 * block, badFrom = 12 * block, badTo = 20 * block;
    auto setup = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 90.0f);
        setParam (p, zr::id::highCut, 6000.0f);
        setBand (p, "drive", 2, 12.0f);
        setBand (p, "bmix", 3, 60.0f);
        setBand (p, "shape", 4, 3.0f);
        setParam (p, zr::id::mix, 80.0f);
    };
    const auto input = noise (total, 43);

    auto clean = input;
    Engine reference (setup);
    reference.run (clean, block);
    ASSERT_GT (peak (clean, 0, total), 0.05f);

    // A host reaches the raw value through the normalised one (only NaN survives its
    // clamping) or, as a wrapper may, the value itself.
    enum class Route
    {
        normalised,
        raw
    };
    struct Bad
    {
        const char* name;
        Route route;
        float value;
    };
    const Bad bads[] { { "NaN", Route::normalised, std::numeric_limits<float>::quiet_NaN() },
                       { "raw NaN", Route::raw, std::numeric_limits<float>::quiet_NaN() },
                       { "raw +inf", Route::raw, std::numeric_limits<float>::infinity() },
                       { "raw -inf", Route::raw, -std::numeric_limits<float>::infinity() } };

    for (const auto* paramId : { "lowCut", "xover1", "xover3", "highCut", "drive2", "level3", "shape4", "bmix3",
                                 "solo2", "mute1", "input", "output", "mix" })
        for (const auto& bad : bads)
        {
            // A choice rounds a normalised NaN to its first step inside the framework:
            // its raw value never holds one.
            if (bad.route == Route::normalised && juce::String (paramId).startsWith ("shape"))
                continue;
            auto audio = input;
            Engine engine (setup);
            auto* param = engine.processor.apvts.getParameter (paramId);
            auto* raw = engine.processor.apvts.getRawParameterValue (paramId);
            const auto goodNormalised = param->getValue();
            const auto goodRaw = raw->load();
            juce::MidiBuffer midi;
            for (int start = 0; start < total; start += block)
            {
                const bool broken = start >= badFrom && start < badTo;
                if (bad.route == Route::normalised)
                    param->setValueNotifyingHost (broken ? bad.value : goodNormalised);
                else
                    raw->store (broken ? bad.value : goodRaw);
                juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
                engine.processor.processBlock (part, midi);
            }
            EXPECT_TRUE (identical (audio, clean))
                << paramId << " set to " << bad.name << ": differs by " << maxDifference (audio, clean);
        }

    // Before any finite value was read, a parameter plays at its default.
    for (const auto* paramId : { "xover2", "drive2", "level1", "output", "mix" })
    {
        auto atDefault = input, broken = input;
        Engine defaults ([&] (zr::ZR4Processor& p) {
            setup (p);
            auto* param = p.apvts.getParameter (paramId);
            param->setValueNotifyingHost (param->getDefaultValue());
        });
        defaults.run (atDefault, block);
        Engine nan ([&] (zr::ZR4Processor& p) {
            setup (p);
            p.apvts.getParameter (paramId)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        });
        nan.run (broken, block);
        EXPECT_TRUE (identical (broken, atDefault)) << paramId << ": differs by " << maxDifference (broken, atDefault);
    }
}

TEST (Engine, ABrokenInputSampleSoundsExactlyLikeASilentOne)
{
    // The guard puts a silent sample where a broken one was, and nothing else: the
    // render is the one of the same input with that sample 0, to the bit.
    constexpr int block = 512, total = 24 * block;
    const auto input = noise (total, 47);
    auto setup = [] (zr::ZR4Processor& p) { p.setCurrentProgram (8); };
    auto render = [&] (juce::AudioBuffer<float> audio) {
        Engine engine (setup);
        engine.run (audio, block);
        return audio;
    };

    struct Case
    {
        const char* name;
        float value;
        int channel, at;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { "NaN, first sample of a block", nan, 0, 8 * block },
        { "NaN, mid-block, channel 1 only", nan, 1, 8 * block + 200 },
        { "NaN, last sample of a block", nan, 0, 9 * block - 1 },
        { "+inf, channel 1 only", inf, 1, 10 * block + 3 },
        { "-inf", -inf, 0, 10 * block + 77 },
        { "1e30, channel 1 only", 1.0e30f, 1, 8 * block + 5 },
        { "3e7", 3.0e7f, 0, 8 * block + 9 },
    };

    for (const auto& c : cases)
    {
        auto broken = input, zeroed = input;
        broken.setSample (c.channel, c.at, c.value);
        zeroed.setSample (c.channel, c.at, 0.0f);
        const auto got = render (broken);
        const auto expected = render (zeroed);
        EXPECT_TRUE (identical (got, expected)) << c.name << ": differs by " << maxDifference (got, expected);
        EXPECT_GT (peak (expected, c.at, 2 * block), 0.05f) << c.name;
    }
}

TEST (Engine, ASignalPathThatBlowsUpInChannelOneAloneNeverReachesTheHost)
{
    // A sample rate far below any host's makes the DC blocker unstable: channel 1,
    // which carries sound, runs off to infinity, while the silent channel 0 stays 0.
    constexpr int block = 64;
    juce::AudioBuffer<float> audio (2, 16 * block);
    audio.clear();
    auto sound = noise (audio.getNumSamples(), 53);
    audio.copyFrom (1, 0, sound, 1, 0, audio.getNumSamples());

    Engine engine ({}, 2, block, 1.0);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
        engine.processor.processBlock (part, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (part.getSample (ch, i))) << "channel " << ch << " at " << start + i;
        ASSERT_TRUE (std::isfinite (engine.processor.outputLevel.load()));
    }
}

TEST (Engine, ADecayingTailIsFlushedToZeroNeverLeftDenormal)
{
    // Filters ringing out after loud audio fall through the denormal range, where a
    // processor without flush-to-zero keeps tiny values going for ever at many times
    // the cost. The caller here leaves denormals on, as a host may.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    constexpr double lowRate = 16000.0;
    constexpr int block = 256, loud = 4000, total = 72000; // 0.25 s of noise, then 4.25 s of silence
    auto audio = noise (total, 59, 0.9f);
    for (int ch = 0; ch < 2; ++ch)
        audio.clear (ch, loud, total - loud);

    Engine engine ({}, 2, block, lowRate);
    engine.run (audio, block);
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "the caller's mode is restored";

    int denormals = 0, lastNonZero = -1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
        {
            const auto x = audio.getSample (ch, i);
            denormals += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
            if (! juce::exactlyEqual (x, 0.0f))
                lastNonZero = juce::jmax (lastNonZero, i);
        }
    EXPECT_EQ (denormals, 0);
    EXPECT_LT (lastNonZero, total - (int) lowRate) << "the last second is silent to the bit";
    EXPECT_GT (peak (audio, 0, loud), 0.1f);
}
