// The plug-in's own bypass as a host meets it: the bypassed output is the input delayed by
// the latency the host was told of, a toggle fades, and the engine runs on underneath.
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
using zr::processortest::run;
using zr::processortest::setParam;
using zr::processortest::Stereo;

// Different sines on the two channels: 0.5 on the left, 0.3 on the right at 1.37 times it.
Stereo sines (double rate, double hz, double seconds)
{
    Stereo x;
    const auto length = (size_t) (rate * seconds);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        x[0].push_back ((float) (0.5 * std::sin (2.0 * pi * hz * t)));
        x[1].push_back ((float) (0.3 * std::sin (2.0 * pi * hz * 1.37 * t + 1.0)));
    }
    return x;
}

float largestStep (const std::vector<float>& x, size_t from = 1)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

std::vector<float> delayed (const std::vector<float>& x, int by)
{
    std::vector<float> y (x.size(), 0.0f);
    for (size_t i = (size_t) by; i < x.size(); ++i)
        y[i] = x[i - (size_t) by];
    return y;
}

// A setting whose output is far from its input: every band driven and raised.
void drive (zr::ZR4Processor& p)
{
    for (int b = 1; b <= 4; ++b)
    {
        setParam (p, zr::id::band ("drive", b), 12.0f);
        setParam (p, zr::id::band ("level", b), 6.0f);
    }
}

// A setting whose output is far from its input by gain alone, with small steps of its own:
// a slow sine raised 18 dB shows any fade shorter than meant.
void raise (zr::ZR4Processor& p)
{
    for (int b = 1; b <= 4; ++b)
        setParam (p, zr::id::band ("level", b), 18.0f);
}

struct Setting
{
    double rate;
    zr::Quality mode;
};
const Setting settings[] { { 44100.0, zr::Quality::standard }, { 44100.0, zr::Quality::high },
                           { 48000.0, zr::Quality::standard }, { 48000.0, zr::Quality::high },
                           { 96000.0, zr::Quality::standard }, { 96000.0, zr::Quality::high } };

juce::String describe (const Setting& s)
{
    return juce::String (s.rate) + " Hz, " + (s.mode == zr::Quality::high ? "High" : "Standard");
}
} // namespace

TEST (ProcessorBypass, BypassedTheOutputIsTheInputDelayedByTheReportedLatencySampleForSample)
{
    for (const auto& s : settings)
        for (const int blockSize : { 512, 61, 4096 })
        {
            SCOPED_TRACE (describe (s) + ", blocks of " + juce::String (blockSize));
            zr::ZR4Processor p;
            drive (p);
            setParam (p, "quality", s.mode == zr::Quality::high ? 1.0f : 0.0f);
            setParam (p, "bypass", 1.0f);
            p.prepareToPlay (s.rate, blockSize);
            const auto latency = p.getLatencySamples();
            EXPECT_EQ (latency, p.latencyOf (s.mode));

            auto input = sines (s.rate, 440.0, 0.1);
            input[0][1000] = 0.9f; // a click on the left only
            const auto output = run (p, input, blockSize);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                const auto expected = delayed (input[ch], latency);
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ (output[ch][i], expected[i]) << "channel " << ch << ", sample " << i;
            }
        }
}

