// Delta listen as a host meets it: the output less the phase-matched clean sum, the output
// gain included, so what is heard is only what the plug-in changes. Each render comes from a
// fresh processor given the same stereo input.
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
// Synthetic stereo music goes through separately built processors, and the captured samples are
// compared index by index. The first test treats delta as arithmetic: a normal render minus a
// render at mix zero must match a delta render. The others pin the edges of that identity: exact
// silence when nothing is mixed in, the bypassed signal taking priority, a glide when delta is
// toggled mid-stream, and program changes leaving the switch alone. The comparisons rest on
// repeatable input and on parameters being set before prepareToPlay, except where a test changes
// one during the run.
constexpr double pi = 3.14159265358979323846;
using zr::processortest::run;
using zr::processortest::setParam;
using zr::processortest::Stereo;

// Different music on the two channels: a low and a high sine on the left at 0 dBFS together,
// two others and a little noise on the right, quieter.
Stereo music (double rate, double seconds)
{
    Stereo x;
    // The fixed seed makes the noise on the right channel identical on each call, so a failure can
    // be reproduced with the same samples. Scaled as below, the noise stays within about 0.01
    // either way.
    juce::Random random (7);
    const auto length = (size_t) (rate * seconds);
    for (size_t i = 0; i < length; ++i)
    {
        const auto t = (double) i / rate;
        x[0].push_back ((float) (0.6 * std::sin (2.0 * pi * 110.0 * t) + 0.4 * std::sin (2.0 * pi * 2900.0 * t)));
        x[1].push_back ((float) (0.2 * std::sin (2.0 * pi * 330.0 * t + 1.0) + 0.1 * std::sin (2.0 * pi * 7100.0 * t)
                                 + 0.02 * (random.nextFloat() - 0.5f)));
    }
    return x;
}

// The mix is a percentage handed unchanged to the parameter, not a fraction: { 6, 35.0f } means
// program 6 at 35 %.
struct Setting
{
    int program;
    float mixPercent;
};

// A fresh processor at a program, a mix, a quality mode and a delta switch, run over the input.
Stereo render (const Setting& s, double rate, bool high, bool delta, const Stereo& input, bool bypass = false)
{
    zr::ZR4Processor p;
    // The program comes first, so a mix it may carry cannot replace the one asked for on the next
    // line.
    p.setCurrentProgram (s.program);
    setParam (p, "mix", s.mixPercent);
    setParam (p, "quality", high ? 1.0f : 0.0f);
    setParam (p, "delta", delta ? 1.0f : 0.0f);
    setParam (p, "bypass", bypass ? 1.0f : 0.0f);
    // Preparing after the parameters are set lets the run begin on them. A glide from the defaults
    // would leave the first samples different and spoil comparisons that start at sample 0.
    p.prepareToPlay (rate, 512);
    return run (p, input, 512);
}

// One peak covers both channels, so the quieter right channel is judged on the louder one's scale.
// Empty input gives 0.
float peakOf (const Stereo& x)
{
    float peak = 0.0f;
    for (const auto& channel : x)
        for (const auto v : channel)
            peak = std::max (peak, std::abs (v));
    return peak;
}

// The start is raised to at least 1 because each step looks back one sample. The end is not
// clamped, so callers must keep `to` within the vector's size.
float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

// Programs of every model with output gains from -25.8 to +6.3 dB, the mix full and part way.
const Setting settings[] { { 0, 100.0f }, { 3, 100.0f }, { 6, 35.0f }, { 9, 100.0f }, { 13, 70.0f } };
const double rates[] { 44100.0, 96000.0 };

juce::String describe (const Setting& s, double rate, bool high)
{
    return "program " + juce::String (s.program) + ", mix " + juce::String (s.mixPercent) + " %, " + juce::String (rate)
           + " Hz, " + (high ? "High" : "Standard");
}
} // namespace

