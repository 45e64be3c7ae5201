#include "support/EngineTestSupport.h"
#include "reference/ShaperCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

using namespace zr::enginetest;

namespace
{
//==============================================================================
// The network written out as analogue prototypes mapped to the 4x rate with the
// bilinear transform, pre-warped at each cut-off, as a fourth-order Linkwitz-Riley
// section is defined: second-order Butterworth sections, squared.
struct Network
{
    double fs4 = 4.0 * rate;

    Complex s (double hz, double cutoff) const
    {
        return { 0.0, std::tan (pi * hz / fs4) / std::tan (pi * cutoff / fs4) };
    }
    static Complex den (Complex s) { return s * s + std::sqrt (2.0) * s + 1.0; }
    Complex lp (double hz, double fc) const
    {
        const auto v = s (hz, fc);
        return std::pow (1.0 / den (v), 2);
    }
    Complex hp (double hz, double fc) const
    {
        const auto v = s (hz, fc);
        return std::pow (v * v / den (v), 2);
    }
    Complex ap (double hz, double fc) const
    {
        const auto v = s (hz, fc);
        return (v * v - std::sqrt (2.0) * v + 1.0) / den (v);
    }
    // One-pole DC blocker with its corner near 10 Hz.
    Complex dcBlock (double hz) const
    {
        const auto a = 1.0 - 2.0 * pi * 10.0 / fs4;
        const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs4);
        return (1.0 - z1) / (1.0 - a * z1);
    }
};

// What one setting should sound like when every band mix is 0, which keeps the
// shaped path linear: output relative to the input, latency removed.
struct LinearModel
{
    double lowCut = 25, xover[3] { 136, 742, 4046 }, highCut = 22000;
    double level[4] { 0, 0, 0, 0 };
    bool solo[4] {}, mute[4] {};
    double output = 0, mix = 100;

    Complex reference (double hz) const
    {
        Network n;
        return n.ap (hz, xover[0]) * n.ap (hz, xover[1]) * n.ap (hz, xover[2]);
    }

    // Band k (0-3) as the shaper sees it, cuts included.
    Complex bandResponse (int k, double hz) const
    {
        Network n;
        auto c = std::array<double, 3> { xover[0], xover[1], xover[2] };
        std::sort (c.begin(), c.end());

        const Complex band[4] {
            n.lp (hz, c[0]) * n.ap (hz, c[1]) * n.ap (hz, c[2]),
            n.hp (hz, c[0]) * n.lp (hz, c[1]) * n.ap (hz, c[2]),
            n.hp (hz, c[0]) * n.hp (hz, c[1]) * n.lp (hz, c[2]),
            n.hp (hz, c[0]) * n.hp (hz, c[1]) * n.hp (hz, c[2]),
        };
        auto result = band[k];
        if (k == 0 && lowCut > 20.5)
            result *= n.hp (hz, lowCut);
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

        const bool anySolo = solo[0] || solo[1] || solo[2] || solo[3];
        Complex shaped;
        for (int k = 0; k < 4; ++k)
            if (! mute[k] && (! anySolo || solo[k]))
                shaped += std::pow (10.0, level[k] / 20.0) * band[k];

        if (highCut < 21900)
            shaped *= n.lp (hz, highCut);
        shaped *= n.dcBlock (hz);

        const auto d = reference (hz);
        return d + (shaped * std::pow (10.0, output / 20.0) - d) * (mix / 100.0);
    }

    void applyTo (zr::ZR4Processor& p) const
    {
        setParam (p, zr::id::lowCut, (float) lowCut);
        setParam (p, zr::id::xover1, (float) xover[0]);
        setParam (p, zr::id::xover2, (float) xover[1]);
        setParam (p, zr::id::xover3, (float) xover[2]);
        setParam (p, zr::id::highCut, (float) highCut);
        for (int k = 0; k < 4; ++k)
        {
            setBand (p, "bmix", k + 1, 0.0f);
            setBand (p, "level", k + 1, (float) level[k]);
            setBand (p, "solo", k + 1, solo[k] ? 1.0f : 0.0f);
            setBand (p, "mute", k + 1, mute[k] ? 1.0f : 0.0f);
            // Drive and shape must not matter while the band mix is 0.
            setBand (p, "drive", k + 1, 18.0f);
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
constexpr int settle = 24000, window = 9600;

// Per tone: output component over input component, at the same sample positions.
std::vector<Complex> measure (const Configure& setup, int channel = 0, const std::vector<Tone>& parts = probeTones)
{
    auto audio = tones (parts, settle + window);
    const auto input = audio;
    Engine engine (setup);
    engine.run (audio);

    std::vector<Complex> result;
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
            setParam (p, zr::id::mix, 0.0f);
            if (setup)
                setup (p);
        });
        engine.run (audio);
        return audio;
    };

