// The plug-in's engine against the straightforward one it replaced
// (reference/ReferenceEngine.h), side by side through the processor as a host drives
// it: every program, stereo and mono, several rates and block sizes, under random
// automation of every parameter.
#include "PluginProcessor.h"
#include "reference/ReferenceEngine.h"
#include "reference/ShaperCurves.h"
#include "engine/Shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
//==============================================================================
// The whole engine against the reference, side by side on the same parameter tree.

void setMono (zr::ZR4Processor& p)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
}

// Moves a random choice of parameters to random values: every parameter but the quality
// mode is touched over a run, the switches (solo, mute, shape) less often so bands are heard.
void automate (zr::ZR4Processor& p, juce::Random& random)
{
    for (auto* param : p.getParameters())
    {
        const auto paramId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
        if (paramId == "quality" || paramId == "bypass")
            continue; // the reference is the Standard mode's engine; High and the bypass have tests of their own
        const bool isSwitch = paramId.startsWith ("solo") || paramId.startsWith ("mute");
        if (random.nextInt (isSwitch ? 12 : 3) == 0)
            param->setValueNotifyingHost (isSwitch ? (random.nextInt (4) == 0 ? 1.0f : 0.0f) : random.nextFloat());
    }
}

struct Run
{
    int program, channels, blockSize;
    double rate;
};

// The reference's float steps around each library call, the call made in double and
// rounded once: the same curves without the float library's own rounding errors.
float roundedCurve (zr::ShapeModel model, float x)
{
    switch (model)
    {
        case zr::ShapeModel::tube:
            return ((float) std::tanh ((double) (x + 0.35f)) - zr::Shaper::tubeBias) * zr::Shaper::tubeNorm;
        case zr::ShapeModel::transistor:
        {
            const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
            const auto t = v * v;
            return v / (float) std::pow ((double) (t * t * t + 1.0f), (double) 0.16666667f);
        }
        case zr::ShapeModel::fuzz:
        {
            // The reference's constants in the float steps the curve takes.
            constexpr auto gainAbove = (float) shaper_curves::fuzz::gainAbove;
            constexpr auto gainBelow = (float) shaper_curves::fuzz::gainBelow;
            constexpr auto slope = (float) shaper_curves::fuzz::slope;
            constexpr auto kneeBelow = (float) shaper_curves::fuzz::kneeBelow;
            if (x >= 0.0f)
                return gainAbove * (float) std::tanh ((double) (slope * x));
            return -gainBelow * (float) std::tanh ((double) ((x * -slope) / kneeBelow));
        }
        case zr::ShapeModel::fold: return (float) std::sin ((double) (1.4f * x));
        case zr::ShapeModel::tape: break;
    }
    return zr::Shaper::process (model, x); // Tape: square root and division, already exact
}

struct Difference
{
    float absolute = 0.0f; // largest |engine - reference|
    float rounded = 0.0f;  // largest |engine - reference with rounded library calls| over max(1, |sample|)
    float spread = 0.0f;   // largest |reference - reference with rounded library calls|
    int latency = 0, referenceLatency = 0;
};

