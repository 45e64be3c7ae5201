// An A/B switch as a host hears it: the shapes and edges of two settings step, so the output
// fades out on the old setting and back in on the new one. The largest step between two
// samples across a switch is held to the largest either setting makes on its own, on
// different music per channel, at the rates hosts run.
#include "PluginProcessor.h"
#include "support/ProcessorRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
using zr::processortest::setParam;
using zr::processortest::Stereo;
using zr::processortest::run;

// Setting B against the fresh A (Tube, the default edges): `model` on every band, the
// crossovers moved, band 2 driven, band 4 muted.
void makeSettingB (zr::ZR4Processor& p, int model = 1)
{
    for (int b = 1; b <= 4; ++b)
        setParam (p, "shape" + juce::String (b), (float) model);
    setParam (p, "xover1", 300.0f);
    setParam (p, "xover2", 2500.0f);
    setParam (p, "drive2", 6.0f);
    setParam (p, "mute4", 1.0f);
}

// Low notes on the left near full scale, a quieter pair on the right.
Stereo music (double rate, double seconds)
{
    Stereo x;
    const auto length = (size_t) (rate * seconds);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        x[0].push_back ((float) (0.7 * std::sin (2.0 * pi * 110.0 * t) + 0.2 * std::sin (2.0 * pi * 440.0 * t)));
        x[1].push_back ((float) (0.3 * std::sin (2.0 * pi * 165.0 * t + 1.0) + 0.1 * std::sin (2.0 * pi * 660.0 * t)));
    }
    return x;
}

// The largest step between neighbouring samples of either channel in [from, to).
float largestStep (const Stereo& y, size_t from, size_t to)
{
    float step = 0.0f;
    for (const auto& channel : y)
        for (auto i = std::max<size_t> (from, 1); i < std::min (to, channel.size()); ++i)
            step = std::max (step, std::abs (channel[i] - channel[i - 1]));
    return step;
}

double rmsOf (const std::vector<float>& a, size_t from, const std::vector<float>* minus = nullptr)
{
    double sum = 0.0;
    for (auto i = from; i < a.size(); ++i)
    {
        const auto d = (double) a[i] - (minus != nullptr ? (double) (*minus)[i] : 0.0);
        sum += d * d;
    }
    return std::sqrt (sum / (double) (a.size() - from));
}
} // namespace

TEST (ProcessorComparison, ASwitchStepsNoMoreThanEitherSettingOnItsOwn)
{
    for (int model = 0; model < zr::numShapeModels; ++model)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int blockSize : { 64, 512 })
            {
                SCOPED_TRACE (juce::String (zr::shapeModels[model].name) + " in B, " + juce::String (rate)
                              + " Hz, blocks of " + juce::String (blockSize));
                const auto input = music (rate, 0.6);
                const auto switchAt = (size_t) (0.3 * rate) / (size_t) blockSize * (size_t) blockSize;
                const auto warm = (size_t) (0.1 * rate);

                // Each setting alone, from a fresh processor: what it steps by itself.
                const auto alone = [&] (bool b) {
                    zr::ZR4Processor p;
                    if (b)
                        makeSettingB (p, model);
                    p.prepareToPlay (rate, blockSize);
                    return run (p, input, blockSize, [] (int) {});
                };
                const auto a = alone (false), b = alone (true);
                const auto steady = std::max (largestStep (a, warm, a[0].size()), largestStep (b, warm, b[0].size()));

                // A, with B made and switched to mid-way, as the face does it.
                zr::ZR4Processor p;
                p.comparison().switchSlots();
                makeSettingB (p, model);
                p.comparison().switchSlots();
                ASSERT_EQ (p.comparison().current(), zr::ComparisonSlots::Slot::a);
                p.prepareToPlay (rate, blockSize);
                const auto switched = run (p, input, blockSize, [&] (int start) {
                    if ((size_t) start == switchAt)
                        p.comparison().switchSlots();
                });
                EXPECT_EQ (p.comparison().current(), zr::ComparisonSlots::Slot::b);

                // The fade's own slope, a raised cosine over 8 ms, adds at most pi / 2 per fade of the
                // signal's peak.
                const auto from = switchAt - 64, to = switchAt + (size_t) (0.05 * rate);
                float peak = 0.0f;
                for (const auto& channel : switched)
                    for (auto i = from; i < to; ++i)
                        peak = std::max (peak, std::abs (channel[i]));
                const auto slope = (float) (pi / 2.0 / (0.008 * rate)) * peak;
                const auto across = largestStep (switched, from, to);
                EXPECT_LE (across, steady + slope) << "steady " << steady << ", the fade's slope " << slope;
                EXPECT_LE (largestStep (switched, warm, switchAt), largestStep (a, warm, switchAt) + 1e-6f);

                // The switch went through: before it A is heard, well after it B.
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const auto late = switchAt + (size_t) (0.15 * rate);
                    EXPECT_LT (rmsOf (switched[ch], late, &b[ch]), 1e-3 * rmsOf (b[ch], late)) << "channel " << ch;
                    EXPECT_GT (rmsOf (switched[ch], late, &a[ch]), 0.05 * rmsOf (a[ch], late)) << "channel " << ch;
                }
            }
}

TEST (ProcessorComparison, BypassedASwitchIsTakenAtOnceAndTheDrySignalNeverDips)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = music (rate, 0.5);
    zr::ZR4Processor p;
    p.comparison().switchSlots();
    makeSettingB (p);
    p.comparison().switchSlots();
    setParam (p, "bypass", 1.0f);
    p.prepareToPlay (rate, blockSize);
    const auto switchAt = (size_t) blockSize * 60;
    const auto y = run (p, input, blockSize, [&] (int start) {
        if ((size_t) start == switchAt)
            p.comparison().switchSlots();
    });
    // The dry signal, delayed by the latency, goes on unbroken: its step stays the input's.
    const auto latency = (size_t) p.getLatencySamples();
    Stereo delayed;
    for (size_t ch = 0; ch < 2; ++ch)
        delayed[ch].assign (input[ch].begin(), input[ch].end() - (long) latency);
    EXPECT_LE (largestStep (y, switchAt - 64, switchAt + 4096), largestStep (delayed, 0, delayed[0].size()) + 1e-6f);
    for (size_t ch = 0; ch < 2; ++ch)
        for (auto i = switchAt - 2048; i < switchAt + 4096; ++i)
            ASSERT_NEAR (y[ch][i], input[ch][i - latency], 1e-6f) << "channel " << ch << " sample " << i;
}
