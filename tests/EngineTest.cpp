/*
 * Renders generated audio through the processor and compares the result with an independent
 * expectation: a frequency-domain model of the filter network, a second render, or levels and
 * gains worked out by hand. Engine applies settings, prepares the processor and streams buffers
 * through it in place; tones and noise supply the input, and measure, identical, maxDifference and
 * peak judge the output. LinearModel builds on Network and covers the path with the band mixes at
 * 0, while harmonicOfCurve adds the shaper for one soloed band. Settings normally go in before
 * preparation, because a change made afterwards is ramped, which some tests examine on purpose.
 */
#include "PluginProcessor.h"
#include "reference/ShaperCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;
// Sample rate that tones(), component() and Network assume. A processor prepared at another rate
// can't be judged with them, so the tests at other rates use noise and compare levels, latencies
// or whole renders.
constexpr double rate = 48000.0;

using Configure = std::function<void (zr::ZR4Processor&)>;

// Takes the value in the parameter's own units but sends it through the normalised 0..1 range, as
// a host does. What the processor reads back can therefore be a rounding step away from value;
// tests that need an exact figure store into the raw value instead.
void setParam (zr::ZR4Processor& p, const juce::String& paramId, float value)
{
    auto* param = p.apvts.getParameter (paramId);
    // A fatal assertion returns from this helper alone: the calling test carries on, already
    // marked as failed, with the parameter unchanged. It also requires the enclosing function to
    // return void.
    ASSERT_NE (param, nullptr) << paramId;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Bands count from 1 here and from 0 in LinearModel's arrays, hence the k + 1 in its calls.
// Switches are passed as 0 or 1, and shapes as the index of the choice.
void setBand (zr::ZR4Processor& p, const char* stem, int band, float value)
{
    setParam (p, zr::id::band (stem, band), value);
}

// A processor with the given settings, prepared afterwards so every smoother starts
// at its value.
struct Engine
{
    // The order is layout, then settings, then prepareToPlay. Settings that arrived after
    // preparation would start ramps, and the first milliseconds of a render would then depend on
    // them.
    explicit Engine (const Configure& setup = {}, int channels = 2, int blockSize = 512, double sampleRate = rate)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // EXPECT rather than ASSERT, because a fatal assertion contains a return statement
            // that a constructor can't compile.
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        // An empty std::function throws when called, so the default {} has to be tested for; it
        // leaves the parameters at their defaults.
        if (setup)
            setup (processor);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // Runs the whole buffer through in blocks of blockSize, in place.
    void run (juce::AudioBuffer<float>& audio, int blockSize = 512)
    {
        // Nothing is reset between calls, so running two adjoining views of one buffer continues a
        // single stream. Tests use this to change a parameter at a known sample.
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The last block is cut to what remains: 12000 samples in blocks of 512 make 23 full
            // blocks and one of 224.
            const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
            // This buffer only refers to the caller's samples from start on, so processing it
            // writes straight into audio.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }
    }

    zr::ZR4Processor processor;
};

struct Tone
{
    double hz, amplitude;
};

// Sums cosines that all start at phase 0 on sample 0 and writes the same signal to each channel.
// The amplitudes add up at sample 0, so their sum is the peak: seven tones of 0.1 reach 0.7.
juce::AudioBuffer<float> tones (const std::vector<Tone>& parts, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (const auto& t : parts)
            v += t.amplitude * std::cos (2.0 * pi * t.hz * i / rate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, (float) v);
    }
    return audio;
}

// The seed makes the signal repeatable, so two calls with equal arguments give identical buffers.
// One generator fills channel 0 completely and then goes on to channel 1, so the channels carry
// different noise, and a mix-up between them would show.
juce::AudioBuffer<float> noise (int numSamples, int seed, float amplitude = 0.5f, int channels = 2)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

// Complex amplitude of the component at hz over [start, start + length), taken as a
// DFT bin: the window must hold a whole number of its periods.
Complex component (const juce::AudioBuffer<float>& audio, int channel, double hz, int start, int length)
{
    // The phase is counted from sample 0 of the buffer, not from start, so components taken from
    // two buffers over the same window can be divided to give gain and phase shift.
    Complex sum;
    for (int i = start; i < start + length; ++i)
        sum += (double) audio.getSample (channel, i) * std::polar (1.0, -2.0 * pi * hz * i / rate);
    // A real cosine of amplitude A puts A * length / 2 into its bin, and the factor 2 / length
    // turns that back into A. The scaling holds for frequencies strictly between 0 and Nyquist.
    return sum * (2.0 / length);
}

// Compares bit patterns rather than values: 0.0 and -0.0 count as different, and a NaN equals a
// NaN with the same bits. Buffers of different shape are unequal rather than an error.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return false;
    return true;
}

// Reads b at a's indices, so b must have at least a's channels and samples.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float m = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            m = juce::jmax (m, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return m;
}

// Largest magnitude over all channels in the range, so one loud channel is enough to raise it. The
// range must lie inside the buffer.
float peak (const juce::AudioBuffer<float>& audio, int start, int length)
{
    float m = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        m = juce::jmax (m, audio.getMagnitude (ch, start, length));
    return m;
}

//==============================================================================
// The network written out as analogue prototypes mapped to the 4x rate with the
// bilinear transform, pre-warped at each cut-off, as a fourth-order Linkwitz-Riley
// section is defined: second-order Butterworth sections, squared.
struct Network
{
    // The crossovers and the DC blocker run on the oversampled signal, so their curves must be
    // worked out at 192 kHz; the frequency warping at 48 kHz would be far stronger.
    double fs4 = 4.0 * rate;

    Complex s (double hz, double cutoff) const
    {
        // Scaling by the cut-off's own tangent makes s exactly j when hz equals cutoff, so the
        // corner lands where it was asked for despite the warping of the bilinear transform.
        return { 0.0, std::tan (pi * hz / fs4) / std::tan (pi * cutoff / fs4) };
    }
    // Butterworth denominator shared by the low-pass, high-pass and all-pass. At the corner s = j,
    // so it equals j * sqrt(2), and the squared low-pass gives -1/2, which is 6 dB down.
    static Complex den (Complex s) { return s * s + std::sqrt (2.0) * s + 1.0; }
    Complex lp (double hz, double fc) const
    {
        const auto v = s (hz, fc);
        return std::pow (1.0 / den (v), 2);
    }
    Complex hp (double hz, double fc) const
    {
        // At the corner this is -1/2 as well, so low-pass and high-pass are in phase there and add
        // up to -1, the value of ap() at the same point.
        const auto v = s (hz, fc);
        return std::pow (v * v / den (v), 2);
    }
    Complex ap (double hz, double fc) const
    {
        // Equals lp + hp for the same cut-off, since 1 + s^4 factors into this numerator times
        // den(s). That identity is what lets a split band be summed back without a dip.
        const auto v = s (hz, fc);
        return (v * v - std::sqrt (2.0) * v + 1.0) / den (v);
    }
    // One-pole DC blocker with its corner near 10 Hz.
    Complex dcBlock (double hz) const
    {
        // Pole radius for the corner at the oversampled rate: 1 - 62.83 / 192000, about 0.99967.
        // The same formula leaves the unit circle when the sample rate is very low, which a later
        // test makes use of.
        const auto a = 1.0 - 2.0 * pi * 10.0 / fs4;
        const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs4);
        return (1.0 - z1) / (1.0 - a * z1);
    }
};

// What one setting should sound like when every band mix is 0, which keeps the
// shaped path linear: output relative to the input, latency removed.
struct LinearModel
{
    // These figures must equal the plug-in's own defaults. Some tests compare a
    // default-constructed model with a processor whose edges were never set, so changing a default
    // in one place only makes them fail.
    double lowCut = 25, xover[3] { 136, 742, 4046 }, highCut = 22000;
    double level[4] { 0, 0, 0, 0 };
    bool solo[4] {}, mute[4] {};
    double output = 0, mix = 100;

