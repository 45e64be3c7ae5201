/*
 * Pins down what a call to prepareToPlay fixes and what it must reset, along with the blocks a
 * host may send around it: none prepared, empty, oversized, after a release or after a refused
 * rate. The audio checks mostly send one noise signal down two routes and demand identical
 * samples, so leftover state or a dependence on block size shows as a mismatch. Rendering happens
 * in place, which is why each route starts from its own copy of the input. Peak and inequality
 * checks stand beside several comparisons so that two silent or unprocessed results cannot agree
 * by accident.
 */
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace zr::enginetest;

TEST (Engine, EmptyBlocksAndUnpreparedCallsOnlyClearSurplusChannels)
{
    // Each channel gets its own ramp, starting at 1.5, 3.0 and 4.5 for channels 0 to 2. Over 100
    // samples channel 0 falls only to 0.51, so a cleared or swapped channel cannot go unnoticed.
    auto fill = [] (juce::AudioBuffer<float>& b) {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 1.5f * (float) (ch + 1) - 0.01f * (float) i);
    };
    juce::MidiBuffer midi;

    // Before preparation: untouched audio, nothing published, not even a clip.
    {
        zr::ZR4Processor p;
        juce::AudioBuffer<float> audio (3, 100), original (3, 100);
        fill (audio);
        fill (original);
        p.processBlock (audio, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (audio.getSample (ch, i), original.getSample (ch, i));
        EXPECT_EQ (audio.getMagnitude (2, 0, 100), 0.0f);
        // The samples went far above 1.0, so a raised flag would mean the unprepared block had
        // been metered.
        EXPECT_FALSE (p.clipFlag.load());
        EXPECT_EQ (p.inputLevel.load(), 0.0f);
        EXPECT_EQ (p.outputLevel.load(), 0.0f);
        EXPECT_EQ (p.getLatencySamples(), 0);
    }

    // A zero-length block after real ones leaves the published values alone.
    {
        Engine engine;
        auto audio = noise (4096, 2);
        engine.run (audio);
        const auto in = engine.processor.inputLevel.load(), out = engine.processor.outputLevel.load();
        // The noise may have raised the flag already. Lowering it here means that the check below
        // sees only what the empty block does.
        engine.processor.clipFlag.store (false);
        // With a level of zero, a meter wrongly reset by the empty block would look the same as
        // one left alone.
        ASSERT_GT (in, 0.0f);

        juce::AudioBuffer<float> empty (3, 0);
        engine.processor.processBlock (empty, midi);
        EXPECT_EQ (engine.processor.inputLevel.load(), in);
        EXPECT_EQ (engine.processor.outputLevel.load(), out);
        EXPECT_FALSE (engine.processor.clipFlag.load());

        // A surplus third channel in a real block is silenced; the first two are processed.
        juce::AudioBuffer<float> three (3, 256);
        fill (three);
        engine.processor.processBlock (three, midi);
        EXPECT_EQ (three.getMagnitude (2, 0, 256), 0.0f);
        EXPECT_GT (three.getMagnitude (1, 0, 256), 0.0f);
    }
}

namespace
{
// A host that hands a mono input to a stereo output, which the layout rules refuse.
struct MonoToStereoProcessor : zr::ZR4Processor
{
    // Only the layout rule is replaced; preparation and processing are inherited, so the test runs
    // the real engine code.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST (Engine, MonoInputIsCopiedToASecondOutputAndMatchesStereo)
{
    const auto input = noise (9000, 21, 0.7f, 1);
    // All three routes share these settings. They must change the sound, which the last check of
    // this test confirms.
    auto setup = [] (zr::ZR4Processor& p) {
        setBand (p, "drive", 2, 12.0f);
        setBand (p, "shape", 2, 3.0f);
    };

    // Mono through a mono layout.
    auto mono = input;
    Engine monoEngine (setup, 1);
    monoEngine.run (mono);

    // Mono in, stereo out.
    MonoToStereoProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // The layout has to be in place before prepareToPlay. If it were refused, the rest would
    // compare the wrong channel arrangement, so the test stops here.
    ASSERT_TRUE (p.setBusesLayout (layout));
    setup (p);
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> wide (2, input.getNumSamples());
    wide.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    wide.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < wide.getNumSamples(); start += 512)
    {
        // The block is a view into wide, so the results land there directly. 9000 samples make 17
        // blocks of 512 and a last one of 296, which jmin cuts to size.
        juce::AudioBuffer<float> block (wide.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (512, wide.getNumSamples() - start));
        p.processBlock (block, midi);
    }

    // Stereo with the same signal on both sides.
    juce::AudioBuffer<float> stereo (2, input.getNumSamples());
    stereo.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    stereo.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    Engine stereoEngine (setup);
    stereoEngine.run (stereo);

