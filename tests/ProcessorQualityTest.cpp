// The quality mode as a host meets it: the latency it is told of, the delay it hears,
// and what the output does while the mode changes under a playing signal.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

void setParam (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Lets the message thread report what it has to; returns once the host has been told
// `latency`, or after a second.
void waitForReportedLatency (zr::ZR4Processor& p, int latency)
{
    for (int i = 0; i < 100 && p.getLatencySamples() != latency; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Runs a mono signal through both channels in blocks of `blockSize`; before each block,
// `beforeBlock (start)` may change parameters as a host would between callbacks.
std::vector<float> run (zr::ZR4Processor& p, const std::vector<float>& input, int blockSize,
                        const std::function<void (int)>& beforeBlock = {})
{
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < (int) input.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int) input.size() - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input.data() + start, n);
        p.processBlock (block, midi);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (block.getSample (0, i), block.getSample (1, i)) << "sample " << start + i;
            output.push_back (block.getSample (0, i));
        }
    }
    return output;
}

float largestStep (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

zr::Quality other (zr::Quality q) { return q == zr::Quality::high ? zr::Quality::standard : zr::Quality::high; }
float valueOf (zr::Quality q) { return q == zr::Quality::high ? 1.0f : 0.0f; }
} // namespace

TEST (ProcessorQuality, TheReportedLatencyIsTheDelayOfAClickInEitherMode)
{
    // The crossovers sit at the bottom of their ranges and both cuts are off, so the
    // all-pass phase of the band sum leaves a click's peak where the delay puts it.
    constexpr int clickAt = 3000;
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto mode : { zr::Quality::standard, zr::Quality::high })
            for (const bool switched : { false, true })
                for (const float mix : { 0.0f, 100.0f })
                {
                    SCOPED_TRACE (juce::String (rate) + " Hz, " + (mode == zr::Quality::high ? "High" : "Standard")
                                  + (switched ? ", switched to after preparing" : ", prepared in") + ", mix "
                                  + juce::String (mix));
                    zr::ZR4Processor p;
                    for (const auto& [id, value] : { std::pair<const char*, float> { "xover1", 30.0f },
                                                     { "xover2", 100.0f },
                                                     { "xover3", 300.0f },
                                                     { "lowCut", 20.0f },
                                                     { "highCut", 22000.0f },
                                                     { "mix", mix } })
                        setParam (p, id, value);
                    setParam (p, "quality", valueOf (switched ? other (mode) : mode));
                    p.prepareToPlay (rate, 512);

                    std::vector<float> input ((size_t) (rate * 0.2), 0.0f);
                    if (switched)
                    {
                        // The switch and its fades go by in silence; the click comes after.
                        setParam (p, "quality", valueOf (mode));
                        waitForReportedLatency (p, p.latencyOf (mode));
                        run (p, std::vector<float> ((size_t) (rate * 0.1), 0.0f), 512);
                    }
                    input[clickAt] = 0.05f;
                    const auto output = run (p, input, 512);

                    const auto peak = std::max_element (output.begin(), output.end(),
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
                    EXPECT_GT (std::abs (*peak), 0.025f);
                    EXPECT_EQ (p.getLatencySamples(), p.latencyOf (mode));
                    EXPECT_EQ ((int) (peak - output.begin()) - clickAt, p.getLatencySamples());
                }
}