    Complex reference (double hz) const
    {
        Network n;
        // The master mix blends against this rather than the raw input, because the summed bands
        // have exactly this phase. Mixing with the undelayed phase would cancel around the
        // crossovers.
        return n.ap (hz, xover[0]) * n.ap (hz, xover[1]) * n.ap (hz, xover[2]);
    }

    // Band k (0-3) as the shaper sees it, cuts included.
    Complex bandResponse (int k, double hz) const
    {
        Network n;
        auto c = std::array<double, 3> { xover[0], xover[1], xover[2] };
        // The edges are sorted before the split, so the crossover parameters may be given in any
        // order. The reference needs no sorting, since a product doesn't depend on the order of
        // its factors.
        std::sort (c.begin(), c.end());

        const Complex band[4] {
            // Each band passes something at all three edges, a low-pass, a high-pass or an
            // all-pass, so the bands stay in phase with each other. Adding them from the top
            // collapses pair by pair, hp * lp-plus-hp becoming hp * ap, until ap * ap * ap is
            // left, which is reference().
            n.lp (hz, c[0]) * n.ap (hz, c[1]) * n.ap (hz, c[2]),
            n.hp (hz, c[0]) * n.lp (hz, c[1]) * n.ap (hz, c[2]),
            n.hp (hz, c[0]) * n.hp (hz, c[1]) * n.lp (hz, c[2]),
            n.hp (hz, c[0]) * n.hp (hz, c[1]) * n.hp (hz, c[2]),
        };
        auto result = band[k];
        // The low cut touches the lowest band alone, and only above 20.5 Hz. At 20 Hz it is absent
        // altogether rather than merely low, and at 21 Hz it is in.
        if (k == 0 && lowCut > 20.5)
            result *= n.hp (hz, lowCut);
        // The high cut filters the top band ahead of its shaper and is off from 21900 Hz upwards.
        // response() applies it a second time to the sum, so band 4 gets it twice.
        if (k == 3 && highCut < 21900)
            result *= n.lp (hz, highCut);
        return result;
    }

    Complex response (double hz) const
    {
        Network n;
        Complex band[4];
        for (int k = 0; k < 4; ++k)
            band[k] = bandResponse (k, hz);

        // One solo anywhere silences the bands that have none. Mute is tested first and wins, so a
        // band both soloed and muted is silent, and the others are silent too because the solo
        // still counts.
        const bool anySolo = solo[0] || solo[1] || solo[2] || solo[3];
        Complex shaped;
        for (int k = 0; k < 4; ++k)
            if (! mute[k] && (! anySolo || solo[k]))
                shaped += std::pow (10.0, level[k] / 20.0) * band[k];

        // This second pass acts on all four bands after they are summed, where it would also catch
        // harmonics that the shapers add.
        if (highCut < 21900)
            shaped *= n.lp (hz, highCut);
        shaped *= n.dcBlock (hz);

        const auto d = reference (hz);
        // Linear blend from the reference to the shaped path. At mix 0 it is the reference
        // exactly, and output gain has no part in it; at mix 50 with output 0 the two halves are
        // averaged.
        return d + (shaped * std::pow (10.0, output / 20.0) - d) * (mix / 100.0);
    }

    void applyTo (zr::ZR4Processor& p) const
    {
        // Writes every setting the model holds, so the processor and the prediction can't drift
        // apart through a default. Called before preparation, by way of measure().
        setParam (p, zr::id::lowCut, (float) lowCut);
        setParam (p, zr::id::xover1, (float) xover[0]);
        setParam (p, zr::id::xover2, (float) xover[1]);
        setParam (p, zr::id::xover3, (float) xover[2]);
        setParam (p, zr::id::highCut, (float) highCut);
        for (int k = 0; k < 4; ++k)
        {
            // A band mix of 0 takes the shaper's result out of the output. Without it the path
            // would not be linear, and a ratio of single components would no longer describe it.
            setBand (p, "bmix", k + 1, 0.0f);
            setBand (p, "level", k + 1, (float) level[k]);
            setBand (p, "solo", k + 1, solo[k] ? 1.0f : 0.0f);
            setBand (p, "mute", k + 1, mute[k] ? 1.0f : 0.0f);
            // Drive and shape must not matter while the band mix is 0.
            setBand (p, "drive", k + 1, 18.0f);
            // Gives the bands the four shapes 1 to 4, so a shaper leaking into the clean path
            // would show whichever curve it came from.
            setBand (p, "shape", k + 1, (float) (k + 1));
        }
        setParam (p, zr::id::output, (float) output);
        setParam (p, zr::id::mix, (float) mix);
    }
};

// Tones placed in every band of the default split and around the cut edges; the
// 0.2 s window holds a whole number of periods of each.
const std::vector<Tone> probeTones {
    { 25, 0.1 }, { 40, 0.1 }, { 320, 0.1 }, { 1800, 0.1 }, { 7000, 0.1 }, { 12000, 0.1 }, { 20000, 0.1 },
};
// Half a second for the filters to settle, then 9600 samples of analysis. The window gives bins 5
// Hz apart, so a probe frequency has to be a multiple of 5 Hz: 25 Hz fills 5 periods, 320 Hz fills
// 64.
constexpr int settle = 24000, window = 9600;

// Per tone: output component over input component, at the same sample positions.
std::vector<Complex> measure (const Configure& setup, int channel = 0, const std::vector<Tone>& parts = probeTones)
{
    auto audio = tones (parts, settle + window);
    // Copied before the run, because the engine overwrites audio in place.
    const auto input = audio;
    Engine engine (setup);
    engine.run (audio);

    std::vector<Complex> result;
    // The ratio still contains the processor's latency as a phase turn, as well as the
    // oversampler's ripple. Callers either model the delay or divide by a second measurement that
    // has it too.
    for (const auto& t : parts)
        result.push_back (component (audio, channel, t.hz, settle, window)
                          / component (input, channel, t.hz, settle, window));
    return result;
}
} // namespace

//==============================================================================
TEST (Engine, MasterMixZeroIsTheAllPassReferenceDelayedByTheLatency)
{
    const auto baseline = measure ([] (zr::ZR4Processor& p) { setParam (p, zr::id::mix, 0.0f); });

    // Latency is set during preparation, so a separate processor prepared like the measured one
    // reports the same figure.
    zr::ZR4Processor probe;
    probe.prepareToPlay (rate, 512);
    const auto latency = probe.getLatencySamples();
    ASSERT_GT (latency, 0);

    const LinearModel defaults;
    for (size_t t = 0; t < probeTones.size(); ++t)
    {
        const auto hz = probeTones[t].hz;
        EXPECT_NEAR (std::abs (baseline[t]), 1.0, 1.0e-3) << hz << " Hz"; // flat: +-0.01 dB

        // The oversampler rounds its latency up to whole samples with a first-order
        // all-pass whose delay is exact only well below the host's Nyquist rate.
        if (hz > 2000.0)
            continue;
        // A delay of latency samples turns the phase by -2 * pi * hz * latency / rate, added here
        // to the network's own phase. The reported latency is thereby tested against the sound
        // itself, not just for being positive.
        const auto expected = defaults.reference (hz) * std::polar (1.0, -2.0 * pi * hz * latency / rate);
        EXPECT_NEAR (std::abs (baseline[t] - expected), 0.0, 0.01)
            << hz << " Hz: phase " << std::arg (baseline[t]) << " expected " << std::arg (expected);
    }
}

