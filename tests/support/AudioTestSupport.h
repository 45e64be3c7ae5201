#pragma once

#include "PluginProcessor.h"

#include <cmath>

namespace zr::audiotest
{
// Plays a stereo sine through the processor as a host would, in blocks of 512, preparing it
// at 48 kHz first if no host has; `phase` carries on from call to call.
inline void playSine (ZR4Processor& processor, double hz, float amplitude, int samples, double& phase)
{
    if (processor.getSampleRate() <= 0.0)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto step = 2.0 * juce::MathConstants<double>::pi * hz / processor.getSampleRate();
    for (int done = 0; done < samples; done += 512)
    {
        const auto n = juce::jmin (512, samples - done);
        block.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i, phase += step)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, amplitude * (float) std::sin (phase));
        processor.processBlock (block, midi);
    }
}

// One editor tick's worth of audio at 48 kHz.
inline constexpr int samplesPerTick = 1584;
} // namespace zr::audiotest