TEST (ProcessorBypass, TogglesAndSwitchesNeverStepBeyondTheSignalsOwnAndTheEngineRunsUnderneath)
{
    for (const auto& s : settings)
    {
        SCOPED_TRACE (describe (s));
        const auto setUp = [&] (zr::ZR4Processor& p) {
            raise (p);
            setParam (p, "quality", s.mode == zr::Quality::high ? 1.0f : 0.0f);
            p.prepareToPlay (s.rate, 256);
        };
        zr::ZR4Processor p, processedAlone;
        setUp (p);
        setUp (processedAlone);
        const auto input = sines (s.rate, 120.0, 1.2);
        const auto processed = run (processedAlone, input, 256);

        // Bypass on and off four times, then a quality switch there and back while bypassed.
        const auto at = [&] (double seconds) { return (int) (seconds * s.rate) / 256 * 256; };
        const auto output = run (p, input, 256, [&] (int start) {
            for (const double t : { 0.1, 0.3, 0.5, 0.7 })
                if (start == at (t))
                    setParam (p, "bypass", 1.0f);
            for (const double t : { 0.2, 0.4, 0.6, 1.1 })
                if (start == at (t))
                    setParam (p, "bypass", 0.0f);
            if (start == at (0.8))
                setParam (p, "quality", s.mode == zr::Quality::high ? 0.0f : 1.0f);
            if (start == at (0.95))
                setParam (p, "quality", s.mode == zr::Quality::high ? 1.0f : 0.0f);
        });
        for (size_t ch = 0; ch < 2; ++ch)
        {
            SCOPED_TRACE ("channel " + std::to_string (ch));
            const auto dry = largestStep (delayed (input[ch], p.latencyOf (s.mode)));
            const auto ownStep = std::max (largestStep (processed[ch], (size_t) at (0.05)), dry);
            EXPECT_LE (largestStep (output[ch], (size_t) at (0.05)), ownStep + 0.01f);

            // Back from the last bypass, the output is the processed signal's own again:
            // the engine ran on, so nothing it held from before comes back.
            float worst = 0.0f;
            for (auto i = (size_t) at (1.15); i < output[ch].size(); ++i)
                worst = std::max (worst, std::abs (output[ch][i] - processed[ch][i]));
            EXPECT_LT (worst, 1.0e-3f);

            // Fully bypassed (after the fade), the dry signal exactly.
            const auto latency = p.latencyOf (s.mode);
            for (auto i = (size_t) at (0.35); i < (size_t) at (0.4); ++i)
                ASSERT_EQ (output[ch][i], input[ch][i - (size_t) latency]) << "sample " << i;
        }
    }
}

TEST (ProcessorBypass, AClickPlayedJustBeforeBypassOnNeverComesOutAfterBypassOff)
{
    for (const auto& s : settings)
    {
        SCOPED_TRACE (describe (s));
        zr::ZR4Processor p;
        drive (p);
        setParam (p, "quality", s.mode == zr::Quality::high ? 1.0f : 0.0f);
        p.prepareToPlay (s.rate, 128);
        Stereo input;
        for (auto& channel : input)
            channel.assign ((size_t) (s.rate * 0.8), 0.0f);
        const int onAt = (int) (0.1 * s.rate) / 128 * 128, offAt = onAt + 8192;
        input[0][(size_t) onAt - 30] = 0.9f;
        input[1][(size_t) onAt - 30] = -0.6f;
        const auto output = run (p, input, 128, [&] (int start) {
            if (start == onAt)
                setParam (p, "bypass", 1.0f);
            if (start == offAt)
                setParam (p, "bypass", 0.0f);
        });
        for (size_t ch = 0; ch < 2; ++ch)
        {
            float after = 0.0f;
            for (auto i = (size_t) offAt; i < output[ch].size(); ++i)
                after = std::max (after, std::abs (output[ch][i]));
            EXPECT_LT (after, 1.0e-3f) << "channel " << ch;
        }
    }
}