TEST (Engine, MasterMixZeroIgnoresEveryShapedPathSetting)
{
    const auto input = noise (12000, 7);
    auto render = [&] (const Configure& setup) {
        auto audio = input;
        Engine engine ([&] (zr::ZR4Processor& p) {
            // Set before the case's own settings, none of which touch the mix, so it remains 0 for
            // each render.
            setParam (p, zr::id::mix, 0.0f);
            if (setup)
                setup (p);
        });
        engine.run (audio);
        return audio;
    };

    const auto reference = render ({});
    // Equality of two silent renders would prove nothing, so the reference has to carry sound
    // first.
    ASSERT_GT (peak (reference, 2000, 10000), 0.1f);

    struct Case
    {
        const char* name;
        Configure setup;
    };
    const Case cases[] {
        { "drives and shapes",
          [] (auto& p) {
              for (int k = 1; k <= 4; ++k)
              {
                  setBand (p, "drive", k, 24.0f);
                  setBand (p, "shape", k, (float) (k % 5));
              }
          } },
        { "levels",
          [] (auto& p) {
              for (int k = 1; k <= 4; ++k)
                  setBand (p, "level", k, k % 2 ? 18.0f : -18.0f);
          } },
        { "fold everywhere",
          [] (auto& p) {
              for (int k = 1; k <= 4; ++k)
                  setBand (p, "shape", k, 4.0f);
              // Adds 24 dB ahead of the fold shape, making the shaped path as different as
              // possible from the reference. The comparison is bitwise, so even a rounding trace
              // of it in the output fails.
              setParam (p, zr::id::input, 24.0f);
          } },
        { "band mixes",
          [] (auto& p) {
              setBand (p, "bmix", 2, 0.0f);
              setBand (p, "bmix", 3, 50.0f);
          } },
        { "solo", [] (auto& p) { setBand (p, "solo", 3, 1.0f); } },
        { "mute",
          [] (auto& p) {
              setBand (p, "mute", 1, 1.0f);
              setBand (p, "mute", 4, 1.0f);
          } },
        { "output", [] (auto& p) { setParam (p, zr::id::output, 12.0f); } },
        { "output off", [] (auto& p) { setParam (p, zr::id::output, -36.0f); } },
        { "cuts",
          [] (auto& p) {
              setParam (p, zr::id::lowCut, 400.0f);
              setParam (p, zr::id::highCut, 3000.0f);
          } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (identical (render (c.setup), reference)) << c.name;

    // And the same settings do reach the output once the mix is up.
    auto wet = input;
    Engine engine ([] (zr::ZR4Processor& p) { setParam (p, zr::id::output, -36.0f); });
    engine.run (wet);
    // Counter-check: a setting that made no difference at mix 0 must make one at the default mix,
    // otherwise the cases above would pass with parameters that do nothing.
    EXPECT_FALSE (identical (wet, reference));
}

// Each case edits the model, and the same model then configures the processor, so setting and
// prediction come from one source. The comparison is complex, which means a wrong phase fails just
// as a wrong level does.
TEST (Engine, BandRoutingFollowsTheLinearModel)
{
    struct Case
    {
        const char* name;
        std::function<void (LinearModel&)> edit;
    };
    const Case cases[] {
        { "all bands", [] (auto&) {} },
        { "solo 2", [] (auto& m) { m.solo[1] = true; } },
        { "mute 2", [] (auto& m) { m.mute[1] = true; } },
        { "solo and mute 2", [] (auto& m) { m.solo[1] = m.mute[1] = true; } },
        { "solo 1 and 3", [] (auto& m) { m.solo[0] = m.solo[2] = true; } },
        { "solo 3, mute 1", [] (auto& m) { m.solo[2] = m.mute[0] = true; } },
        { "levels and output",
          [] (auto& m) {
              m.level[0] = 6;
              m.level[2] = -6;
              m.level[3] = -18;
              m.output = -6;
          } },
        { "master mix 50",
          [] (auto& m) {
              m.mix = 50;
              m.level[1] = -18;
          } },
        { "master mix 0, all muted",
          [] (auto& m) {
              m.mix = 0;
              for (auto& x : m.mute)
                  x = true;
          } },
        { "low cut off at 20 Hz", [] (auto& m) { m.lowCut = 20; } },
        { "low cut on at 21 Hz", [] (auto& m) { m.lowCut = 21; } },
        { "low cut above crossover 1", [] (auto& m) { m.lowCut = 500; } },
        { "high cut on at 21 kHz", [] (auto& m) { m.highCut = 21000; } },
        { "high cut at 5 kHz", [] (auto& m) { m.highCut = 5000; } },
        { "crossovers reversed",
          [] (auto& m) {
              m.xover[0] = 2000;
              m.xover[1] = 500;
              m.xover[2] = 300;
          } },
        { "crossovers equal", [] (auto& m) { m.xover[0] = m.xover[1] = m.xover[2] = 1000; } },
    };

    for (const auto& c : cases)
    {
        LinearModel model;
        c.edit (model);
        const auto got = measure ([&] (zr::ZR4Processor& p) { model.applyTo (p); });

        // The oversampler's delay and ripple are common to the output and to the
        // reference (the same edges at master mix 0): their ratio leaves only the network.
        auto dry = model;
        // Only the mix changes; the crossovers stay as in the case, because the reference path
        // follows them. A dry run with default edges would leave the all-pass phases uncancelled
        // in the ratio.
        dry.mix = 0;
        const auto reference = measure ([&] (zr::ZR4Processor& p) { dry.applyTo (p); });

        for (size_t t = 0; t < probeTones.size(); ++t)
        {
            const auto hz = probeTones[t].hz;
            // Dividing by the model's reference matches the division of the measurements below. It
            // can't blow up, since the all-pass has magnitude 1 at each frequency.
            const auto expected = model.response (hz) / model.reference (hz);
            const auto actual = got[t] / reference[t];
            EXPECT_NEAR (std::abs (actual - expected), 0.0, 2.0e-3)
                << c.name << ", " << hz << " Hz: |got| " << std::abs (actual) << " |expected| " << std::abs (expected);
        }
    }
}

TEST (Engine, ReversedCrossoversSoundLikeSortedOnes)
{
    const auto input = noise (16000, 3);
    auto render = [&] (float x1, float x2, float x3) {
        auto audio = input;
        Engine engine ([&] (zr::ZR4Processor& p) {
            setParam (p, zr::id::xover1, x1);
            setParam (p, zr::id::xover2, x2);
            setParam (p, zr::id::xover3, x3);
            // Unequal drives, levels and shapes per band make the result depend on which band gets
            // which settings. Had the edges not been sorted, or the settings been moved along with
            // them, the renders would differ.
            const float drives[] { 20, 6, 12, 3 }, levels[] { -6, 3, 0, 9 };
            for (int k = 1; k <= 4; ++k)
            {
                setBand (p, "drive", k, drives[k - 1]);
                setBand (p, "level", k, levels[k - 1]);
                setBand (p, "shape", k, (float) (k % 5));
            }
        });
        engine.run (audio);
        return audio;
    };

    // Each edge parameter has its own range, so the same frequency reaches the filters
    // a rounding step apart, which 20 dB of drive magnifies: "the same" means within
    // -80 dB here, while a real difference in the edges is heard at -40 dB and up.
    const auto sorted = render (500, 2000, 4046);
    EXPECT_LT (maxDifference (render (2000, 500, 4046), sorted), 1.0e-4f);
    EXPECT_LT (maxDifference (render (2000, 4046, 500), sorted), 1.0e-4f);
    EXPECT_GT (maxDifference (render (500, 2000, 6000), sorted), 1.0e-2f); // the edges do matter
}

// The ramp is read off the output itself, from the amplitude of the tone in short windows at
// chosen times after the switch.
TEST (Engine, SoloFadesTheOtherBandsWithinTwentyMilliseconds)
{
    // A 12 kHz tone lives in band 4; soloing band 2 should ramp it away linearly.
    constexpr int block = 480, switchAt = 20 * block, ms = 48;
    auto audio = tones ({ { 12000, 0.5 } }, switchAt + 40 * ms);
    Engine engine (
        [] (zr::ZR4Processor& p) {
            // With the shapers out of the output, the tone's amplitude is proportional to the
            // band's gain. A curve would bend the straight ramp.
            for (int k = 1; k <= 4; ++k)
                setBand (p, "bmix", k, 0.0f);
        },
        2, block);

    juce::AudioBuffer<float> before (audio.getArrayOfWritePointers(), 2, 0, switchAt);
    engine.run (before, block);
    // Changed between two blocks, so the fade starts exactly at switchAt on the input side and one
    // latency later at the output.
    setBand (engine.processor, "solo", 2, 1.0f);
    juce::AudioBuffer<float> after (audio.getArrayOfWritePointers(), 2, switchAt, audio.getNumSamples() - switchAt);
    engine.run (after, block);

    const auto latency = engine.processor.getLatencySamples();
    auto amplitudeAt = [&] (double msAfterSwitch) {
        const auto centre = switchAt + latency + (int) (msAfterSwitch * ms);
        // The one-millisecond window holds 12 whole periods of 12 kHz, short enough to follow the
        // ramp. Dividing by the tone's 0.5 gives the gain; 5 ms into a 20 ms fade that is 1 - 5 /
        // 20 = 0.75.
        return std::abs (component (audio, 0, 12000, centre - ms / 2, ms)) / 0.5;
    };

    EXPECT_NEAR (amplitudeAt (-3), 1.0, 0.02);
    EXPECT_NEAR (amplitudeAt (5), 0.75, 0.05);
    EXPECT_NEAR (amplitudeAt (10), 0.5, 0.05);
    EXPECT_NEAR (amplitudeAt (15), 0.25, 0.05);
    EXPECT_LT (amplitudeAt (22), 1.0e-3);
    EXPECT_LT (amplitudeAt (35), 1.0e-3);
}

// The heavy drive and the extra output gain make any leak from a muted band loud. Both parts are
// checked, the fade at the start and the silence after it, so a render that was silent throughout
// would fail.
TEST (Engine, AllBandsMutedDecaysToSilence)
{
    auto audio = noise (48000, 11, 0.9f);
    Engine engine ([] (zr::ZR4Processor& p) {
        for (int k = 1; k <= 4; ++k)
        {
            setBand (p, "mute", k, 1.0f);
            setBand (p, "drive", k, 24.0f);
        }
        setParam (p, zr::id::output, 12.0f);
    });
    engine.run (audio);

    EXPECT_GT (peak (audio, 0, 480), 0.01f);         // the 20 ms fade after preparation
    EXPECT_LT (peak (audio, 24000, 24000), 1.0e-6f); // gone once the DC blocker has let go
}

// With the band mixes at 0 the renders must agree to the bit, so the input gain can't be applied
// to the clean signal and undone later: that would leave rounding differences.
TEST (Engine, InputGainOnlyDrivesTheShapers)
{
    auto render = [] (float inputDb, float bandMix) {
        auto audio = noise (12000, 5);
        Engine engine ([&] (zr::ZR4Processor& p) {
            setParam (p, zr::id::input, inputDb);
            for (int k = 1; k <= 4; ++k)
            {
                setBand (p, "bmix", k, bandMix);
                setBand (p, "drive", k, 6.0f);
            }
        });
        engine.run (audio);
        return audio;
    };

    EXPECT_TRUE (identical (render (6.0f, 0.0f), render (0.0f, 0.0f)));
    EXPECT_FALSE (identical (render (6.0f, 100.0f), render (0.0f, 100.0f)));
}

TEST (Engine, ClipFlagRisesAtTheThresholdAndStays)
{
    // A slowly rising constant passes the reference path unchanged in level.
    struct Case
    {
        // Input level once the rise is over. The pairs 0.998 and 1.0 lie on either side of the
        // 0.999 threshold, and the negative ones show that magnitude counts, not sign.
        float level;
        bool clips;
    };
    const Case cases[] { { 0.5f, false }, { 0.998f, false }, { 1.0f, true }, { -0.998f, false }, { -1.0f, true } };

    for (const auto& c : cases)
    {
        auto audio = juce::AudioBuffer<float> (2, 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Half a cosine from 0 to 1 over 24000 samples, then constant. A sudden step would
            // make the all-pass filters overshoot and could set the flag below the threshold.
            const auto rise = 0.5 - 0.5 * std::cos (pi * juce::jmin (1.0, i / 24000.0));
            audio.setSample (0, i, (float) (c.level * rise));
            // The second channel stays at half the level, so channel 0 has to raise the flag by
            // itself.
            audio.setSample (1, i, (float) (c.level * rise * 0.5));
        }
        // The reference path passes a constant at gain 1. The shaped path has a DC blocker and
        // would remove it.
        Engine engine ([] (zr::ZR4Processor& p) { setParam (p, zr::id::mix, 0.0f); });
        juce::AudioBuffer<float> rising (audio.getArrayOfWritePointers(), 2, 0, 30720);
        engine.run (rising);
        // Sample 30720 comes 6720 samples after the rise ended, so the filters have settled.
        // Clearing here makes the verdict depend on the steady level alone.
        engine.processor.clipFlag.store (false);

        juce::AudioBuffer<float> steady (audio.getArrayOfWritePointers(), 2, 30720, 17280);
        engine.run (steady);
        const auto outPeak = peak (steady, 0, steady.getNumSamples());
        EXPECT_EQ (engine.processor.clipFlag.load(), c.clips) << c.level << ", output peak " << outPeak;
        // Ties the expectation to the output that was actually produced: a case is only meaningful
        // if its peak really lies on the intended side of 0.999.
        EXPECT_EQ (outPeak >= 0.999f, c.clips) << c.level;

        // Quiet blocks never clear it; only the editor does.
        if (c.clips)
        {
            auto quiet = noise (2048, 1, 0.01f);
            engine.run (quiet);
            EXPECT_TRUE (engine.processor.clipFlag.load()) << c.level;
        }
    }
}

TEST (Engine, PublishedLevelsAreSmoothedBlockRms)
{
    constexpr int block = 256;
    juce::AudioBuffer<float> audio (2, block);
    Engine engine ({}, 2, block);

    float expectedIn = 0.0f;
    for (int b = 0; b < 40; ++b)
    {
        // Refilled each time round, because the previous run replaced the buffer with its output.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, block);

        // Pools the squares of both channels before taking the root, rather than averaging two RMS
        // values. It reads the buffer when called, so calling it after the run measures the
        // output.
        const auto rms = [&] {
            double sum = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    sum += juce::square ((double) audio.getSample (ch, i));
            return (float) std::sqrt (sum / (2 * block));
        };

        // Read before the block, since the run overwrites the value that the smoothing starts
        // from.
        const auto outBefore = engine.processor.outputLevel.load();
        engine.run (audio, block);
        // New level is 40 % of this block and 60 % of the old one: from 0 the first block gives
        // 0.2, the second 0.4 * 0.5 + 0.6 * 0.2 = 0.32. After 40 blocks what is missing has shrunk
        // by 0.6^40, so 0.5 is reached within the tolerance.
        expectedIn = 0.4f * 0.5f + 0.6f * expectedIn;
        EXPECT_NEAR (engine.processor.inputLevel.load(), expectedIn, 1.0e-6f) << "block " << b;
        EXPECT_NEAR (engine.processor.outputLevel.load(), 0.4f * rms() + 0.6f * outBefore, 1.0e-6f) << "block " << b;
        if (b == 0)
        {
            EXPECT_NEAR (engine.processor.inputLevel.load(), 0.2f, 1.0e-6f);
        }
        if (b == 1)
        {
            EXPECT_NEAR (engine.processor.inputLevel.load(), 0.32f, 1.0e-6f);
        }
    }
    EXPECT_NEAR (engine.processor.inputLevel.load(), 0.5f, 1.0e-4f);
}

TEST (Engine, EmptyBlocksAndUnpreparedCallsOnlyClearSurplusChannels)
{
    auto fill = [] (juce::AudioBuffer<float>& b) {
        // The first samples are 1.5, 3 and 4.5, well above the clip threshold, so processing them
        // would raise the flag. The third channel is non-zero over both lengths used here, which
        // makes its clearing visible.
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
        EXPECT_FALSE (p.clipFlag.load());
        EXPECT_EQ (p.inputLevel.load(), 0.0f);
        EXPECT_EQ (p.outputLevel.load(), 0.0f);
        // An unprepared processor passes audio through without delay, so the latency it reports
        // has to be 0 as well.
        EXPECT_EQ (p.getLatencySamples(), 0);
    }

    // A zero-length block after real ones leaves the published values alone.
    {
        Engine engine;
        auto audio = noise (4096, 2);
        engine.run (audio);
        const auto in = engine.processor.inputLevel.load(), out = engine.processor.outputLevel.load();
        // Cleared so that the empty block can be seen not to raise it, whatever the noise before
        // did.
        engine.processor.clipFlag.store (false);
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
    // Accepts any layout, so setBusesLayout succeeds with one input and two outputs and the test
    // can reach the code that handles that case.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST (Engine, MonoInputIsCopiedToASecondOutputAndMatchesStereo)
{
    const auto input = noise (9000, 21, 0.7f, 1);
    auto setup = [] (zr::ZR4Processor& p) {
        setBand (p, "drive", 2, 12.0f);
        setBand (p, "shape", 2, 3.0f);
    };

    // Mono through a mono layout.
    auto mono = input;
    // The Engine constructor switches to a mono layout when it is given one channel.
    Engine monoEngine (setup, 1);
    monoEngine.run (mono);

    // Mono in, stereo out.
    MonoToStereoProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p.setBusesLayout (layout));
    setup (p);
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> wide (2, input.getNumSamples());
    wide.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    // The second channel starts out as a copy of the input. If the processor left it alone, it
    // would still equal the input and not the processed mono render, and the comparison of the
    // right side would fail.
    wide.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < wide.getNumSamples(); start += 512)
    {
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
    // Moving the pointer array on by one makes channel 1 of wide the only channel of this view, so
    // it can be compared with a mono buffer.
    juce::AudioBuffer<float> wideRight (wide.getArrayOfWritePointers() + 1, 1, 0, wide.getNumSamples());
    EXPECT_TRUE (identical (mono, left));
    EXPECT_TRUE (identical (wideLeft, mono));
    EXPECT_TRUE (identical (wideRight, mono));
    // Guards the three equalities: they would also hold if no render had changed anything.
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
    juce::AudioBuffer<float> first (released.getArrayOfWritePointers(), 2, 0, 4096);
    juce::AudioBuffer<float> second (released.getArrayOfWritePointers(), 2, 4096, 4096);
    b.run (first);
    // Called in mid-stream with no new preparation after it. The second half matches the
    // uninterrupted render to the bit only if filter memories, delays and smoothers all survive
    // the call.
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

    // The expected render was prepared for more than the host sends. The others are given blocks
    // up to 1000 times the prepared size and must still match to the bit, so splitting a block
    // internally may not alter the sound.
    const auto expected = render (4096, 1000);
    EXPECT_TRUE (identical (render (256, 1000), expected));
    EXPECT_TRUE (identical (render (1, 1000), expected));
    // Here the whole buffer arrives in a single call, so the result must not depend on the host's
    // own block size either.
    EXPECT_TRUE (identical (render (512, 10000), expected));
}

TEST (Engine, LatencyDependsOnlyOnPreparation)
{
    zr::ZR4Processor reference;
    reference.prepareToPlay (rate, 512);
    // One number serves all the cases below, whose rates run from 44.1 to 96 kHz and whose block
    // sizes run from 1 to 4096: the latency in samples is the same for each.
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
        EXPECT_EQ (engine.processor.getLatencySamples(), latency) << c.name;

        // Changing parameters while running does not move it either.
        auto audio = noise (2048, 4);
        engine.run (audio, c.block);
        engine.processor.setCurrentProgram (16);
        setParam (engine.processor, zr::id::xover2, 100.0f);
        engine.run (audio, c.block);
        EXPECT_EQ (engine.processor.getLatencySamples(), latency) << c.name;
    }
}

//==============================================================================
namespace
{
// The n-th harmonic's complex amplitude of curve (a cos(theta)), a real number because
// the driven sine is even; summed over a fine grid, which is exact for a periodic signal.
double harmonicOfCurve (const shaper_curves::Curve& curve, double a, int n)
{
    constexpr int points = 8192;
    double sum = 0.0;
    for (int m = 0; m < points; ++m)
    {
        const auto theta = 2.0 * pi * m / points;
        // Projects the driven curve onto the n-th cosine. For a curve that returns its input, a =
        // 0.5 gives 0.5 at n = 1 and 0 at n = 2. n must be at least 1, because the factor 2 below
        // would double the mean.
        sum += curve (a * std::cos (theta)) * std::cos (n * theta);
    }
    return 2.0 * sum / points;
}
} // namespace

// Puts the whole nonlinear chain together from separate parts and compares complex amplitudes
// harmonic by harmonic. The curves come from the reference header, so a change of gain, order or
// curve in the engine shows as a difference.
TEST (Engine, ASoloedBandSoundsLikeItsCurveThroughTheBandModel)
{
    // A sine well inside band 3 (742 - 4046 Hz); harmonics 2 and 3 stay below 20 kHz
    // and fall on whole DFT bins of the window.
    constexpr double f0 = 1500.0, amplitude = 0.25;
    constexpr int band = 3, harmonics = 3;
    constexpr double driveDb = 6.0, inputDb = 3.0, levelDb = -4.0, outputDb = 2.5;

    // What the shaped path passes through besides the network: the oversampler's
    // filters and delay, measured on the reference path and divided by its all-pass.
    const LinearModel model;
    std::vector<Tone> harmonicTones;
    for (int n = 1; n <= harmonics; ++n)
        harmonicTones.push_back ({ n * f0, 0.1 });
    // Measured at the harmonic frequencies, because that is where the output components are
    // compared. Dividing by model.reference() later removes the network's phase and keeps the
    // oversampler's share.
    const auto dry = measure ([] (zr::ZR4Processor& p) { setParam (p, zr::id::mix, 0.0f); }, 0, harmonicTones);

    const Network network;
    const auto bandAtF0 = model.bandResponse (band - 1, f0);
    // Drive and input gain add in decibels ahead of the curve: 6 + 3 = 9 dB, a factor of about
    // 2.82. Neither is undone after the shaper, nor does either touch the clean part of the band
    // mix.
    const auto driveGain = std::pow (10.0, (driveDb + inputDb) / 20.0);
    const auto level = std::pow (10.0, levelDb / 20.0), output = std::pow (10.0, outputDb / 20.0);

    for (int shape = 0; shape < zr::numShapeModels; ++shape)
        for (const double bandMix : { 100.0, 50.0, 0.0 })
        {
            auto audio = tones ({ { f0, amplitude } }, settle + window);
            Engine engine ([&] (zr::ZR4Processor& p) {
                for (int k = 1; k <= 4; ++k)
                {
                    // The other bands differ in every setting, so reading any of them shows.
                    setBand (p, "shape", k, (float) (k == band ? shape : (shape + k) % 5));
                    setBand (p, "drive", k, k == band ? (float) driveDb : 15.0f);
                    setBand (p, "level", k, k == band ? (float) levelDb : 9.0f);
                    setBand (p, "bmix", k, k == band ? (float) bandMix : 30.0f);
                }
                // Solo removes the other bands from the sum. They would otherwise add their own
                // harmonics at the same frequencies.
                setBand (p, "solo", band, 1.0f);
                setParam (p, zr::id::input, (float) inputDb);
                setParam (p, zr::id::output, (float) outputDb);
            });
            engine.run (audio);

            // Independent computation: the band's sine, driven, through the curve; then
            // level, band mix, DC blocker and output gain.
            const auto s = amplitude * bandAtF0;
            const auto mix = bandMix / 100.0;
            for (int n = 1; n <= harmonics; ++n)
            {
                // Shifting the sine by an angle shifts its n-th harmonic by n times that angle. A
                // delay ahead of the curve therefore acts on a harmonic like the same delay behind
                // it, which is why the whole latency can be taken from dry.
                const auto shaped = harmonicOfCurve (shaper_curves::curves[shape], driveGain * std::abs (s), n)
                                    * std::polar (1.0, n * std::arg (s));
                // The clean signal holds the fundamental alone, so the band mix scales harmonics 2
                // and 3 down and blends just the first.
                const auto clean = n == 1 ? s : Complex {};
                const auto w = level * (clean + (shaped - clean) * mix);
                const auto hz = n * f0;
                const auto expected = w * network.dcBlock (hz) * output * dry[(size_t) n - 1] / model.reference (hz);
                const auto actual = component (audio, 0, hz, settle, window);

                EXPECT_NEAR (std::abs (actual - expected), 0.0, 1.0e-4)
                    << shaper_curves::name (shape) << ", band mix " << bandMix << " %, harmonic " << n << ": got "
                    << std::abs (actual) << " at " << std::arg (actual) << " rad, expected " << std::abs (expected)
                    << " at " << std::arg (expected) << " rad";
            }
        }
}

namespace
{
struct Recovery
{
    float worst;     // largest difference once settled
    float freshPeak; // so that silence on both sides cannot pass
};

// Compares `processed` from `from` + settleSamples on with what a fresh processor with
// the same settings makes of the input from `from` on.
Recovery compareWithFresh (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& input, int from,
                           int settleSamples, const Configure& setup, int block)
{
    const auto length = input.getNumSamples() - from;
    juce::AudioBuffer<float> after (input.getNumChannels(), length);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        after.copyFrom (ch, 0, input, ch, from, length);
    // Starts from silence at position from, so it has none of the history that processed went
    // through. The comparison is valid once both filter histories have faded, hence settleSamples,
    // which must be less than the length left.
    Engine fresh (setup);
    fresh.run (after, block);

    Recovery result { 0.0f, peak (after, settleSamples, length - settleSamples) };
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = settleSamples; i < length; ++i)
            result.worst = juce::jmax (result.worst,
                                       std::abs (processed.getSample (ch, from + i) - after.getSample (ch, i)));
    return result;
}
} // namespace

TEST (Engine, BrokenInputNeverReachesTheOutputAndTheSoundRecovers)
{
    // The bad samples fill blocks 24 to 27. The 36 blocks after them are 18432 samples, so 6432
    // remain for the comparison once the 12000 settling samples are skipped.
    constexpr int block = 512, badStart = 24 * block, badEnd = 28 * block, total = 64 * block;
    constexpr int recovered = 12000; // 250 ms after the last bad sample
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto denormal = std::numeric_limits<float>::denorm_min() * 100.0f;
    auto setup = [] (zr::ZR4Processor& p) {
        // The program is loaded first, because it would replace the band mix set after it.
        p.setCurrentProgram (8);
        setBand (p, "bmix", 2, 40.0f);
    };

    struct Case
    {
        const char* name;
        float value;
        // Step between bad samples. A step longer than the bad stretch leaves a single one in each
        // channel.
        int every;
    };
    const Case cases[] {
        { "one NaN", nan, 100000 },   { "NaN throughout", nan, 1 },
        { "scattered NaN", nan, 37 }, { "+infinity", inf, 1 },
        { "-infinity", -inf, 5 },     { "+1e30", 1.0e30f, 1 },
        { "-1e30", -1.0e30f, 3 },     { "largest float", std::numeric_limits<float>::max(), 1 },
        { "denormals", denormal, 1 }, { "3e7", 3.0e7f, 2 },
    };

    const auto input = noise (total, 31);
    for (const auto& c : cases)
    {
        auto audio = input;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = badStart + ch; i < badEnd; i += c.every)
                audio.setSample (ch, i, c.value);

        Engine engine (setup);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
            // Blocks are driven by hand instead of through run(), so that the samples and both
            // meters can be checked after each one. A level that became NaN would stay NaN through
            // its own smoothing.
            engine.processor.processBlock (part, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (part.getSample (ch, i))) << c.name << " at " << start + i;
            ASSERT_TRUE (std::isfinite (engine.processor.inputLevel.load())) << c.name;
            ASSERT_TRUE (std::isfinite (engine.processor.outputLevel.load())) << c.name;
        }

        // Once the bad samples stop, the output is what a fresh processor gives for
        // the same input, as soon as the filters have settled.
        const auto recovery = compareWithFresh (audio, input, badEnd, recovered, setup, block);
        EXPECT_LT (recovery.worst, 1.0e-4f) << c.name;
        EXPECT_GT (recovery.freshPeak, 0.05f) << c.name;

        engine.processor.prepareToPlay (rate, block);
        EXPECT_EQ (engine.processor.inputLevel.load(), 0.0f) << c.name;
        EXPECT_EQ (engine.processor.outputLevel.load(), 0.0f) << c.name;
    }
}