TEST (ProcessorQuality, ASwitchFadesOutAndBackWithinFiftyMillisecondsWithoutAStep)
{
    struct Case
    {
        const char* what;
        double rate;
        int blockSize;
        zr::Quality from;
        double turnBackAfterMs; // the mode asked back this long after the switch; < 0 never
    };
    const Case cases[] {
        { "to High, 48 kHz, blocks of 512", 48000.0, 512, zr::Quality::standard, -1.0 },
        { "to Standard, 48 kHz, blocks of 512", 48000.0, 512, zr::Quality::high, -1.0 },
        { "to High, 44.1 kHz, blocks of 64", 44100.0, 64, zr::Quality::standard, -1.0 },
        { "to Standard, 96 kHz, blocks of 333", 96000.0, 333, zr::Quality::high, -1.0 },
        { "to High, 192 kHz, blocks of 1024", 192000.0, 1024, zr::Quality::standard, -1.0 },
        { "to High and back mid-fade, 48 kHz", 48000.0, 64, zr::Quality::standard, 4.0 },
        { "to High and back while silent, 48 kHz", 48000.0, 64, zr::Quality::standard, 11.0 },
        { "to Standard and back fading in, 44.1 kHz", 44100.0, 32, zr::Quality::high, 24.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Two partials at -6 dBFS together through Init: a signal with steps of its own.
        const auto length = (size_t) (c.rate * 0.3);
        std::vector<float> input (length);
        for (size_t i = 0; i < length; ++i)
        {
            const auto t = (double) i / c.rate;
            input[i] = (float) (0.35 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 3100.0 * t));
        }

        // The switch comes at the first block after 100 ms.
        const int switchAt = (int) std::ceil (c.rate * 0.1 / c.blockSize) * c.blockSize;
        const int turnBackAt = c.turnBackAfterMs < 0 ? -1 : switchAt + (int) (c.rate * c.turnBackAfterMs / 1000.0);
        const auto to = other (c.from);
        const auto endsIn = turnBackAt < 0 ? to : c.from;

        // Two more processors play the modes the run starts and ends in, never switched.
        zr::ZR4Processor p, startsAlone, alone;
        setParam (p, "quality", valueOf (c.from));
        setParam (startsAlone, "quality", valueOf (c.from));
        setParam (alone, "quality", valueOf (endsIn));
        for (auto* processor : { &p, &startsAlone, &alone })
            processor->prepareToPlay (c.rate, c.blockSize);

        bool turnedBack = false;
        const auto output = run (p, input, c.blockSize, [&] (int start) {
            if (start == switchAt)
                setParam (p, "quality", valueOf (to));
            if (turnBackAt >= 0 && ! turnedBack && start >= turnBackAt)
            {
                setParam (p, "quality", valueOf (c.from));
                turnedBack = true;
            }
        });
        const auto before = run (startsAlone, input, c.blockSize);
        const auto reference = run (alone, input, c.blockSize);

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_TRUE (std::isfinite (output[i])) << "sample " << i;

        // Before the switch nothing moves.
        for (int i = 0; i < switchAt; ++i)
            ASSERT_EQ (output[(size_t) i], before[(size_t) i]) << "sample " << i;

        // No step beyond the input's own largest plus 0.05, the switch included.
        EXPECT_LE (largestStep (output), largestStep (input) + 0.05f);
        // Nor beyond either mode's own largest by more than a 10 ms raised cosine adds to a
        // 0.5 peak (pi / 4 over the fade: 0.0018 at 44.1 kHz).
        EXPECT_LE (largestStep (output), std::max (largestStep (before), largestStep (reference)) + 0.004f);

        // The output really went through silence when the engine changed mode: a stretch
        // at least as long as the new mode's latency with nothing in it.
        if (turnBackAt < 0 || c.turnBackAfterMs > 10.0)
        {
            int silent = 0, longest = 0;
            size_t silenceFrom = 0;
            for (auto i = (size_t) switchAt; i < output.size(); ++i)
            {
                silent = juce::exactlyEqual (output[i], 0.0f) ? silent + 1 : 0;
                if (silent > longest)
                {
                    longest = silent;
                    silenceFrom = i + 1 - (size_t) silent;
                }
            }
            EXPECT_GE (longest, p.latencyOf (to)) << "no silence while switching";
            // The fade out takes its 10 ms: the silence begins no sooner.
            if (turnBackAt < 0)
            {
                EXPECT_GE ((double) silenceFrom - switchAt, 0.0095 * c.rate) << "the fade out is cut short";

                // And the fade in its 10 ms: the output is still short of the new mode's own by
                // 5 % of the peak over 5 ms after the silence (a raised cosine is, until 8.6 ms).
                const auto silenceTo = silenceFrom + (size_t) longest;
                size_t lastShort = silenceTo;
                for (auto i = silenceTo; i < output.size(); ++i)
                    if (std::abs (output[i] - reference[i]) > 0.05f * 0.5f)
                        lastShort = i;
                EXPECT_GE ((double) (lastShort - silenceTo), 0.005 * c.rate) << "the fade in is cut short";
            }
        }

        // 50 ms after the last change asked for, the output is the new mode's own, at full level.
        const auto settled = (size_t) (std::max (switchAt, turnBackAt) + (int) std::ceil (c.rate * 0.05));
        ASSERT_LT (settled, output.size());
        float worst = 0.0f;
        for (auto i = settled; i < output.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - reference[i]));
        EXPECT_LT (worst, 0.01f) << "the output is not back 50 ms after the switch";
        waitForReportedLatency (p, p.latencyOf (endsIn));
        EXPECT_EQ (p.getLatencySamples(), p.latencyOf (endsIn));
    }
}

