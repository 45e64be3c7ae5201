// What the audio thread hands the editor's spectrum: the mean of the channels, of the input
// after its gain or of the output, or nothing, as the choice says.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using zr::SpectrumSource;

// Takes the value in the parameter's own units, such as 6 for 6 dB, and maps it first, since
// setValueNotifyingHost expects 0 to 1.
void setRaw (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// A stereo block of two different signals.
juce::AudioBuffer<float> stereoBlock (int samples)
{
    // The channels differ in level, frequency and phase, so a feed that took just one of them
    // could not pass for the mean.
    juce::AudioBuffer<float> block (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        block.setSample (0, i, 0.3f * std::sin (0.05f * (float) i));
        block.setSample (1, i, 0.1f * std::cos (0.21f * (float) i));
    }
    return block;
}

// Reads the newest count samples: written() is the running total and serves as the end position of
// the copy.
std::vector<float> latest (const zr::SpectrumFeed& feed, int count)
{
    std::vector<float> out ((size_t) count);
    EXPECT_TRUE (feed.copy (feed.written(), out.data(), count));
    return out;
}

TEST (ProcessorSpectrum, InputIsTheMeanOfTheChannelsAfterTheInputGain)
{
    zr::ZR4Processor p;
    // The gain is set before prepareToPlay, and even sample 0 is expected at the full 6 dB, so a
    // ramp up from 0 dB would fail.
    setRaw (p, "input", 6.0f);
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.spectrumSource.load(), SpectrumSource::input); // the default

    auto block = stereoBlock (256);
    const auto in = block; // before the engine changes it in place
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    ASSERT_EQ (p.spectrumFeed.written(), 256u);
    const auto fed = latest (p.spectrumFeed, 256);
    // About 1.995, so the expected feed lies close to the plain sum of the two channels.
    const auto gain = std::pow (10.0, 6.0 / 20.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (fed[(size_t) i], gain * 0.5 * (in.getSample (0, i) + in.getSample (1, i)), 1e-6) << i;
}

TEST (ProcessorSpectrum, OutputIsTheMeanOfTheChannelsTheHostReceives)
{
    zr::ZR4Processor p;
    setRaw (p, "input", 6.0f);
    setRaw (p, "drive2", 18.0f);
    p.spectrumSource = SpectrumSource::output;
    p.prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;
    // The block is rebuilt for each pass because processBlock overwrites it with the output, which
    // is then what the feed is compared with. The running total ends at 3 x 256 = 768.
    for (int pass = 0; pass < 3; ++pass)
    {
        auto block = stereoBlock (256);
        p.processBlock (block, midi);
        const auto fed = latest (p.spectrumFeed, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (fed[(size_t) i], 0.5 * (block.getSample (0, i) + block.getSample (1, i)), 1e-6) << i;
    }
    EXPECT_EQ (p.spectrumFeed.written(), 768u);
}

TEST (ProcessorSpectrum, MonoFeedsItsOneChannelAndOffFeedsNothing)
{
    zr::ZR4Processor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (44100.0, 128);
    EXPECT_EQ (p.spectrumFeed.capacity(), 4 * 4096);

    juce::MidiBuffer midi;
    // Two channels go in although the bus is mono. The feed must equal channel 0 alone, not half
    // its sum with channel 1.
    auto block = stereoBlock (128);
    const auto in = block;
    p.processBlock (block, midi);
    const auto fed = latest (p.spectrumFeed, 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (fed[(size_t) i], in.getSample (0, i), 1e-6) << i;

    // The total stays at the 128 of the first block, so switching off adds nothing, not even
    // silence.
    p.spectrumSource = SpectrumSource::off;
    p.processBlock (block, midi);
    EXPECT_EQ (p.spectrumFeed.written(), 128u);
}
} // namespace
