// The band display's spectrum: levels in dBFS per bin, rising at once, falling 20 dB a
// second, and still once everything has fallen to the floor.
#include "face/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using zr::SpectrumAnalyser;
using zr::SpectrumFeed;

constexpr double rate = 48000.0;
constexpr int window = 4096;
constexpr double pi = 3.14159265358979323846;

// Pushes a sine of an amplitude at a frequency, as one channel; `phase` carries on.
void pushSine (SpectrumFeed& feed, double hz, double amplitude, int samples, double& phase)
{
    std::vector<float> block ((size_t) samples);
    for (auto& s : block)
    {
        s = (float) (amplitude * std::sin (phase));
        phase += 2.0 * pi * hz / rate;
    }
    const float* const channels[] { block.data() };
    feed.push (channels, 1, samples, 1.0f);
}

void pushSilence (SpectrumFeed& feed, int samples)
{
    std::vector<float> block ((size_t) samples, 0.0f);
    const float* const channels[] { block.data() };
    feed.push (channels, 1, samples, 1.0f);
}

struct Rig
{
    Rig() { feed.prepare (rate); }
    SpectrumFeed feed;
    SpectrumAnalyser analyser;
    double phase = 0.0;
};

TEST (SpectrumAnalyser, ASineOnABinReadsItsAmplitudeInDbfs)
{
    // Bin 85 of 4096 at 48 kHz: 996.09375 Hz.
    const double hz = 85.0 * rate / window;
    struct Case
    {
        double amplitude, expectedDb;
    };
    // 20 log10 of the amplitude, and the ceiling and floor of the scale.
    const Case cases[] { { 1.0, 0.0 }, { 0.5, -6.0206 }, { 0.01, -40.0 }, { 4.0, 0.0 }, { 1.0e-6, -90.0 } };
    for (const auto& c : cases)
    {
        Rig rig;
        pushSine (rig.feed, hz, c.amplitude, window, rig.phase);
        // A sine under the floor changes nothing.
        EXPECT_EQ (rig.analyser.update (rig.feed, rate, 0.033f), c.expectedDb > SpectrumAnalyser::floorDb);
        ASSERT_EQ (rig.analyser.levels().size(), (size_t) window / 2 + 1);
        EXPECT_NEAR (rig.analyser.binHz(), rate / window, 1e-9);
        EXPECT_NEAR (rig.analyser.levels()[85], c.expectedDb, 0.05) << c.amplitude;
        // The Hann window keeps the sine to its own few bins: far away lies the floor.
        EXPECT_EQ (rig.analyser.levels()[400], SpectrumAnalyser::floorDb) << c.amplitude;
        EXPECT_EQ (rig.analyser.levels()[10], SpectrumAnalyser::floorDb) << c.amplitude;
    }
}

TEST (SpectrumAnalyser, TheWindowScalesWithTheRate)
{
    // At 96 kHz the window is 8192 samples: bins keep about 11.7 Hz.
    SpectrumFeed feed;
    feed.prepare (96000.0);
    SpectrumAnalyser analyser;
    std::vector<float> block (8192);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (float) (0.5 * std::sin (2.0 * pi * 170.0 * (double) i / 8192.0)); // bin 170
    const float* const channels[] { block.data() };
    feed.push (channels, 1, 8192, 1.0f);
    analyser.update (feed, 96000.0, 0.033f);
    ASSERT_EQ (analyser.levels().size(), 4097u);
    EXPECT_NEAR (analyser.binHz(), 96000.0 / 8192.0, 1e-9);
    EXPECT_NEAR (analyser.levels()[170], -6.0206, 0.05);
}

TEST (SpectrumAnalyser, RisesAtOnceAndFallsTwentyDbASecond)
{
    const double hz = 85.0 * rate / window;
    Rig rig;
    pushSine (rig.feed, hz, 0.1, window, rig.phase); // -20 dB
    rig.analyser.update (rig.feed, rate, 0.033f);
    ASSERT_NEAR (rig.analyser.levels()[85], -20.0, 0.05);

    // Louder: there at once.
    pushSine (rig.feed, hz, 1.0, window, rig.phase);
    rig.analyser.update (rig.feed, rate, 0.033f);
    EXPECT_NEAR (rig.analyser.levels()[85], 0.0, 0.05);

    // Quieter by 40 dB: a quarter second later the bin has fallen 5 dB, not to -40.
    pushSine (rig.feed, hz, 0.01, window, rig.phase);
    rig.analyser.update (rig.feed, rate, 0.25f);
    EXPECT_NEAR (rig.analyser.levels()[85], -5.0, 0.05);
    pushSine (rig.feed, hz, 0.01, 1200, rig.phase);
    rig.analyser.update (rig.feed, rate, 0.5f);
    EXPECT_NEAR (rig.analyser.levels()[85], -15.0, 0.05);

    // No audio at all (the host stopped): the bins fall just the same.
    rig.analyser.update (rig.feed, rate, 1.0f);
    EXPECT_NEAR (rig.analyser.levels()[85], -35.0, 0.05);
    EXPECT_FALSE (rig.analyser.atFloor());
}

TEST (SpectrumAnalyser, AfterFallingToTheFloorNothingChanges)
{
    const double hz = 85.0 * rate / window;
    struct Case
    {
        const char* what;
        bool silence; // silence arriving, or no audio at all
    };
    for (const auto& c : { Case { "silence", true }, Case { "no audio", false } })
    {
        Rig rig;
        pushSine (rig.feed, hz, 1.0, window, rig.phase);
        rig.analyser.update (rig.feed, rate, 0.033f);

        // 90 dB at 20 dB a second: 4.5 s, 137 ticks of 33 ms; every tick before changes something.
        int ticks = 0;
        while (ticks < 1000)
        {
            if (c.silence)
                pushSilence (rig.feed, 1584);
            ++ticks;
            if (! rig.analyser.update (rig.feed, rate, 0.033f))
                break;
        }
        EXPECT_EQ (ticks, 138) << c.what; // the 137th tick reaches the floor, the next is still
        EXPECT_TRUE (rig.analyser.atFloor()) << c.what;
        for (float level : rig.analyser.levels())
            ASSERT_EQ (level, SpectrumAnalyser::floorDb) << c.what;
        for (int i = 0; i < 10; ++i)
        {
            if (c.silence)
                pushSilence (rig.feed, 1584);
            EXPECT_FALSE (rig.analyser.update (rig.feed, rate, 0.033f)) << c.what;
        }
    }

    // Nothing ever played: nothing to change from the start.
    Rig idle;
    EXPECT_FALSE (idle.analyser.update (idle.feed, rate, 0.033f));
    EXPECT_TRUE (idle.analyser.atFloor());
}

TEST (SpectrumAnalyser, ClearDropsEveryBinAtOnce)
{
    Rig rig;
    pushSine (rig.feed, 1000.0, 1.0, window, rig.phase);
    rig.analyser.update (rig.feed, rate, 0.033f);
    ASSERT_FALSE (rig.analyser.atFloor());
    EXPECT_TRUE (rig.analyser.clear());
    EXPECT_TRUE (rig.analyser.atFloor());
    EXPECT_FALSE (rig.analyser.clear());

    // An unprepared feed (no rate) shows nothing.
    SpectrumFeed unprepared;
    SpectrumAnalyser analyser;
    EXPECT_FALSE (analyser.update (unprepared, 0.0, 0.033f));
    EXPECT_TRUE (analyser.levels().empty());
}
} // namespace
