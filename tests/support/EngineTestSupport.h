/*
 * Plays test signals through a real processor and measures what comes out. An Engine applies its
 * settings, prepares the processor once, and then run overwrites the caller's buffer, so a test
 * that compares output with input must keep its own copy. Later runs on one Engine continue with
 * the same processor, without preparing it again. The signals are computed from sample indices or
 * a seed, which makes them repeatable.
 */
#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

// The processor-level signal path tests' rig: a prepared processor, test signals and the
// measures taken of them.
namespace zr::enginetest
{
using Complex = std::complex<double>;
inline constexpr double pi = std::numbers::pi;
// Both tones and component count time at this rate, whatever sampleRate an Engine was given. In an
// Engine prepared at 96 kHz, a tone written as 1000 Hz stands for 2000 Hz.
inline constexpr double rate = 48000.0;

using Configure = std::function<void (zr::ZR4Processor&)>;

inline void setParam (zr::ZR4Processor& p, const juce::String& paramId, float value)
{
    auto* param = p.apvts.getParameter (paramId);
    // A fatal assertion returns from this function only: the test is marked failed, but the caller
    // carries on with the parameter unset.
    ASSERT_NE (param, nullptr) << paramId;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline void setBand (zr::ZR4Processor& p, const char* stem, int band, float value)
{
    setParam (p, zr::id::band (stem, band), value);
}

// A processor with the given settings, prepared afterwards so every smoother starts
// at its value.
struct Engine
{
    explicit Engine (const Configure& setup = {}, int channels = 2, int blockSize = 512, double sampleRate = rate)
    {
        // The layout has to be settled before prepareToPlay, which sets up for the channels then
        // in force.
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        if (setup)
            setup (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Runs the whole buffer through in blocks of blockSize, in place.
    void run (juce::AudioBuffer<float>& audio, int blockSize = 512)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
            const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
            // This buffer refers to the caller's samples instead of copying them, which is what
            // makes the processing in place.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }
    }

    zr::ZR4Processor processor;
};

struct Tone
{
    double hz, amplitude;
};

inline juce::AudioBuffer<float> tones (const std::vector<Tone>& parts, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (const auto& t : parts)
            v += t.amplitude * std::cos (2.0 * pi * t.hz * i / rate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, (float) v);
    }
    return audio;
}

inline juce::AudioBuffer<float> noise (int numSamples, int seed, float amplitude = 0.5f, int channels = 2)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (channels, numSamples);
    // One generator fills the channels in turn, so they carry different noise, and a longer buffer
    // changes what the second channel gets.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

// Complex amplitude of the component at hz over [start, start + length), taken as a
// DFT bin: the window must hold a whole number of its periods.
inline Complex component (const juce::AudioBuffer<float>& audio, int channel, double hz, int start, int length)
{
    Complex sum;
    // The phase counts from the buffer's start, not the window's, so an unaltered tone of
    // amplitude 0.5 reads 0.5 + 0i wherever the window lies. At 1000 Hz a period is 48 samples, so
    // a length of 4800 fits.
    for (int i = start; i < start + length; ++i)
        sum += (double) audio.getSample (channel, i) * std::polar (1.0, -2.0 * pi * hz * i / rate);
    return sum * (2.0 / length);
}

inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return false;
    return true;
}

// The loops follow the size of a, so b needs at least as many channels and samples.
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float m = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            m = juce::jmax (m, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return m;
}

inline float peak (const juce::AudioBuffer<float>& audio, int start, int length)
{
    float m = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        m = juce::jmax (m, audio.getMagnitude (ch, start, length));
    return m;
}
} // namespace zr::enginetest
