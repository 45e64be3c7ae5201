// The engine's 4x oversampler against the framework's equiripple FIR oversampler at
// maximum quality with integer latency, which it replaces: the same up-sampled signal,
// the same round trip through a non-linearity and the same latency, for every block
// size a host may send; and, independently of either, a pure delay of a low tone.
#include "engine/Oversampler4x.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Something non-linear done at the high rate, so the down-sampler sees energy the
// up-sampler did not put there.
float bend (float x) { return x - 0.3f * x * std::abs (x); }

struct Mismatch
{
    double up = 0.0, out = 0.0;
};

#if defined(__SSE2__) && ! defined(__FMA__)
constexpr double exactTolerance = 0.0;
#else
constexpr double exactTolerance = 1e-6;
#endif

Mismatch compareWithFramework (int channels, int maxBlock, const std::vector<int>& blocks)
{
    juce::dsp::Oversampling<float> framework ((size_t) channels, 2,
                                              juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    framework.initProcessing ((size_t) maxBlock);
    zr::Oversampler4x ours;
    ours.prepare (maxBlock);
    EXPECT_EQ (ours.getLatencyInSamples(), juce::roundToInt (framework.getLatencyInSamples()));

    juce::Random random (42);
    juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
    Mismatch worst;
    for (auto n : blocks)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto x = random.nextFloat() * 2.0f - 1.0f;
                a.setSample (ch, i, x);
                b.setSample (ch, i, x);
            }

        juce::dsp::AudioBlock<float> block (a.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
        auto up = framework.processSamplesUp (block);
        ours.processUp (b.getArrayOfWritePointers(), channels, n);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto* theirs = up.getChannelPointer ((size_t) ch);
            auto* mine = ours.upsampled (ch);
            for (int i = 0; i < n * 4; ++i)
            {
                worst.up = std::max (worst.up, (double) std::abs (theirs[i] - mine[i]));
                theirs[i] = bend (theirs[i]);
                mine[i] = bend (mine[i]);
            }
        }
        framework.processSamplesDown (block);
        ours.processDown (b.getArrayOfWritePointers(), channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                worst.out = std::max (worst.out, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    }
    return worst;
}
} // namespace

TEST (Oversampler, MatchesTheFrameworkOversamplerForEveryBlockSize)
{
    // Odd sizes leave partial registers at the end of every block and shift where each
    // block starts; the history must carry across all of them.
    const std::vector<int> blocks { 1, 7, 64, 512, 3, 500, 2, 1, 511, 4, 5, 6, 256, 13, 1, 512 };
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        const auto worst = compareWithFramework (channels, 512, blocks);
        // The same arithmetic in the same order: equal to the bit where no multiply-add
        // contraction can happen (SSE2 without FMA), within rounding where one may.
        EXPECT_LE (worst.up, exactTolerance);
        EXPECT_LE (worst.out, exactTolerance);
    }
    // A host that prepares for a single sample.
    EXPECT_LE (compareWithFramework (2, 1, std::vector<int> (300, 1)).out, exactTolerance);
}

TEST (Oversampler, RoundTripDelaysALowToneByTheLatencyAndResetForgetsThePast)
{
    constexpr int n = 4096;
    zr::Oversampler4x oversampler;
    oversampler.prepare (n);
    const auto latency = oversampler.getLatencyInSamples();
    EXPECT_EQ (latency, 61); // 59.5 samples of filters, the all-pass rounding up to whole samples

    const auto run = [&] {
        std::vector<float> signal (n);
        for (int i = 0; i < n; ++i)
            signal[(size_t) i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 1000.0 / 48000.0 * i);
        float* channels[1] { signal.data() };
        oversampler.processUp (channels, 1, n);
        oversampler.processDown (channels, 1, n);
        return signal;
    };

    const auto first = run();
    double worst = 0.0;
    for (int i = 1000; i < n; ++i)
    {
        const auto expected = 0.5 * std::sin (2.0 * std::numbers::pi * 1000.0 / 48000.0 * (i - latency));
        worst = std::max (worst, std::abs (first[(size_t) i] - expected));
    }
    EXPECT_LT (worst, 2e-3); // pass-band ripple and the all-pass's phase at 1 kHz

    oversampler.reset();
    const auto again = run();
    EXPECT_EQ (first, again);
}