TEST (Engine, AParameterAHostSetToNanLeavesNoTraceOnceItIsBack)
{
    // Both cuts on, so a NaN crossover reaches every filter of the signal path.
    constexpr int block = 512, total = 64 * block, badFrom = 20 * block, badTo = 24 * block;
    auto setup = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 90.0f);
        setParam (p, zr::id::highCut, 6000.0f);
        setBand (p, "drive", 2, 12.0f);
    };
    const auto input = noise (total, 41);

    for (const auto* paramId : { "drive2", "xover1", "output" })
    {
        auto audio = input;
        Engine engine (setup);
        auto* param = engine.processor.apvts.getParameter (paramId);
        // Normalised value, so it can be handed back unchanged through the same call that delivers
        // the NaN.
        const auto good = param->getValue();
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            // Written before each block, so the good value returns exactly at badTo, where the
            // fresh processor used for comparison starts.
            param->setValueNotifyingHost (start >= badFrom && start < badTo ? std::numeric_limits<float>::quiet_NaN()
                                                                            : good);
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
            engine.processor.processBlock (part, midi);
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (part.getSample (0, i)) && std::isfinite (part.getSample (1, i)))
                    << paramId << " at " << start + i;
        }

        const auto recovery = compareWithFresh (audio, input, badTo, 12000, setup, block);
        EXPECT_LT (recovery.worst, 1.0e-4f) << paramId;
        EXPECT_GT (recovery.freshPeak, 0.05f) << paramId;
    }
}