TEST (ProcessorDelta, DeltaIsTheOutputLessTheDryMixInBothModesAtEveryRate)
{
    for (const auto rate : rates)
    {
        const auto input = music (rate, 0.25);
        for (const bool high : { false, true })
            for (const auto& s : settings)
            {
                SCOPED_TRACE (describe (s, rate, high));
                const auto normal = render (s, rate, high, false, input);
                const auto delta = render (s, rate, high, true, input);
                // Keeping the same program and changing just the mix leaves its output gain in the
                // clean render, so the subtraction below compares signals at equal gain.
                const auto clean = render ({ s.program, 0.0f }, rate, high, false, input);
                const auto peak = peakOf (normal);
                // The tolerance scales with this peak, so a near-silent render has to stop the
                // test here.
                ASSERT_GT (peak, 0.01f);

                float worst = 0.0f, heard = 0.0f;
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < normal[ch].size(); ++i)
                    {
                        worst = std::max (worst, std::abs (delta[ch][i] - (normal[ch][i] - clean[ch][i])));
                        heard = std::max (heard, std::abs (delta[ch][i]));
                    }
                // The allowance is relative to the normal render: a peak of 0.5 permits an error
                // of 5e-7 on either channel.
                EXPECT_LE (worst, 1.0e-6f * peak);
                // Without this floor the identity would also hold for a setting that changes
                // nothing, with normal equal to clean and delta silent.
                EXPECT_GT (heard, 1.0e-3f) << "what the plug-in changes is heard";
            }
    }
}

// The check is for exact zero from the first sample, not a small residue, so both sides of the
// subtraction must be computed identically when the mix is zero.
TEST (ProcessorDelta, AtMixZeroDeltaIsExactSilenceAndTheMetersAndClipLampSayIt)
{
    for (const auto rate : rates)
    {
        const auto input = music (rate, 0.25);
        for (const bool high : { false, true })
            for (const auto& s : settings)
            {
                SCOPED_TRACE (describe (s, rate, high));
                zr::ZR4Processor p;
                p.setCurrentProgram (s.program);
                setParam (p, "mix", 0.0f);
                setParam (p, "quality", high ? 1.0f : 0.0f);
                setParam (p, "delta", 1.0f);
                p.prepareToPlay (rate, 512);
                const auto output = run (p, input, 512);
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < output[ch].size(); ++i)
                        ASSERT_EQ (output[ch][i], 0.0f) << "channel " << ch << ", sample " << i;
                // The level and the lamp are read after the run, so they show what the last blocks
                // left behind. The left input's two sines add up to as much as 1.0, which makes a
                // lamp fed from the input likely to light.
                EXPECT_EQ (p.outputLevel.load(), 0.0f);
                EXPECT_FALSE (p.clipFlag.load()) << "the input reached 0 dBFS, what is heard did not";
            }
    }
}