// Largest output difference between the plug-in and the reference over one run.
Difference worstDifference (const Run& run)
{
    zr::ZR4Processor processor;
    if (run.channels == 1)
        setMono (processor);
    processor.setCurrentProgram (run.program);
    zr::test::ReferenceEngine reference, roundedReference;
    roundedReference.curve = &roundedCurve;
    processor.prepareToPlay (run.rate, run.blockSize);
    reference.prepare (run.rate, run.blockSize, processor.engineSettings());
    roundedReference.prepare (run.rate, run.blockSize, processor.engineSettings());
    Difference worst;
    worst.latency = processor.getLatencySamples();
    worst.referenceLatency = reference.latencySamples();

    // 60 ms of noise and a swept tone, louder on the left, with automation every 2.5 ms
    // after the first 15 ms.
    const int length = juce::jmax (2 * run.blockSize, (int) (0.06 * run.rate));
    const int automationStep = (int) (0.0025 * run.rate), automationStart = (int) (0.015 * run.rate);
    juce::Random random (run.program * 1000 + run.blockSize * 7 + run.channels);
    juce::AudioBuffer<float> fast (run.channels, length);
    for (int ch = 0; ch < run.channels; ++ch)
        for (int i = 0; i < length; ++i)
            fast.setSample (ch, i,
                            (ch == 0 ? 0.7f : 0.4f)
                                * (0.5f * (2.0f * random.nextFloat() - 1.0f)
                                   + 0.5f * std::sin ((float) i * (0.01f + (float) i * 2.0e-6f))));
    auto slow = fast, rounded = fast;

    juce::MidiBuffer midi;
    int nextAutomation = automationStart;
    for (int start = 0; start < length; start += run.blockSize)
    {
        if (start >= nextAutomation)
        {
            automate (processor, random);
            nextAutomation = start + automationStep;
        }
        const auto n = juce::jmin (run.blockSize, length - start);
        juce::AudioBuffer<float> a (fast.getArrayOfWritePointers(), run.channels, start, n);
        juce::AudioBuffer<float> b (slow.getArrayOfWritePointers(), run.channels, start, n);
        juce::AudioBuffer<float> r (rounded.getArrayOfWritePointers(), run.channels, start, n);
        const auto settings = processor.engineSettings();
        processor.processBlock (a, midi);
        reference.process (b, run.channels, settings);
        roundedReference.process (r, run.channels, settings);
        for (int ch = 0; ch < run.channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto engine = a.getSample (ch, i), library = b.getSample (ch, i), exact = r.getSample (ch, i);
                worst.absolute = std::max (worst.absolute, std::abs (engine - library));
                worst.rounded = std::max (worst.rounded, std::abs (engine - exact) / std::max (1.0f, std::abs (exact)));
                worst.spread = std::max (worst.spread, std::abs (library - exact));
            }
    }
    return worst;
}

// Random automation reaches a gain of 31.6 on the shaped path (levels at +18 dB, output
// at +12 dB), which turns a unit in the last place of a transfer curve into about 1e-5
// at the output. The reference's own float library is up to three units off in its
// tanh, so the reference differs from itself with its library calls rounded exactly
// by as much as 1.4e-5 (printed). Against that exactly rounded reference the engine
// is within 1e-5 (-100 dBFS) at any sample within full scale, and within 1e-5 of the
// sample above it; against the reference as it stands, within 2e-5.
TEST (EngineEquivalence, EveryProgramMatchesTheReferenceUnderRandomAutomation)
{
    Difference overall;
    for (int program = 0; program < zr::numFactoryPresets; ++program)
        for (const int channels : { 2, 1 })
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
                for (const int blockSize : { 1, 7, 64, 512, 4096 })
                {
                    const auto worst = worstDifference ({ program, channels, blockSize, rate });
                    overall.absolute = std::max (overall.absolute, worst.absolute);
                    overall.rounded = std::max (overall.rounded, worst.rounded);
                    overall.spread = std::max (overall.spread, worst.spread);
                    const auto where = "program " + std::to_string (program) + ", " + std::to_string (channels)
                                       + " ch, " + std::to_string ((int) rate) + " Hz, blocks of "
                                       + std::to_string (blockSize);
                    EXPECT_LE (worst.rounded, 1.0e-5f) << where;
                    EXPECT_LE (worst.absolute, 2.0e-5f) << where;
                    EXPECT_EQ (worst.latency, worst.referenceLatency) << where;
                }
    std::printf ("    largest difference from the reference with exactly rounded library calls: %.3g of"
                 " max(1, |sample|); from the reference: %.3g; the reference from itself rounded: %.3g\n",
                 (double) overall.rounded, (double) overall.absolute, (double) overall.spread);
}
} // namespace