// Stricter than recovering afterwards: the blocks with the bad value must already match the steady
// render to the bit, so the engine has to hold its last finite value without even starting a ramp.
TEST (Engine, ANonFiniteParameterPlaysAsItsLastFiniteValue)
{
    // Every kind of parameter matters here: both cuts on, a driven band, part mixes.
    constexpr int block = 512, total = 40 * block, badFrom = 12 * block, badTo = 20 * block;
    auto setup = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 90.0f);
        setParam (p, zr::id::highCut, 6000.0f);
        setBand (p, "drive", 2, 12.0f);
        setBand (p, "bmix", 3, 60.0f);
        setBand (p, "shape", 4, 3.0f);
        setParam (p, zr::id::mix, 80.0f);
    };
    const auto input = noise (total, 43);

    auto clean = input;
    Engine reference (setup);
    reference.run (clean, block);
    ASSERT_GT (peak (clean, 0, total), 0.05f);

    // A host reaches the raw value through the normalised one (only NaN survives its
    // clamping) or, as a wrapper may, the value itself.
    enum class Route
    {
        normalised,
        raw
    };
    struct Bad
    {
        const char* name;
        Route route;
        float value;
    };
    const Bad bads[] { { "NaN", Route::normalised, std::numeric_limits<float>::quiet_NaN() },
                       { "raw NaN", Route::raw, std::numeric_limits<float>::quiet_NaN() },
                       { "raw +inf", Route::raw, std::numeric_limits<float>::infinity() },
                       { "raw -inf", Route::raw, -std::numeric_limits<float>::infinity() } };

    for (const auto* paramId : { "lowCut", "xover1", "xover3", "highCut", "drive2", "level3", "shape4", "bmix3",
                                 "solo2", "mute1", "input", "output", "mix" })
        for (const auto& bad : bads)
        {
            // A choice rounds a normalised NaN to its first step inside the framework:
            // its raw value never holds one.
            if (bad.route == Route::normalised && juce::String (paramId).startsWith ("shape"))
                continue;
            auto audio = input;
            Engine engine (setup);
            auto* param = engine.processor.apvts.getParameter (paramId);
            auto* raw = engine.processor.apvts.getRawParameterValue (paramId);
            // Both forms of the good value are kept, because each route must restore its own; the
            // normalised and the raw number differ for most ranges.
            const auto goodNormalised = param->getValue();
            const auto goodRaw = raw->load();
            juce::MidiBuffer midi;
            for (int start = 0; start < total; start += block)
            {
                const bool broken = start >= badFrom && start < badTo;
                if (bad.route == Route::normalised)
                    param->setValueNotifyingHost (broken ? bad.value : goodNormalised);
                else
                    raw->store (broken ? bad.value : goodRaw);
                juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
                engine.processor.processBlock (part, midi);
            }
            EXPECT_TRUE (identical (audio, clean))
                << paramId << " set to " << bad.name << ": differs by " << maxDifference (audio, clean);
        }

    // Before any finite value was read, a parameter plays at its default.
    for (const auto* paramId : { "xover2", "drive2", "level1", "output", "mix" })
    {
        auto atDefault = input, broken = input;
        // The default is applied after setup, which moves drive2 and mix away from theirs. In the
        // other engine the NaN replaces those settings before preparation, so it too has to play
        // the default and not the 12 dB or 80 % written a moment earlier.
        Engine defaults ([&] (zr::ZR4Processor& p) {
            setup (p);
            auto* param = p.apvts.getParameter (paramId);
            param->setValueNotifyingHost (param->getDefaultValue());
        });
        defaults.run (atDefault, block);
        Engine nan ([&] (zr::ZR4Processor& p) {
            setup (p);
            p.apvts.getParameter (paramId)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        });
        nan.run (broken, block);
        EXPECT_TRUE (identical (broken, atDefault)) << paramId << ": differs by " << maxDifference (broken, atDefault);
    }
}

