#include "engine/BypassBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zr
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Two different signals, one per channel: a 1 kHz sine and a slow pseudo-random walk.
    std::vector<std::vector<float>> stereoInput (int length, double rate)
    {
        std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) length));
        unsigned state = 12345u;
        float walk = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            in[0][(size_t) i] = 0.5f * (float) std::sin (twoPi * 1000.0 * i / rate);
            state = state * 1664525u + 1013904223u;
            walk = 0.95f * walk + 0.05f * ((float) (state >> 8) / 8388608.0f - 1.0f);
            in[1][(size_t) i] = walk;
        }
        return in;
    }

    // Runs a signal through the blend in blocks of the given sizes (cycled); the
    // "processed" signal is whatever makeProcessed writes over the kept input.
    template <typename Processed, typename Bypassed, typename Delay>
    std::vector<std::vector<float>> run (BypassBlend& blend, const std::vector<std::vector<float>>& in,
                                         const std::vector<int>& blocks, Processed makeProcessed, Bypassed bypassedAt,
                                         Delay delayAt)
    {
        auto out = in;
        const auto length = (int) in[0].size();
        size_t b = 0;
        for (int start = 0; start < length;)
        {
            const auto n = std::min ({ blocks[b++ % blocks.size()], length - start, BypassBlend::maxPiece });
            float* channels[2] { out[0].data() + start, out[1].data() + start };
            blend.keepInput (channels, 2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    channels[ch][i] = makeProcessed (ch, start + i);
            blend.blend (channels, 2, n, bypassedAt (start), delayAt (start));
            start += n;
        }
        return out;
    }

    float delayed (const std::vector<float>& x, int i, int delay)
    {
        return i >= delay ? x[(size_t) (i - delay)] : 0.0f;
    }

    float largestStep (const std::vector<float>& x)
    {
        float step = 0.0f;
        for (size_t i = 1; i < x.size(); ++i)
            step = std::max (step, std::abs (x[i] - x[i - 1]));
        return step;
    }
} // namespace

// Bypassed, the output is the input delayed by exactly the delay asked for, sample for
// sample, in both channels, whatever the engine made and however the host cuts blocks.
TEST (BypassBlend, BypassedOutputIsTheInputDelayedExactly)
{
    const double rates[] { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int delays[] { 0, 1, 61, 64, 65, 300 };
    for (const auto rate : rates)
        for (const auto delay : delays)
        {
            BypassBlend blend;
            blend.prepare (rate, 300, true, delay);
            const auto in = stereoInput (4000, rate);
            const auto nan = std::numeric_limits<float>::quiet_NaN();
            const auto out = run (
                blend, in, { 1, 7, 512, 300, 33 }, [nan] (int, int) { return nan; }, [] (int) { return true; },
                [delay] (int) { return delay; });
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4000; ++i)
                    ASSERT_EQ (out[(size_t) ch][(size_t) i], delayed (in[(size_t) ch], i, delay))
                        << "rate " << rate << ", delay " << delay << ", channel " << ch << ", sample " << i;
        }
}

// Not bypassed and steady, the engine's output passes untouched, to the bit.
TEST (BypassBlend, ProcessingSteadyLeavesTheEngineOutputUntouched)
{
    BypassBlend blend;
    blend.prepare (48000.0, 100, false, 61);
    const auto in = stereoInput (3000, 48000.0);
    const auto out = run (
        blend, in, { 512, 17 }, [] (int ch, int i) { return (float) (ch + 1) * std::sin (0.37f * (float) i); },
        [] (int) { return false; }, [] (int start) { return start < 1500 ? 61 : 65; });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (out[(size_t) ch][(size_t) i], (float) (ch + 1) * std::sin (0.37f * (float) i));
}

// Each toggle is a linear crossfade of 10 to 20 ms at every rate: processed silence
// against a dry level of one reads the fade's gain directly.
TEST (BypassBlend, ToggleCrossfadesOverTenToTwentyMilliseconds)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        BypassBlend blend;
        blend.prepare (rate, 100, false, 10);
        const auto length = (int) (rate * 0.2);
        const std::vector<std::vector<float>> ones (2, std::vector<float> ((size_t) length, 1.0f));
        const auto onAt = (int) (rate * 0.05);
        const auto out = run (
            blend, ones, { 64 }, [] (int, int) { return 0.0f; }, [onAt] (int start) { return start >= onAt; },
            [] (int) { return 10; });

        int between = 0;
        for (int i = 0; i < length; ++i)
        {
            const auto v = out[0][(size_t) i];
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
            between += v > 0.0f && v < 1.0f ? 1 : 0;
            if (i > 0)
                ASSERT_GE (v, out[0][(size_t) i - 1]) << "the fade to the dry signal runs one way only";
        }
        EXPECT_GE (between, (int) (0.010 * rate)) << rate;
        EXPECT_LE (between, (int) (0.020 * rate)) << rate;
        EXPECT_EQ (out[0].back(), 1.0f);
    }
}

// The dry signal aligned with the processed one (an engine that only delays) plays
// through every toggle without a trace of it.
TEST (BypassBlend, AlignedSignalsCrossfadeWithoutATrace)
{
    const auto rate = 44100.0;
    const auto delay = 61;
    BypassBlend blend;
    blend.prepare (rate, 100, false, delay);
    const auto in = stereoInput (20000, rate);
    const auto out = run (
        blend, in, { 128, 77 }, [&in, delay] (int ch, int i) { return delayed (in[(size_t) ch], i, delay); },
        [] (int start) { return (start / 2500) % 2 == 1; }, [delay] (int) { return delay; });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 20000; ++i)
            ASSERT_NEAR (out[(size_t) ch][(size_t) i], delayed (in[(size_t) ch], i, delay), 1.0e-6f) << i;
}

// When the reported latency changes while bypassed, the dry signal glides to the new
// delay: no step larger than the signal's own, then exactly the new delay.
TEST (BypassBlend, DelayChangeWhileBypassedGlidesThenLands)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        BypassBlend blend;
        blend.prepare (rate, 200, true, 61);
        const auto length = (int) (rate * 0.3);
        auto in = stereoInput (length, rate);
        const auto changeAt = (int) (rate * 0.1);
        const auto out = run (
            blend, in, { 256 }, [] (int, int) { return 0.0f; }, [] (int) { return true; },
            [changeAt] (int start) { return start >= changeAt ? 65 : 61; });

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LE (largestStep (out[(size_t) ch]), largestStep (in[(size_t) ch]) + 0.01f) << rate;
            const auto settled = changeAt + 256 + (int) (0.02 * rate);
            for (int i = settled; i < length; ++i)
                ASSERT_EQ (out[(size_t) ch][(size_t) i], delayed (in[(size_t) ch], i, 65)) << rate << " " << i;
        }
    }
}
} // namespace zr