TEST (ProcessorQuality, TheLatencyReadAfterEachBlockIsThatOfTheAudioItCarriesWhenTheHostRunsOnItsOwnThread)
{
    // As an LV2 host runs it: the mode set and every block processed on the host's audio
    // thread, the latency read after each block, and the message thread elsewhere. A train
    // of clicks through the clean band sum shows the delay each block was made with.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        zr::ZR4Processor p;
        for (const auto& [id, value] : { std::pair<const char*, float> { "xover1", 30.0f },
                                         { "xover2", 100.0f },
                                         { "xover3", 300.0f },
                                         { "mix", 0.0f } })
            setParam (p, id, value);
        p.prepareToPlay (rate, 128);
        const auto standard = p.getLatencySamples();
        const auto high = p.latencyOf (zr::Quality::high);
        ASSERT_NE (standard, high) << "the modes' latencies no longer differ";

        constexpr int clickEvery = 97, blockSize = 128, numBlocks = 1200;
        struct Block
        {
            std::vector<float> audio;
            int latencyAfter;
        };
        std::vector<Block> blocks;
        struct HostThread : juce::Thread
        {
            HostThread (zr::ZR4Processor& proc, std::vector<Block>& out)
                : juce::Thread ("host audio"), processor (proc), blocks (out)
            {
            }
            void run() override
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                juce::MidiBuffer midi;
                for (int b = 0; b < numBlocks; ++b)
                {
                    if (b == 100 || b == 700)
                        setParam (processor, "quality", b == 100 ? 1.0f : 0.0f);
                    buffer.clear();
                    for (int i = 0; i < blockSize; ++i)
                        if ((b * blockSize + i) % clickEvery == 0)
                            for (int ch = 0; ch < 2; ++ch)
                                buffer.setSample (ch, i, 0.5f);
                    processor.processBlock (buffer, midi);
                    blocks.push_back ({ { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize },
                                        processor.getLatencySamples() });
                    done.store (b + 1);
                    juce::Thread::sleep (1); // about real time for the poll, far faster than it for the fade
                }
            }
            zr::ZR4Processor& processor;
            std::vector<Block>& blocks;
            std::atomic<int> done { 0 };
        } host (p, blocks);
        ASSERT_TRUE (host.startThread());
        // A busy message thread: it answers only well after the first switch, so the new mode
        // must wait in silence for it rather than play with the old latency on the port.
        while (host.done.load() < 180 && host.isThreadRunning())
            juce::Thread::sleep (1);
        while (host.isThreadRunning())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

        // Every click heard lands where the latency read with its block puts it.
        int heardInHigh = 0, heardInStandard = 0;
        for (int b = 0; b < (int) blocks.size(); ++b)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = blocks[(size_t) b].audio[(size_t) i];
                if (std::abs (sample) < 0.3f) // the peak of a click, not the band sum's ring around it
                    continue;
                const auto latency = blocks[(size_t) b].latencyAfter;
                EXPECT_EQ ((b * blockSize + i - latency) % clickEvery, 0)
                    << "block " << b << ", sample " << i << ": " << sample << " heard with latency " << latency;
                (latency == high ? heardInHigh : heardInStandard) += b > 300 && b < 700 ? 1 : 0;
            }
        EXPECT_GT (heardInHigh, 100) << "High was never heard";
        EXPECT_EQ (heardInStandard, 0) << "Standard heard long after the switch to High";
        EXPECT_EQ (blocks.back().latencyAfter, standard);
    }
}