TEST (Engine, ABrokenInputSampleSoundsExactlyLikeASilentOne)
{
    // The guard puts a silent sample where a broken one was, and nothing else: the
    // render is the one of the same input with that sample 0, to the bit.
    constexpr int block = 512, total = 24 * block;
    const auto input = noise (total, 47);
    auto setup = [] (zr::ZR4Processor& p) { p.setCurrentProgram (8); };
    // Takes the buffer by value, so each render works on its own copy and the caller's broken or
    // zeroed input stays intact.
    auto render = [&] (juce::AudioBuffer<float> audio) {
        Engine engine (setup);
        engine.run (audio, block);
        return audio;
    };

    struct Case
    {
        const char* name;
        float value;
        int channel, at;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { "NaN, first sample of a block", nan, 0, 8 * block },
        { "NaN, mid-block, channel 1 only", nan, 1, 8 * block + 200 },
        { "NaN, last sample of a block", nan, 0, 9 * block - 1 },
        { "+inf, channel 1 only", inf, 1, 10 * block + 3 },
        { "-inf", -inf, 0, 10 * block + 77 },
        { "1e30, channel 1 only", 1.0e30f, 1, 8 * block + 5 },
        { "3e7", 3.0e7f, 0, 8 * block + 9 },
    };

    for (const auto& c : cases)
    {
        auto broken = input, zeroed = input;
        broken.setSample (c.channel, c.at, c.value);
        // The same position in the same channel alone. Blanking the other channel, or more of the
        // block, would make the renders differ.
        zeroed.setSample (c.channel, c.at, 0.0f);
        const auto got = render (broken);
        const auto expected = render (zeroed);
        EXPECT_TRUE (identical (got, expected)) << c.name << ": differs by " << maxDifference (got, expected);
        // The window starts at the broken sample and runs for two blocks, so the stretch in which
        // a difference would appear is shown to carry sound.
        EXPECT_GT (peak (expected, c.at, 2 * block), 0.05f) << c.name;
    }
}

