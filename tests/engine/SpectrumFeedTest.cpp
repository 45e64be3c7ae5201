// The hand-over of samples from the audio thread to the editor's spectrum.
#include "engine/SpectrumFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using zr::SpectrumFeed;

TEST (SpectrumFeed, WindowIsAboutEightyFiveMillisecondsOnAPowerOfTwo)
{
    struct Case
    {
        double rate;
        int window;
    };
    const Case cases[] { { 48000.0, 4096 },   { 44100.0, 4096 }, { 96000.0, 8192 }, { 88200.0, 8192 },
                         { 192000.0, 16384 }, { 22050.0, 2048 }, { 32000.0, 4096 }, { 384000.0, 32768 },
                         { 48001.0, 8192 },   { 0.0, 0 },        { -48000.0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (SpectrumFeed::windowFor (c.rate), c.window) << c.rate;

    SpectrumFeed feed;
    EXPECT_EQ (feed.capacity(), 0);
    feed.prepare (96000.0);
    EXPECT_EQ (feed.capacity(), 4 * 8192);
}

TEST (SpectrumFeed, HoldsTheGainTimesTheMeanOfTheChannels)
{
    SpectrumFeed feed;
    feed.prepare (48000.0);

    const float left[] { 1.0f, -0.5f, 0.25f, 0.0f };
    const float right[] { 0.0f, 0.5f, 0.75f, -1.0f };
    const float* const stereo[] { left, right };
    feed.push (stereo, 2, 4, 2.0f);
    const float* const mono[] { left };
    feed.push (mono, 1, 2, 0.5f);

    ASSERT_EQ (feed.written(), 6u);
    float out[6] {};
    ASSERT_TRUE (feed.copy (6, out, 6));
    const float expected[] { 1.0f, 0.0f, 1.0f, -1.0f, 0.5f, -0.25f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ (out[i], expected[i]) << i;

    // Any stretch that ends at a count already written.
    float middle[3] {};
    ASSERT_TRUE (feed.copy (4, middle, 3));
    EXPECT_FLOAT_EQ (middle[0], 0.0f);
    EXPECT_FLOAT_EQ (middle[2], -1.0f);
}

TEST (SpectrumFeed, KeepsTheNewestSamplesAcrossTheWrap)
{
    SpectrumFeed feed;
    feed.prepare (22050.0); // capacity 4 x 2048
    const auto capacity = feed.capacity();
    ASSERT_EQ (capacity, 8192);

    // Three and a half capacities of a ramp, in blocks of an awkward size.
    std::vector<float> ramp ((size_t) (7 * capacity / 2));
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;
    for (size_t start = 0; start < ramp.size(); start += 1000)
    {
        const float* const channels[] { ramp.data() + start };
        feed.push (channels, 1, (int) std::min<size_t> (1000, ramp.size() - start), 1.0f);
    }
    ASSERT_EQ (feed.written(), ramp.size());

    std::vector<float> latest ((size_t) capacity);
    ASSERT_TRUE (feed.copy (feed.written(), latest.data(), capacity));
    for (int i = 0; i < capacity; ++i)
        ASSERT_EQ (latest[(size_t) i], (float) (ramp.size() - (size_t) capacity + (size_t) i)) << i;
}

TEST (SpectrumFeed, RefusesWhatIsGoneOrNotYetWritten)
{
    SpectrumFeed feed;
    float out[8] {};
    EXPECT_FALSE (feed.copy (0, out, 1)); // unprepared: nothing held
    const float one[] { 1.0f };
    const float* const channels[] { one };
    feed.push (channels, 1, 1, 1.0f); // and nothing taken
    EXPECT_EQ (feed.written(), 0u);

    feed.prepare (22050.0);
    std::vector<float> block ((size_t) feed.capacity() + 10, 0.5f);
    const float* const many[] { block.data() };
    feed.push (many, 1, (int) block.size(), 1.0f);

    const auto end = feed.written();
    EXPECT_FALSE (feed.copy (end + 1, out, 1));                          // not written yet
    EXPECT_FALSE (feed.copy (end - (uint64_t) feed.capacity(), out, 8)); // overwritten
    EXPECT_FALSE (feed.copy (4, out, 8));                                // starts before the first sample
    EXPECT_TRUE (feed.copy (end, out, 8));

    // Preparing again starts the count over.
    feed.prepare (22050.0);
    EXPECT_EQ (feed.written(), 0u);
}

// A writer on another thread lapping the reader: every copy the feed calls good holds
// consecutive samples of the writer's ramp, never a mix of two laps.
TEST (SpectrumFeed, ACopyCalledGoodIsNeverTorn)
{
    SpectrumFeed feed;
    feed.prepare (22050.0);
    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        std::vector<float> block (512);
        float next = 0.0f;
        while (! stop.load())
        {
            for (auto& s : block)
                s = next = next >= 1.0e6f ? 0.0f : next + 1.0f;
            const float* const channels[] { block.data() };
            feed.push (channels, 1, (int) block.size(), 1.0f);
            // Mostly faster than real time, now and then a pause the reader gets through in.
            if (next > 500000.0f)
                std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    std::vector<float> window (2048);
    while (feed.written() < 2 * window.size()) // the writer has started
        std::this_thread::yield();
    int good = 0;
    for (int attempt = 0; attempt < 20000; ++attempt)
    {
        const auto end = feed.written();
        if (end < window.size() || ! feed.copy (end, window.data(), (int) window.size()))
            continue;
        ++good;
        for (size_t i = 1; i < window.size(); ++i)
        {
            if (std::fpclassify (window[i]) != FP_ZERO)
            {
                ASSERT_EQ (window[i], window[i - 1] + 1.0f) << "attempt " << attempt << " at " << i;
            }
        }
    }
    stop = true;
    writer.join();
    EXPECT_GT (good, 0);
}
} // namespace