namespace
{
// Two channels of their own through the processor in blocks of `blockSize`, the mode set
// to `switchTo` at the block starting at `switchAt` (< 0: never).
std::array<std::vector<float>, 2> runStereo (zr::ZR4Processor& p, const std::array<std::vector<float>, 2>& input,
                                             int blockSize, int switchAt, zr::Quality switchTo)
{
    std::array<std::vector<float>, 2> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto length = (int) input[0].size();
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        if (start == switchAt)
            setParam (p, "quality", valueOf (switchTo));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output[(size_t) ch].insert (output[(size_t) ch].end(), block.getReadPointer (ch),
                                        block.getReadPointer (ch) + n);
    }
    return output;
}
} // namespace

TEST (ProcessorQuality, FiftyMillisecondsAfterASwitchTheOutputIsTheNewModesOwnForBassAndDcToo)
{
    // Each channel as a function of time in seconds.
    struct Signal
    {
        const char* what;
        std::function<double (double)> left, right;
    };
    const auto sine = [] (double hz, double amplitude) {
        return [=] (double t) { return amplitude * std::sin (2.0 * pi * hz * t); };
    };
    const Signal signals[] {
        { "40 Hz at -6 dBFS", sine (40.0, 0.5), sine (40.0, 0.5) },
        { "DC and a tone", [] (double t) { return 0.3 + 0.2 * std::sin (2.0 * pi * 1000.0 * t); },
          [] (double t) { return 0.3 + 0.2 * std::sin (2.0 * pi * 1000.0 * t); } },
        { "220 and 3100 Hz",
          [] (double t) { return 0.35 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 3100.0 * t); },
          [] (double t) { return 0.35 * std::sin (2.0 * pi * 220.0 * t) + 0.15 * std::sin (2.0 * pi * 3100.0 * t); } },
        { "stereo: 40 Hz left, DC and 3100 Hz right", sine (40.0, 0.5),
          [] (double t) { return -0.4 + 0.1 * std::sin (2.0 * pi * 3100.0 * t); } },
    };

    for (const auto& signal : signals)
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto from : { zr::Quality::standard, zr::Quality::high })
            {
                const auto to = other (from);
                SCOPED_TRACE (juce::String (signal.what) + ", " + juce::String (rate) + " Hz, to "
                              + (to == zr::Quality::high ? "High" : "Standard"));
                const auto length = (size_t) (rate * 0.3);
                std::array<std::vector<float>, 2> input { std::vector<float> (length), std::vector<float> (length) };
                for (size_t i = 0; i < length; ++i)
                {
                    input[0][i] = (float) signal.left ((double) i / rate);
                    input[1][i] = (float) signal.right ((double) i / rate);
                }

                constexpr int blockSize = 256;
                const int switchAt = (int) std::ceil (rate * 0.1 / blockSize) * blockSize;
                zr::ZR4Processor p, alone;
                setParam (p, "quality", valueOf (from));
                setParam (alone, "quality", valueOf (to));
                p.prepareToPlay (rate, blockSize);
                alone.prepareToPlay (rate, blockSize);
                const auto output = runStereo (p, input, blockSize, switchAt, to);
                const auto reference = runStereo (alone, input, blockSize, -1, to);

                const auto settled = (size_t) switchAt + (size_t) std::ceil (rate * 0.05);
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    float peak = 0.0f, worst = 0.0f;
                    for (auto i = settled; i < length; ++i)
                    {
                        peak = std::max (peak, std::abs (reference[ch][i]));
                        worst = std::max (worst, std::abs (output[ch][i] - reference[ch][i]));
                    }
                    ASSERT_GT (peak, 0.05f) << "channel " << ch;
                    EXPECT_LT (worst, 0.001f * peak) << "channel " << ch << ": not the new mode's own 50 ms after";
                }
            }
}