TEST (Engine, ASignalPathThatBlowsUpInChannelOneAloneNeverReachesTheHost)
{
    // A sample rate far below any host's makes the DC blocker unstable: channel 1,
    // which carries sound, runs off to infinity, while the silent channel 0 stays 0.
    constexpr int block = 64;
    juce::AudioBuffer<float> audio (2, 16 * block);
    audio.clear();
    auto sound = noise (audio.getNumSamples(), 53);
    audio.copyFrom (1, 0, sound, 1, 0, audio.getNumSamples());

    // At 1 Hz the oversampled rate is 4 Hz, and the pole formula in Network gives 1 - 62.83 / 4,
    // about -14.7. The state then grows almost fifteenfold with each oversampled step and soon
    // overflows.
    Engine engine ({}, 2, block, 1.0);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, block);
        engine.processor.processBlock (part, midi);
        // Both channels are checked in each block. A guard that looked at channel 0 alone would
        // see silence and let channel 1 through.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE (std::isfinite (part.getSample (ch, i))) << "channel " << ch << " at " << start + i;
        ASSERT_TRUE (std::isfinite (engine.processor.outputLevel.load()));
    }
}

TEST (Engine, OutputGainAutomationGlidesWithoutAJump)
{
    // A low tone through the linear path (band mixes 0); the output gain drops 12 dB
    // at a block start. The output is the steady render times a gain that moves
    // linearly from 1 to its target over 20 ms.
    constexpr int block = 480, switchAt = 20 * block, total = 40 * block;
    constexpr double ramp = 960.0; // 20 ms
    // -12 dB is a gain of about 0.251. Halfway through the ramp the expected gain is 1 - 0.749 *
    // 0.5, or 0.626.
    const auto target = std::pow (10.0, -12.0 / 20.0);
    auto setup = [] (zr::ZR4Processor& p) {
        for (int k = 1; k <= 4; ++k)
            setBand (p, "bmix", k, 0.0f);
    };
    const auto input = tones ({ { 200, 0.4 } }, total);

    auto steady = input;
    Engine reference (setup, 2, block);
    reference.run (steady, block);

    auto automated = input;
    Engine engine (setup, 2, block);
    juce::AudioBuffer<float> before (automated.getArrayOfWritePointers(), 2, 0, switchAt);
    engine.run (before, block);
    setParam (engine.processor, zr::id::output, -12.0f);
    juce::AudioBuffer<float> after (automated.getArrayOfWritePointers(), 2, switchAt, total - switchAt);
    engine.run (after, block);

    // The gain acts between the up- and the down-sampler, whose halves of the latency
    // are alike: its change reaches the output after about half of it.
    const auto gainDelay = engine.processor.getLatencySamples() / 2.0;
    double worstSteadyStep = 0.0, worstStep = 0.0, worstError = 0.0;
    // Starts 4800 samples in, which skips the start-up of the filters and also makes i - 1 valid.
    for (int i = switchAt / 2; i < total; ++i)
    {
        // Clamped to 0 before the change arrives and to 1 once the 960 samples are over, so one
        // formula covers the steady stretches as well as the glide.
        const auto progress = juce::jlimit (0.0, 1.0, (i - gainDelay - switchAt) / ramp);
        const auto expected = steady.getSample (0, i) * (1.0 + (target - 1.0) * progress);
        worstError = juce::jmax (worstError, std::abs (automated.getSample (0, i) - expected));
        const auto step = std::abs (automated.getSample (0, i) - automated.getSample (0, i - 1));
        // Steps before the switch measure how far the tone itself moves per sample, about 0.4 * 2
        // * pi * 200 / 48000 = 0.0105. Later steps are held to that yardstick, so a click stands
        // out without a fixed limit.
        auto& worst = i < switchAt ? worstSteadyStep : worstStep;
        worst = juce::jmax (worst, (double) step);
    }
    EXPECT_LT (worstError, 4.0e-3) << "against a 20 ms linear glide";
    EXPECT_LT (worstStep, 1.1 * worstSteadyStep) << "a jump at the output";
    EXPECT_GT (worstSteadyStep, 0.005);
}

