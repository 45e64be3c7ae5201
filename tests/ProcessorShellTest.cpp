/*
 * Checks what the processor tells a host without ever calling prepareToPlay: its identity and bus
 * answers, which channel layouts it accepts, and what a block does when processed that early. Each
 * test builds its own processor, so no state carries over between them.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
Layout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    // One bus each way, matching the processor's own bus counts; JUCE turns down a layout with
    // other counts before asking the processor about its channel sets.
    Layout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}
} // namespace

TEST (ProcessorShell, IdentityAndHostAnswers)
{
    zr::ZR4Processor p;
    EXPECT_EQ (p.getName(), "ZR-4 Veredovid Azuz");
    // Before preparing, the filters' ring alone: 14 / (2 pi 20.5 Hz / sqrt 2) + 1 / (2 pi 10 Hz).
    EXPECT_NEAR (p.getTailLengthSeconds(), 0.16962, 0.00001);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // Asserted rather than expected, since the lines below dereference bus 0 of each direction.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereo)
{
    using S = juce::AudioChannelSet;
    struct Case
    {
        S in, out;
        bool ok;
    };
    // Equal sets are not enough: quad, 5.1 and disabled pairs match and are still refused.
    const Case cases[] {
        { S::mono(), S::mono(), true },
        { S::stereo(), S::stereo(), true },
        { S::stereo(), S::mono(), false },
        { S::mono(), S::stereo(), false },
        { S::create5point1(), S::create5point1(), false },
        { S::quadraphonic(), S::quadraphonic(), false },
        { S::disabled(), S::stereo(), false },
        { S::disabled(), S::disabled(), false },
    };

    zr::ZR4Processor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.checkBusesLayoutSupported (layout (c.in, c.out)), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (ProcessorShell, PassesAudioBeforePreparationAndClearsSurplusChannels)
{
    zr::ZR4Processor p;
    juce::AudioBuffer<float> buffer (3, 64);
    // The channels hold 0.25, 0.5 and 0.75, exact in binary, so equality can be tested and swapped
    // channels would show.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.25f * (float) (ch + 1));

    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 10), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.5f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 64), 0.0f); // a third channel the buses don't own
    // The level meters stay at zero although the block carried signal.
    EXPECT_EQ (p.inputLevel.load(), 0.0f);
    EXPECT_EQ (p.outputLevel.load(), 0.0f);
}
