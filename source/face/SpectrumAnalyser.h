#pragma once

#include "engine/SpectrumFeed.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace zr
{
// The band display's spectrum: a Hann-windowed FFT of the latest window of the feed, in
// dBFS per bin, each bin rising at once to a louder reading and falling at a steady rate
// otherwise. Runs on the message thread, once per editor tick.
class SpectrumAnalyser
{
public:
    static constexpr float floorDb = -90.0f;
    static constexpr float fallDbPerSecond = 20.0f;

    // Takes what the feed has written since the last update (made for the feed's rate) and
    // lets every bin fall by dt seconds' worth or rise to the new reading. With nothing new
    // or only silence, the bins just fall. True when any level changed.
    bool update (const SpectrumFeed& feed, double sampleRate, float dt);

    // Every bin to the floor at once; true when any was above it.
    bool clear();

    // True when no bin is above the floor: there is nothing to draw.
    bool atFloor() const noexcept { return binsAboveFloor == 0; }

    // Levels in dBFS from floorDb to 0, bins 0 to window / 2; empty before the first update
    // with a rate.
    const std::vector<float>& levels() const noexcept { return level; }
    // The frequency step between bins.
    double binHz() const noexcept { return hzPerBin; }

private:
    void resize (int window, double sampleRate);
    // Copies the newest samples into the window's history; false when the feed had none
    // that could be read.
    bool takeNewSamples (const SpectrumFeed& feed);
    // This window's reading per bin, in dBFS.
    void analyse();

    int windowSize = 0;
    double rate = 0.0, hzPerBin = 0.0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, history, work, reading, level;
    uint64_t readTo = 0;
    // Samples since the history last held a sound: once a whole window of silence has
    // gone by, there is nothing to analyse.
    int64_t silentFor = 0;
    int binsAboveFloor = 0;
};
} // namespace zr