TEST (Engine, ADecayingTailIsFlushedToZeroNeverLeftDenormal)
{
    // Filters ringing out after loud audio fall through the denormal range, where a
    // processor without flush-to-zero keeps tiny values going for ever at many times
    // the cost. The caller here leaves denormals on, as a host may.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
    ASSERT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled());

    constexpr double lowRate = 16000.0;
    constexpr int block = 256, loud = 4000, total = 72000; // 0.25 s of noise, then 4.25 s of silence
    auto audio = noise (total, 59, 0.9f);
    for (int ch = 0; ch < 2; ++ch)
        audio.clear (ch, loud, total - loud);

    Engine engine ({}, 2, block, lowRate);
    engine.run (audio, block);
    // The processor may change the thread's floating-point mode while it works but has to put it
    // back, as the mode also governs the caller's own arithmetic.
    EXPECT_FALSE (juce::FloatVectorOperations::areDenormalsDisabled()) << "the caller's mode is restored";

    // -1 stands for no non-zero sample at all; the peak check at the end rules that out.
    int denormals = 0, lastNonZero = -1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
        {
            const auto x = audio.getSample (ch, i);
            denormals += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
            if (! juce::exactlyEqual (x, 0.0f))
                lastNonZero = juce::jmax (lastNonZero, i);
        }
    EXPECT_EQ (denormals, 0);
    // The last non-zero sample of either channel must come before 72000 - 16000 = 56000, which
    // leaves the tail 52000 samples, or 3.25 s, to die away.
    EXPECT_LT (lastNonZero, total - (int) lowRate) << "the last second is silent to the bit";
    EXPECT_GT (peak (audio, 0, loud), 0.1f);
}

TEST (Engine, ReportedLatencyIsTheRealDelayAfterARejectedPrepare)
{
    zr::ZR4Processor p;
    p.prepareToPlay (rate, 512);
    const auto latency = p.getLatencySamples();
    ASSERT_GT (latency, 0);

    const auto input = noise (512, 8);
    // NaN compares false with everything and infinity is greater than 0, so a plain test for rates
    // of 0 or less would let both through.
    for (const double badRate :
         { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // Prepared properly before each bad rate, so each one has to undo a working state with a
        // latency above 0, not merely fail to create one.
        p.prepareToPlay (rate, 512);
        ASSERT_EQ (p.getLatencySamples(), latency);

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
    // The channel count stays the same within a case, while rate and block size change in both
    // directions. The last case prepares with a block size of 0.
    const Case cases[] {
        { 2, 48000.0, 512, 44100.0, 256 },
        { 2, 44100.0, 64, 96000.0, 2048 },
        { 1, 48000.0, 512, 88200.0, 100 },
        { 1, 96000.0, 4096, 48000.0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto input = noise (20000, 3, 0.6f, c.channels);
        // A prepared size of 0 says nothing about the blocks to come, so 300 samples per call are
        // used. Both processors get the same size.
        const auto hostBlock = juce::jmax (1, c.block == 0 ? 300 : c.block);

        // Used: another program, another rate, mid-ramp solos and a hot signal first.
        Engine used ([] (zr::ZR4Processor& p) { p.setCurrentProgram (13); }, c.channels, c.firstBlock, c.firstRate);
        auto warmUp = noise (9000, 4, 0.9f, c.channels);
        used.run (warmUp, c.firstBlock);
        setBand (used.processor, "solo", 2, 1.0f);
        // Feeds the already processed buffer through again in odd blocks of 37, leaving filter
        // states and ramps that a fresh processor can't have.
        used.run (warmUp, 37);
        // Loading the program also has to bring solo 2 back to what a new processor has with it,
        // or the two renders would differ.
        used.processor.setCurrentProgram (12);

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
        engine.run (audio, 512);
        return audio;
    };

    // Zero is a valid size at preparation: the blocks of 512 that follow must be processed in full
    // and match an ordinary set-up to the bit.
    const auto zero = render (0);
    EXPECT_TRUE (identical (zero, render (512)));
    EXPECT_GT (peak (zero, 2000, 8000), 0.05f);
}

TEST (Engine, EightKilohertzWithEveryEdgeAboveNyquistStaysFiniteAndFlat)
{
    constexpr double lowRate = 8000.0;
    auto edgesHigh = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 1000.0f);
        setParam (p, zr::id::xover1, 3000.0f);
        setParam (p, zr::id::xover2, 8000.0f);
        // The filters run at 32 kHz here, so 16000 Hz is exactly their Nyquist frequency and 21000
        // Hz lies beyond it. The tangent of the bilinear transform has its pole at the first and
        // is negative at the second, so such edges have to be limited before use.
        setParam (p, zr::id::xover3, 16000.0f);
        setParam (p, zr::id::highCut, 21000.0f);
    };

    const auto input = noise (16000, 19, 0.5f);
    auto inputRms = 0.0;
    // Adds up the mean squares of both channels from sample 4000 on, past the start-up. The output
    // is summed the same way, so the root of their quotient is the gain of the path.
    for (int ch = 0; ch < 2; ++ch)
        inputRms += juce::square ((double) input.getRMSLevel (ch, 4000, 12000));

    for (const float mix : { 100.0f, 0.0f })
    {
        auto audio = input;
        Engine engine (
            [&] (zr::ZR4Processor& p) {
                edgesHigh (p);
                for (int k = 1; k <= 4; ++k)
                {
                    setBand (p, "drive", k, 24.0f);
                    setBand (p, "shape", k, (float) (k % 5));
                }
                // Comes on top of each band's 24 dB, so the shapers are driven by 48 dB, a factor
                // of about 250.
                setParam (p, zr::id::input, 24.0f);
                setParam (p, zr::id::mix, mix);
            },
            2, 512, lowRate);
        engine.run (audio);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << mix << " % at " << i;
        // Four bands of curves that stay within 1 in magnitude, with the filters' overshoot.
        EXPECT_LT (peak (audio, 0, audio.getNumSamples()), 6.0f) << mix;

        if (juce::exactlyEqual (mix, 0.0f)) // the reference path stays an all-pass: the same power
        {
            auto outputRms = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                outputRms += juce::square ((double) audio.getRMSLevel (ch, 4000, 12000));
            // Latency and phase move the noise slightly against the fixed window, so the two
            // powers agree closely but not exactly.
            EXPECT_NEAR (std::sqrt (outputRms / inputRms), 1.0, 0.02);
        }
    }
}

TEST (Engine, CutsSwitchExactlyAtTheirThresholdsAndLeaveTheSignalAloneWhenOff)
{
    const auto input = noise (12000, 23);

    // The engine polls the raw values, so they are set exactly, threshold included.
    auto render = [&] (const juce::String& edge, float value) {
        auto audio = input;
        Engine engine;
        // Stored after preparation, so the processor picks it up with its first block. The renders
        // all do this in the same way, so a ramp from the default value is common to them.
        engine.processor.apvts.getRawParameterValue (edge)->store (value);
        engine.run (audio);
        return audio;
    };

    struct Case
    {
        const char* edge;
        float off, threshold, engaged;
        // Tells on which side of its threshold the cut works: false for the low cut, true for the
        // high cut. It steers the two nextafter calls.
        bool engagedBelow;
    };
    const Case cases[] {
        { "lowCut", 20.0f, 20.5f, 1000.0f, false },       // on above 20.5 Hz
        { "highCut", 22000.0f, 21900.0f, 1000.0f, true }, // on below 21900 Hz
    };

    for (const auto& c : cases)
    {
        const auto untouched = render (c.edge, c.off);
        // The neighbouring float on the active side, the smallest step that can switch the cut on.
        // The comparison is thereby pinned as strict: exactly 20.5 Hz and 21900 Hz still count as
        // off.
        const auto justOn = std::nextafter (c.threshold, c.engagedBelow ? 0.0f : 1.0e9f);
        const auto justOff = std::nextafter (c.threshold, c.engagedBelow ? 1.0e9f : 0.0f);

        EXPECT_TRUE (identical (render (c.edge, c.threshold), untouched)) << c.edge << " at its threshold is off";
        EXPECT_TRUE (identical (render (c.edge, justOff), untouched)) << c.edge;
        EXPECT_FALSE (identical (render (c.edge, justOn), untouched)) << c.edge << " just past its threshold is on";
        EXPECT_GT (maxDifference (render (c.edge, c.engaged), untouched), 0.05f) << c.edge;
    }

    // "Off" is the plain band sum: it sounds exactly like the same setting with the
    // cut's value anywhere else in its off range.
    EXPECT_TRUE (identical (render ("lowCut", 20.3f), render ("lowCut", 20.0f)));
    EXPECT_TRUE (identical (render ("highCut", 21950.0f), render ("highCut", 22000.0f)));
}
