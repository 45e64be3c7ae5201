// The in-place frame delay against the definition, out[n] = in[n - delay] (0 before the
// start), frame by frame in one and two channels, over blocks longer and shorter than
// the delay, and its clearing.
#include "engine/FrameDelay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A value no two frames or channels share: 1 + frame * 2 + channel.
float tag (int frame, int channel) { return (float) (1 + frame * 2 + channel); }

template <int Channels>
void expectDelayed (int delay, const std::vector<int>& blocks)
{
    zr::FrameDelay d;
    d.prepare (40, 16); // blocks longer than maxFrames too
    d.setDelay (delay);
    int frame = 0;
    for (const int frames : blocks)
    {
        std::vector<float> values ((size_t) (frames * Channels));
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < Channels; ++ch)
                values[(size_t) (i * Channels + ch)] = tag (frame + i, ch);
        d.process<Channels> (values.data(), frames);
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < Channels; ++ch)
            {
                const auto from = frame + i - delay;
                EXPECT_EQ (values[(size_t) (i * Channels + ch)], from < 0 ? 0.0f : tag (from, ch))
                    << Channels << " channels, delay " << delay << ", frame " << frame + i << ", channel " << ch;
            }
        frame += frames;
    }
}
} // namespace

TEST (EngineFrameDelay, EveryFrameComesOutDelayedByBlocksLongerAndShorterThanTheDelay)
{
    const std::vector<int> blocks { 64, 1, 7, 33, 64, 2, 40, 41, 0, 64, 3, 3, 64 };
    for (const int delay : { 0, 1, 5, 31, 40 })
    {
        expectDelayed<1> (delay, blocks);
        expectDelayed<2> (delay, blocks);
    }
}

TEST (EngineFrameDelay, ResetAndANewDelayStartFromSilence)
{
    zr::FrameDelay d;
    d.prepare (8, 16);
    d.setDelay (3);
    std::vector<float> values (32, 1.0f);
    d.process<2> (values.data(), 16);
    for (const bool viaReset : { true, false })
    {
        if (viaReset)
            d.reset();
        else
            d.setDelay (5);
        std::fill (values.begin(), values.end(), 2.0f);
        d.process<2> (values.data(), 16);
        const int delay = viaReset ? 3 : 5;
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (values[(size_t) i], i < 2 * delay ? 0.0f : 2.0f)
                << (viaReset ? "reset" : "new delay") << " at " << i;
    }
}
