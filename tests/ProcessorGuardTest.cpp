#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
void setRaw (zr::ZR4Processor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A sine per channel, each at its own frequency (one the sample grid never repeats,
// so its peaks are met) and amplitude, faded in over 50 ms so that no onset overshoots.
juce::AudioBuffer<float> twoSines (double rate, int numSamples, float amplitude0, float amplitude1)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / rate;
        const auto fade = (float) (0.5 - 0.5 * std::cos (std::numbers::pi * std::min (1.0, t / 0.05)));
        audio.setSample (0, i, fade * amplitude0 * (float) std::sin (2.0 * std::numbers::pi * 331.7 * t));
        audio.setSample (1, i, fade * amplitude1 * (float) std::sin (2.0 * std::numbers::pi * 997.3 * t));
    }
    return audio;
}

juce::AudioBuffer<float> noise (int numSamples, int seed)
{
    juce::AudioBuffer<float> audio (2, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, (random.nextFloat() - 0.5f) * (ch == 0 ? 0.8f : 0.5f));
    return audio;
}

void processInBlocks (zr::ZR4Processor& p, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, audio.getNumSamples() - start));
        p.processBlock (block, midi);
    }
}
} // namespace

// The clip lamp watches both channels: a full-scale signal on either one alone lights
// it, one just below full scale on both does not. The master mix at 0 passes the input
// through the phase-matched clean sum, so the level reaching the output is the input's.
TEST (ProcessorGuard, AClipOnEitherChannelAloneLightsTheClipFlag)
{
    struct Case
    {
        const char* name;
        float level0, level1;
        bool lit;
    };
    const Case cases[] {
        { "channel 1 at 0 dBFS, channel 0 at -40", 0.01f, 1.0f, true },
        { "channel 0 at 0 dBFS, channel 1 at -40", 1.0f, 0.01f, true },
        { "channel 1 at 0 dBFS, channel 0 silent", 0.0f, 1.0f, true },
        { "both at -1 dBFS", 0.891f, 0.891f, false },
        { "both at -40 dBFS", 0.01f, 0.01f, false },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            zr::ZR4Processor p;
            setRaw (p, "mix", 0.0f);
            p.prepareToPlay (rate, 512);
            auto audio = twoSines (rate, (int) rate / 4, c.level0, c.level1);
            processInBlocks (p, audio, 512);
            EXPECT_EQ (p.clipFlag.load(), c.lit) << c.name << " at " << rate << " Hz";
        }
}

// A signal path gone non-finite is cleared with the block it spoilt: the blocks after it
// sound exactly as they would from an engine that never ran. A sample rate far below
// any host's (7.7 Hz, its cuts and crossovers all above the Nyquist frequency) makes the
// filters unstable, so noise runs off to infinity after some ten blocks, in both
// channels at once, each with its own sound.
TEST (ProcessorGuard, AfterANonFiniteBlockTheNextSoundAsFromAFreshEngine)
{
    constexpr int block = 64, compared = 6;
    auto prepared = [] (zr::ZR4Processor& p) { p.prepareToPlay (7.7, block); };
    const auto input = noise (200 * block, 61);
    const auto blockOf = [&input] (int index) {
        juce::AudioBuffer<float> part (2, block);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, input, ch, index * block, block);
        return part;
    };
    juce::MidiBuffer midi;

    zr::ZR4Processor p;
    prepared (p);
    int spoilt = -1;
    for (int b = 0; b + 1 + compared < 200 && spoilt < 0; ++b)
    {
        auto part = blockOf (b);
        p.processBlock (part, midi);
        if (! (part.getMagnitude (0, block) > 0.0f))
            spoilt = b;
    }
    ASSERT_GT (spoilt, 1) << "the path went non-finite at once, or never";

    zr::ZR4Processor fresh;
    prepared (fresh);
    float loudest = 0.0f;
    for (int k = 0; k < compared; ++k)
    {
        auto after = blockOf (spoilt + 1 + k);
        auto reference = blockOf (spoilt + 1 + k);
        p.processBlock (after, midi);
        fresh.processBlock (reference, midi);
        loudest = std::max (loudest, reference.getMagnitude (0, block));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (after.getSample (ch, i), reference.getSample (ch, i))
                    << "block " << k << " after the spoilt one, channel " << ch << " at " << i;
    }
    EXPECT_GT (loudest, 0.01f) << "the blocks compared sound";
}