    juce::AudioBuffer<float> left (stereo.getArrayOfWritePointers(), 1, 0, stereo.getNumSamples());
    juce::AudioBuffer<float> wideLeft (wide.getArrayOfWritePointers(), 1, 0, wide.getNumSamples());
    // Moving the pointer array on by one makes the right channel the view's channel 0, so it can
    // be compared with a mono buffer without copying.
    juce::AudioBuffer<float> wideRight (wide.getArrayOfWritePointers() + 1, 1, 0, wide.getNumSamples());
    EXPECT_TRUE (identical (mono, left));
    EXPECT_TRUE (identical (wideLeft, mono));
    EXPECT_TRUE (identical (wideRight, mono));
    EXPECT_FALSE (identical (mono, input));
}

TEST (Engine, ReleaseKeepsTheSetUp)
{
    const auto input = noise (8192, 9);
    auto steady = input, released = input;

    Engine a ([] (zr::ZR4Processor& p) { p.setCurrentProgram (5); });
    Engine b ([] (zr::ZR4Processor& p) { p.setCurrentProgram (5); });
    const auto latency = a.processor.getLatencySamples();

    a.run (steady);
    // Two views of the same buffer, samples 0 to 4095 and 4096 to 8191, leave one continuous
    // render to set against the uninterrupted one.
    juce::AudioBuffer<float> first (released.getArrayOfWritePointers(), 2, 0, 4096);
    juce::AudioBuffer<float> second (released.getArrayOfWritePointers(), 2, 4096, 4096);
    b.run (first);
    // No prepareToPlay follows. The second half can match only if the release keeps both the
    // preparation and the signal state carried over from the first half.
    b.processor.releaseResources();
    b.run (second);

    EXPECT_TRUE (identical (steady, released));
    EXPECT_EQ (b.processor.getLatencySamples(), latency);
    EXPECT_GT (peak (released, 4096, 4096), 0.05f);
}

TEST (Engine, BlocksLargerThanPreparedAreProcessedInFull)
{
    const auto input = noise (10000, 13);
    auto render = [&] (int preparedBlock, int hostBlock) {
        auto audio = input;
        Engine engine ([] (zr::ZR4Processor& p) { p.setCurrentProgram (8); }, 2, preparedBlock);
        engine.run (audio, hostBlock);
        return audio;
    };

    // The yardstick is prepared for more than it is sent, so none of its blocks is oversized.
    const auto expected = render (4096, 1000);
    // 1000 is 3 x 256 + 232, so the remainder past the last full prepared size has to be rendered
    // as well.
    EXPECT_TRUE (identical (render (256, 1000), expected));
    EXPECT_TRUE (identical (render (1, 1000), expected));
    // The whole signal arrives in a single call, which also shows that the host's own block size
    // leaves no mark.
    EXPECT_TRUE (identical (render (512, 10000), expected));
}

TEST (Engine, LatencyDependsOnlyOnPreparation)
{
    zr::ZR4Processor reference;
    reference.prepareToPlay (rate, 512);
    const auto latency = reference.getLatencySamples();
    ASSERT_GT (latency, 0);

    struct Case
    {
        const char* name;
        Configure setup;
        double sampleRate;
        int block;
    };
    const Case cases[] {
        { "program 1", [] (auto& p) { p.setCurrentProgram (1); }, rate, 512 },
        { "program 15", [] (auto& p) { p.setCurrentProgram (15); }, rate, 64 },
        { "extreme edges",
          [] (auto& p) {
              // The edges are deliberately out of order: crossover 1 lies above crossover 3, and
              // both cuts sit at 1000 Hz.
              setParam (p, zr::id::lowCut, 1000.0f);
              setParam (p, zr::id::xover1, 3000.0f);
              setParam (p, zr::id::xover3, 300.0f);
              setParam (p, zr::id::highCut, 1000.0f);
          },
          rate, 512 },
        { "mix 0", [] (auto& p) { setParam (p, zr::id::mix, 0.0f); }, 44100.0, 4096 },
        { "96 kHz", {}, 96000.0, 1 },
    };

    for (const auto& c : cases)
    {
        Engine engine (c.setup, 2, c.block, c.sampleRate);
        // The count is compared in samples, not in time, so 44.1 and 96 kHz must report the same
        // number as the reference rate.
        EXPECT_EQ (engine.processor.getLatencySamples(), latency) << c.name;

        // Changing parameters while running does not move it either.
        auto audio = noise (2048, 4);
        engine.run (audio, c.block);
        engine.processor.setCurrentProgram (16);
        setParam (engine.processor, zr::id::xover2, 100.0f);
        // Running again gives the new program and crossover a chance to take effect before the
        // latency is read once more.
        engine.run (audio, c.block);
        EXPECT_EQ (engine.processor.getLatencySamples(), latency) << c.name;
    }
}

TEST (Engine, ReportedLatencyIsTheRealDelayAfterARejectedPrepare)
{
    zr::ZR4Processor p;
    p.prepareToPlay (rate, 512);
    const auto latency = p.getLatencySamples();
    ASSERT_GT (latency, 0);

    const auto input = noise (512, 8);
    for (const double badRate :
         { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // Every round starts from a good preparation, so the zero latency below can only come from
        // the rejected call and not from an earlier round.
        p.prepareToPlay (rate, 512);
        ASSERT_EQ (p.getLatencySamples(), latency);

        // A refused rate must also cancel the earlier preparation. If that stayed active, the
        // block would come out processed and delayed.
        p.prepareToPlay (badRate, 512);
        EXPECT_EQ (p.getLatencySamples(), 0) << badRate;
        auto audio = input;
        juce::MidiBuffer midi;
        p.processBlock (audio, midi);
        EXPECT_TRUE (identical (audio, input)) << badRate; // passed through, undelayed
    }
}

TEST (Engine, RePreparingAUsedProcessorSoundsLikeAFreshOne)
{
    struct Case
    {
        int channels;
        double firstRate;
        int firstBlock;
        double rate;
        int block;
    };
    const Case cases[] {
        { 2, 48000.0, 512, 44100.0, 256 },
        { 2, 44100.0, 64, 96000.0, 2048 },
        { 1, 48000.0, 512, 88200.0, 100 },
        { 1, 96000.0, 4096, 48000.0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto input = noise (20000, 3, 0.6f, c.channels);
        // A prepared size of 0 gives no block length to play, so 300 is used, which also exceeds
        // what was prepared. The other cases play the size they prepared, such as 256.
        const auto hostBlock = juce::jmax (1, c.block == 0 ? 300 : c.block);

        // Used: another program, another rate, mid-ramp solos and a hot signal first.
        Engine used ([] (zr::ZR4Processor& p) { p.setCurrentProgram (13); }, c.channels, c.firstBlock, c.firstRate);
        auto warmUp = noise (9000, 4, 0.9f, c.channels);
        used.run (warmUp, c.firstBlock);
        setBand (used.processor, "solo", 2, 1.0f);
        // This pass runs over the output of the first one, since warmUp was rendered in place. Its
        // samples are never compared; they only leave state behind.
        used.run (warmUp, 37);
        // No block runs between this change and the new preparation, so program 12 must apply from
        // the first sample, without a ramp from 13. The match also needs the program to undo the
        // solo set above.
        used.processor.setCurrentProgram (12);

        // There is no release beforehand, so prepareToPlay alone has to clear everything the
        // warm-up left.
        used.processor.prepareToPlay (c.rate, c.block);
        auto again = input;
        used.run (again, hostBlock);

        Engine fresh ([] (zr::ZR4Processor& p) { p.setCurrentProgram (12); }, c.channels, c.block, c.rate);
        auto first = input;
        fresh.run (first, hostBlock);

        const auto name = std::to_string (c.channels) + " ch, " + std::to_string ((int) c.rate) + " Hz, block "
                          + std::to_string (c.block);
        EXPECT_TRUE (identical (again, first)) << name << ": differs by " << maxDifference (again, first);
        EXPECT_EQ (used.processor.getLatencySamples(), fresh.processor.getLatencySamples()) << name;
        // The levels are compared exactly, as a meter still holding some of the hot warm-up would
        // differ.
        EXPECT_EQ (used.processor.inputLevel.load(), fresh.processor.inputLevel.load()) << name;
        EXPECT_EQ (used.processor.outputLevel.load(), fresh.processor.outputLevel.load()) << name;
        EXPECT_GT (peak (first, 0, first.getNumSamples()), 0.05f) << name;
    }
}

TEST (Engine, BlockSizeZeroPreparesLikeAnyOther)
{
    const auto input = noise (10000, 15);
    auto render = [&] (int preparedBlock) {
        auto audio = input;
        Engine engine ([] (zr::ZR4Processor& p) { p.setCurrentProgram (6); }, 2, preparedBlock);
        // Both renders play blocks of 512, so the prepared size is the only difference between
        // them.
        engine.run (audio, 512);
        return audio;
    };

    const auto zero = render (0);
    EXPECT_TRUE (identical (zero, render (512)));
    // The range runs from sample 2000 to the end, past the delayed start of the output.
    EXPECT_GT (peak (zero, 2000, 8000), 0.05f);
}