    const auto reference = render ({});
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
    EXPECT_FALSE (identical (wet, reference));
}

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
        dry.mix = 0;
        const auto reference = measure ([&] (zr::ZR4Processor& p) { dry.applyTo (p); });

        for (size_t t = 0; t < probeTones.size(); ++t)
        {
            const auto hz = probeTones[t].hz;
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

TEST (Engine, SoloFadesTheOtherBandsWithinTwentyMilliseconds)
{
    // A 12 kHz tone lives in band 4; soloing band 2 should ramp it away linearly.
    constexpr int block = 480, switchAt = 20 * block, ms = 48;
    auto audio = tones ({ { 12000, 0.5 } }, switchAt + 40 * ms);
    Engine engine (
        [] (zr::ZR4Processor& p) {
            for (int k = 1; k <= 4; ++k)
                setBand (p, "bmix", k, 0.0f);
        },
        2, block);

    juce::AudioBuffer<float> before (audio.getArrayOfWritePointers(), 2, 0, switchAt);
    engine.run (before, block);
    setBand (engine.processor, "solo", 2, 1.0f);
    juce::AudioBuffer<float> after (audio.getArrayOfWritePointers(), 2, switchAt, audio.getNumSamples() - switchAt);
    engine.run (after, block);

    const auto latency = engine.processor.getLatencySamples();
    auto amplitudeAt = [&] (double msAfterSwitch) {
        const auto centre = switchAt + latency + (int) (msAfterSwitch * ms);
        return std::abs (component (audio, 0, 12000, centre - ms / 2, ms)) / 0.5;
    };

    EXPECT_NEAR (amplitudeAt (-3), 1.0, 0.02);
    EXPECT_NEAR (amplitudeAt (5), 0.75, 0.05);
    EXPECT_NEAR (amplitudeAt (10), 0.5, 0.05);
    EXPECT_NEAR (amplitudeAt (15), 0.25, 0.05);
    EXPECT_LT (amplitudeAt (22), 1.0e-3);
    EXPECT_LT (amplitudeAt (35), 1.0e-3);
}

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
        sum += curve (a * std::cos (theta)) * std::cos (n * theta);
    }
    return 2.0 * sum / points;
}
} // namespace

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
    const auto dry = measure ([] (zr::ZR4Processor& p) { setParam (p, zr::id::mix, 0.0f); }, 0, harmonicTones);

    const Network network;
    const auto bandAtF0 = model.bandResponse (band - 1, f0);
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
                    setBand (p, "shape", k, (float) (k == band ? shape : (shape + k) % zr::numShapeModels));
                    setBand (p, "drive", k, k == band ? (float) driveDb : 15.0f);
                    setBand (p, "level", k, k == band ? (float) levelDb : 9.0f);
                    setBand (p, "bmix", k, k == band ? (float) bandMix : 30.0f);
                }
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
                const auto shaped = harmonicOfCurve (shaper_curves::curves[shape], driveGain * std::abs (s), n)
                                    * std::polar (1.0, n * std::arg (s));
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

TEST (Engine, EightKilohertzWithEveryEdgeAboveNyquistStaysFiniteAndFlat)
{
    constexpr double lowRate = 8000.0;
    auto edgesHigh = [] (zr::ZR4Processor& p) {
        setParam (p, zr::id::lowCut, 1000.0f);
        setParam (p, zr::id::xover1, 3000.0f);
        setParam (p, zr::id::xover2, 8000.0f);
        setParam (p, zr::id::xover3, 16000.0f);
        setParam (p, zr::id::highCut, 21000.0f);
    };

    const auto input = noise (16000, 19, 0.5f);
    auto inputRms = 0.0;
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
        engine.processor.apvts.getRawParameterValue (edge)->store (value);
        engine.run (audio);
        return audio;
    };

    struct Case
    {
        const char* edge;
        float off, threshold, engaged;
        bool engagedBelow;
    };
    const Case cases[] {
        { "lowCut", 20.0f, 20.5f, 1000.0f, false },       // on above 20.5 Hz
        { "highCut", 22000.0f, 21900.0f, 1000.0f, true }, // on below 21900 Hz
    };

    for (const auto& c : cases)
    {
        const auto untouched = render (c.edge, c.off);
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