TEST (ProcessorBypass, AQualitySwitchWhileBypassedMovesTheDryDelayToTheNewReportedLatency)
{
    for (const auto& s : settings)
    {
        SCOPED_TRACE (describe (s));
        zr::ZR4Processor p;
        setParam (p, "quality", s.mode == zr::Quality::high ? 1.0f : 0.0f);
        setParam (p, "bypass", 1.0f);
        p.prepareToPlay (s.rate, 512);
        const auto to = s.mode == zr::Quality::high ? zr::Quality::standard : zr::Quality::high;
        auto input = sines (s.rate, 300.0, 0.6);
        const int clickAt = (int) (0.45 * s.rate);
        input[0][(size_t) clickAt] = 1.0f;
        const auto output = run (p, input, 512, [&] (int start) {
            if (start == 512 * 20)
                setParam (p, "quality", to == zr::Quality::high ? 1.0f : 0.0f);
        });
        const auto latency = p.getLatencySamples();
        EXPECT_EQ (latency, p.latencyOf (to));
        EXPECT_NE (latency, p.latencyOf (s.mode));
        for (size_t ch = 0; ch < 2; ++ch)
        {
            // From after the dry signal's own start, which steps on the right channel.
            EXPECT_LE (largestStep (output[ch], (size_t) (0.1 * s.rate)), largestStep (input[ch]) + 0.01f)
                << "channel " << ch;
            for (auto i = (size_t) (0.3 * s.rate); i < output[ch].size(); ++i)
                ASSERT_EQ (output[ch][i], input[ch][i - (size_t) latency]) << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (ProcessorBypass, TheEnvelopeDipOfASineAtEachCrossoverLastsNoLongerThanTheFade)
{
    // At a crossover the band sum is an all-pass, a phase turn the dry signal lacks, so the
    // crossfade between the two passes through a partial cancellation.
    constexpr double rate = 48000.0;
    for (const double hz : { 136.0, 742.0, 4046.0 })
    {
        zr::ZR4Processor p;
        p.prepareToPlay (rate, 64);
        Stereo input;
        for (size_t i = 0; i < (size_t) (rate * 0.6); ++i)
            input[0].push_back ((float) (0.5 * std::sin (2.0 * pi * hz * (double) i / rate)));
        input[1] = input[0];
        const int onAt = (int) (0.3 * rate) / 64 * 64;
        const auto output = run (p, input, 64, [&] (int start) {
            if (start == onAt)
                setParam (p, "bypass", 1.0f);
        });
        // The envelope: the sine's amplitude demodulated over a window of four periods.
        const auto window = (int) std::lround (4.0 * rate / hz);
        // Levels relative to the steady one before and after, the lower of the two.
        const auto amplitudeAt = [&] (int i) {
            double inPhase = 0.0, quadrature = 0.0;
            for (int k = i - window / 2; k < i - window / 2 + window; ++k)
            {
                const auto w = 2.0 * pi * hz * (double) k / rate;
                inPhase += output[0][(size_t) k] * std::cos (w);
                quadrature += output[0][(size_t) k] * std::sin (w);
            }
            return 2.0 * std::sqrt (inPhase * inPhase + quadrature * quadrature) / window;
        };
        const auto steady = std::min (amplitudeAt (onAt - 2 * window), amplitudeAt (onAt + (int) (0.1 * rate)));
        double deepest = 1.0;
        int dipFrom = -1, dipTo = -1;
        for (int i = onAt - 2 * window; i < onAt + (int) (0.1 * rate); ++i)
        {
            double inPhase = 0.0, quadrature = 0.0;
            for (int k = i - window / 2; k < i - window / 2 + window; ++k)
            {
                const auto w = 2.0 * pi * hz * (double) k / rate;
                inPhase += output[0][(size_t) k] * std::cos (w);
                quadrature += output[0][(size_t) k] * std::sin (w);
            }
            const auto level = 2.0 * std::sqrt (inPhase * inPhase + quadrature * quadrature) / window / steady;
            deepest = std::min (deepest, level);
            if (level < 0.97)
            {
                dipFrom = dipFrom < 0 ? i : dipFrom;
                dipTo = i;
            }
        }
        const auto dipMs = dipFrom < 0 ? 0.0 : (dipTo - dipFrom + 1) * 1000.0 / rate;
        std::cout << "[ NOTE     ] " << hz << " Hz: deepest envelope " << juce::Decibels::gainToDecibels (deepest)
                  << " dB (" << deepest << "), below -0.26 dB for " << dipMs << " ms\n";
        // The window widens what it sees by its own length.
        EXPECT_LE (dipMs, 1000.0 * (zr::BypassBlend::fadeSeconds + window / rate)) << hz << " Hz";
        EXPECT_GT (dipMs, 0.0) << hz << " Hz: no dip at all, so the measure sees nothing";
    }
}