TEST (ProcessorDelta, BypassWinsOverDelta)
{
    for (const auto rate : rates)
    {
        const auto input = music (rate, 0.2);
        for (const bool high : { false, true })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + (high ? "High" : "Standard"));
            zr::ZR4Processor p;
            p.setCurrentProgram (3);
            setParam (p, "quality", high ? 1.0f : 0.0f);
            setParam (p, "delta", 1.0f);
            setParam (p, "bypass", 1.0f);
            p.prepareToPlay (rate, 256);
            // The latency is read once prepareToPlay has run, since it depends on the quality mode
            // chosen above.
            const auto latency = (size_t) p.getLatencySamples();
            // Delta toggled while bypassed changes nothing either.
            const auto output = run (p, input, 256, [&] (int start) {
                if (start == 256 * 40)
                    setParam (p, "delta", 0.0f);
                if (start == 256 * 60)
                    setParam (p, "delta", 1.0f);
            });
            // Both channels are checked from sample 0. With a latency of 100, samples 0 to 99 must
            // be zero and sample 100 must equal input sample 0; the test on i also keeps the
            // unsigned index from wrapping.
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < output[ch].size(); ++i)
                    ASSERT_EQ (output[ch][i], i < latency ? 0.0f : input[ch][i - latency])
                        << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (ProcessorDelta, TheToggleGlidesAndSettlesOnWhatAFreshDeltaRenderPlays)
{
    // Init: a gentle tube and full mix, so the output is close to the clean sum and a toggle
    // that stepped would jump by nearly the whole signal.
    for (const auto rate : rates)
        for (const bool high : { false, true })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + (high ? "High" : "Standard"));
            Stereo input;
            for (size_t i = 0; i < (size_t) (rate * 0.4); ++i)
            {
                const auto t = (double) i / rate;
                input[0].push_back ((float) (0.5 * std::sin (2.0 * pi * 120.0 * t)));
                input[1].push_back ((float) (0.3 * std::sin (2.0 * pi * 164.4 * t + 1.0)));
            }
            const Setting init { 0, 100.0f };
            const auto normal = render (init, rate, high, false, input);
            const auto delta = render (init, rate, high, true, input);

            // This processor sets neither program nor mix, so comparing it with the two renders
            // relies on its starting state matching program 0 at full mix.
            zr::ZR4Processor p;
            setParam (p, "quality", high ? 1.0f : 0.0f);
            p.prepareToPlay (rate, 64);
            // Rounding down to a whole block lets the equality in the callback match a block
            // start: at 44100 Hz, 4410 becomes 68 * 64 = 4352.
            const auto toggleAt = (int) (0.1 * rate) / 64 * 64;
            const auto output = run (p, input, 64, [&] (int start) {
                if (start == toggleAt)
                    setParam (p, "delta", 1.0f);
            });

            // Changes are allowed for 50 ms after the toggle; at 96000 Hz that runs from sample
            // 9600 to 14400.
            const auto from = (size_t) toggleAt, settled = (size_t) (toggleAt + (int) (0.05 * rate));
            for (size_t ch = 0; ch < 2; ++ch)
            {
                SCOPED_TRACE ("channel " + std::to_string (ch));
                // Either steady signal may have the steeper slope, so the larger one sets the
                // limit, with 0.002 added for the glide's own movement.
                const auto own = std::max (largestStep (normal[ch], from, settled),
                                           largestStep (delta[ch], from, settled));
                EXPECT_LE (largestStep (output[ch], from, settled), own + 0.002f);

                // Half way through the glide the output is between the two, near neither.
                const auto mid = from + (size_t) (0.01 * rate) + (size_t) p.getLatencySamples();
                // These hold the largest distances over a 2 ms window, because the signals may
                // cross at single samples. An output that had already jumped to delta, or had not
                // yet left normal, would keep one of them near zero.
                float offNormal = 0.0f, offDelta = 0.0f;
                for (size_t i = mid; i < mid + (size_t) (0.002 * rate); ++i)
                {
                    offNormal = std::max (offNormal, std::abs (output[ch][i] - normal[ch][i]));
                    offDelta = std::max (offDelta, std::abs (output[ch][i] - delta[ch][i]));
                }
                EXPECT_GT (offNormal, 0.02f);
                EXPECT_GT (offDelta, 0.02f);

                float worst = 0.0f;
                // The toggled run uses blocks of 64 and the reference blocks of 512, so this match
                // also requires the settled output not to depend on block size.
                for (size_t i = settled; i < output[ch].size(); ++i)
                    worst = std::max (worst, std::abs (output[ch][i] - delta[ch][i]));
                EXPECT_LE (worst, 1.0e-6f) << "after the glide, what a fresh delta render plays";
            }
        }
}

// Delta is tried on and then off, so a program that forced either value would fail one half. No
// audio is run: the parameter is read straight after each program change.
TEST (ProcessorDelta, ProgramsLeaveDeltaWhereTheUserPutIt)
{
    zr::ZR4Processor p;
    setParam (p, "delta", 1.0f);
    for (int program : { 1, 5, 0, 16 })
    {
        p.setCurrentProgram (program);
        EXPECT_EQ (p.apvts.getRawParameterValue ("delta")->load(), 1.0f) << "program " << program;
    }
    setParam (p, "delta", 0.0f);
    p.setCurrentProgram (2);
    EXPECT_EQ (p.apvts.getRawParameterValue ("delta")->load(), 0.0f);
}
