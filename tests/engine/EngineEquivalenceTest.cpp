// The plug-in's engine against the straightforward one it replaced (ReferenceEngine.h),
// and its two building blocks against what they stand in for: the four-lane
// Linkwitz-Riley filter against the framework's, the four-at-a-time transfer curves
// against the exact curves.
#include "engine/FastShaper.h"
#include "engine/LinkwitzRiley4.h"
#include "PluginProcessor.h"
#include "reference/ReferenceEngine.h"
#include "engine/Shaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
//==============================================================================
// Filters: each lane its own cut-off and signal, compared bit for bit.

enum class Kind { lowpass, highpass, allpass, split };

TEST (EngineFilters, FourLaneFilterIsTheFrameworksFilterBitForBit)
{
    const double rates[] { 176400.0, 192000.0, 384000.0 };
    const float cutoffs[] { 20.0f, 136.0f, 4046.0f, 21000.0f }; // one per lane
    const Kind kinds[] { Kind::lowpass, Kind::highpass, Kind::allpass, Kind::split };

    for (const auto rate : rates)
        for (const auto kind : kinds)
        {
            zr::lr4::Coefficients coefficients;
            std::array<juce::dsp::LinkwitzRileyFilter<float>, 4> framework;
            for (int lane = 0; lane < 4; ++lane)
            {
                zr::lr4::setLane (coefficients, lane, cutoffs[lane], rate);
                auto& f = framework[(size_t) lane];
                f.setType (kind == Kind::highpass  ? juce::dsp::LinkwitzRileyFilterType::highpass
                           : kind == Kind::allpass ? juce::dsp::LinkwitzRileyFilterType::allpass
                                                   : juce::dsp::LinkwitzRileyFilterType::lowpass);
                f.prepare ({ rate, 64, 1 });
                f.setCutoffFrequency (cutoffs[lane]);
            }

            zr::lr4::Filter filter;
            juce::Random random (42);
            int mismatches = 0;
            for (int i = 0; i < 20000; ++i)
            {
                zr::simd::F4 x;
                for (int lane = 0; lane < 4; ++lane) // noise with an occasional spike
                    x[lane] = (i % 997 == 0 ? 8.0f : 1.0f) * (2.0f * random.nextFloat() - 1.0f);

                zr::simd::F4 low {}, high {};
                switch (kind)
                {
                    case Kind::lowpass: low = filter.lowpass (coefficients, x); break;
                    case Kind::highpass: low = filter.highpass (coefficients, x); break;
                    case Kind::allpass: low = filter.allpass (coefficients, x); break;
                    case Kind::split: filter.split (coefficients, x, low, high); break;
                }

                for (int lane = 0; lane < 4; ++lane)
                {
                    float expectLow = 0.0f, expectHigh = 0.0f;
                    if (kind == Kind::split)
                        framework[(size_t) lane].processSample (0, x[lane], expectLow, expectHigh);
                    else
                        expectLow = framework[(size_t) lane].processSample (0, x[lane]);

                    const float gotLow = low[lane], gotHigh = high[lane];
                    if (std::memcmp (&gotLow, &expectLow, sizeof (float)) != 0
                        || (kind == Kind::split && std::memcmp (&gotHigh, &expectHigh, sizeof (float)) != 0))
                        ++mismatches;
                }
            }
            EXPECT_EQ (mismatches, 0) << "kind " << (int) kind << " at " << rate << " Hz";
        }
}

//==============================================================================
// Transfer curves: the exact curves in double, independently of both implementations.

double exactCurve (int model, double x)
{
    switch (model)
    {
        case 0: return (std::tanh (x + 0.35) - std::tanh (0.35)) / (1.0 - std::tanh (0.35) * std::tanh (0.35));
        case 1: { const auto v = std::clamp (x, -1.0e6, 1.0e6); return v / std::sqrt (v * v + 1.0); }
        case 2: { const auto v = std::clamp (x, -1.0e6, 1.0e6); return v / std::pow (std::pow (v, 6.0) + 1.0, (double) 0.16666667f); }
        case 3: return x >= 0.0 ? 0.85 * std::tanh (3.0 * x) : -0.55 * std::tanh (-3.0 * x / 0.65);
        default: return std::sin ((double) (1.4f * (float) x)); // the float argument the curve forms
    }
}

// Every input class: a dense sweep where the curves bend, powers of ten up to the
// largest float, the smallest normals and denormals, zeros and infinities.
std::vector<float> curveInputs()
{
    std::vector<float> xs;
    for (int i = -400000; i <= 400000; ++i)
        xs.push_back ((float) i * 5.0e-5f); // -20 .. 20
    for (float m = 1.0e-45f; std::isfinite (m); m = std::max (m * 1.37f, std::nextafter (m, 1.0f)))
    {
        xs.push_back (m);
        xs.push_back (-m);
    }
    for (const float x : { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::max(), 8191.9f, 8192.0f, 8192.5f, 1.0e6f, 2.6e6f })
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    while (xs.size() % 4 != 0)
        xs.push_back (0.0f);
    return xs;
}

// Worst absolute error over the whole input range of each curve, and the relative
// error for inputs below 1e-3. The bounds are what this implementation guarantees; the largest error
// seen is printed.
TEST (EngineFastShaper, EveryCurveIsWithinAUnitOrTwoOfTheExactCurveOverTheWholeRange)
{
    const auto xs = curveInputs();
    const char* const names[] { "Tube", "Tape", "Transistor", "Fuzz", "Fold" };
    // Two units in the last place at the curves' largest outputs (1.5), which the
    // float steps around the library call already take; the library's own tanh is
    // up to about three units from the exact curve.
    constexpr double absoluteBound = 2.5e-7, libraryBound = 4.0e-7, relativeBound = 2.5e-7;

    for (int model = 0; model < 5; ++model)
    {
        double worstAbsolute = 0.0, worstRelative = 0.0, worstLibrary = 0.0;
        float worstAt = 0.0f;
        for (size_t i = 0; i < xs.size(); i += 4)
        {
            const auto y = zr::FastShaper::process (model, zr::simd::load (xs.data() + i));
            for (int lane = 0; lane < 4; ++lane)
            {
                const auto x = xs[i + (size_t) lane];
                const auto exact = exactCurve (model, (double) x);
                const auto got = (double) y[lane];
                if (std::isnan (exact))
                {
                    EXPECT_TRUE (std::isnan (got)) << names[model] << " at " << x;
                    continue;
                }
                const auto error = std::abs (got - exact);
                if (error > worstAbsolute)
                {
                    worstAbsolute = error;
                    worstAt = x;
                }
                // Tiny inputs against their own scale, down to the smallest normal output.
                // (Not Tube: x + 0.35 already rounds them away in float, in the library
                // version as much as here.)
                if (model != 0 && std::abs (exact) >= (double) std::numeric_limits<float>::min() && std::abs (x) < 1.0e-3f)
                    worstRelative = std::max (worstRelative, error / std::abs (exact));
                worstLibrary = std::max (worstLibrary, std::abs (got - (double) zr::Shaper::process (model, x)));
                // Where tanh has rounded to +-1 for good, the curves saturate exactly as the
                // library's do: a unit off there would be the same error on every loud
                // sample, an offset rather than noise.
                if ((model == 0 || model == 3) && std::abs (x) >= 10.0f && std::isfinite (x))
                {
                    EXPECT_EQ (y[lane], zr::Shaper::process (model, x)) << names[model] << " at " << x;
                }
            }
        }
        std::printf ("    %-10s worst absolute error %.3g (at %g), relative %.3g; against the float library %.3g\n",
                     names[model], worstAbsolute, (double) worstAt, worstRelative, worstLibrary);
        EXPECT_LE (worstAbsolute, absoluteBound) << names[model] << " at " << worstAt;
        EXPECT_LE (worstRelative, relativeBound) << names[model];
        EXPECT_LE (worstLibrary, libraryBound) << names[model];
    }
}

TEST (EngineFastShaper, TubeConstantsAreTheLibrarysOwn)
{
    const auto tb = std::tanh (0.35f);
    EXPECT_EQ (zr::fastcurve::tubeBias, tb);
    EXPECT_EQ (zr::fastcurve::tubeNorm, 1.0f / (1.0f - tb * tb));
}

//==============================================================================
// The whole engine against the reference, side by side on the same parameter tree.

void setMono (zr::ZR4Processor& p)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
}

// Moves a random choice of parameters to random values: every parameter is touched
// over a run, the switches (solo, mute, shape) less often so bands are heard.
void automate (zr::ZR4Processor& p, juce::Random& random)
{
    for (auto* param : p.getParameters())
    {
        const auto paramId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
        const bool isSwitch = paramId.startsWith ("solo") || paramId.startsWith ("mute");
        if (random.nextInt (isSwitch ? 12 : 3) == 0)
            param->setValueNotifyingHost (isSwitch ? (random.nextInt (4) == 0 ? 1.0f : 0.0f) : random.nextFloat());
    }
}

struct Run
{
    int program, channels, blockSize;
    double rate;
};

// The reference's float steps around each library call, the call made in double and
// rounded once: the same curves without the float library's own rounding errors.
float roundedCurve (int model, float x)
{
    switch (model)
    {
        case 0: return ((float) std::tanh ((double) (x + 0.35f)) - zr::Shaper::tubeBias) * zr::Shaper::tubeNorm;
        case 2:
        {
            const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
            const auto t = v * v;
            return v / (float) std::pow ((double) (t * t * t + 1.0f), (double) 0.16666667f);
        }
        case 3:
            if (x >= 0.0f)
                return 0.85f * (float) std::tanh ((double) (3.0f * x));
            return -0.55f * (float) std::tanh ((double) ((x * -3.0f) / 0.65f));
        case 4: return (float) std::sin ((double) (1.4f * x));
        default: return zr::Shaper::process (model, x); // Tape: square root and division, already exact
    }
}

struct Difference
{
    float absolute = 0.0f; // largest |engine - reference|
    float rounded = 0.0f;  // largest |engine - reference with rounded library calls| over max(1, |sample|)
    float spread = 0.0f;   // largest |reference - reference with rounded library calls|
    int latency = 0, referenceLatency = 0;
};

// Largest output difference between the plug-in and the reference over one run.
Difference worstDifference (const Run& run)
{
    zr::ZR4Processor processor;
    if (run.channels == 1)
        setMono (processor);
    processor.setCurrentProgram (run.program);
    zr::test::ReferenceEngine reference (processor.apvts), roundedReference (processor.apvts);
    roundedReference.curve = &roundedCurve;
    processor.prepareToPlay (run.rate, run.blockSize);
    reference.prepare (run.rate, run.blockSize);
    roundedReference.prepare (run.rate, run.blockSize);
    Difference worst;
    worst.latency = processor.getLatencySamples();
    worst.referenceLatency = reference.latencySamples();

    // 60 ms of noise and a swept tone, louder on the left, with automation every 2.5 ms
    // after the first 15 ms.
    const int length = juce::jmax (2 * run.blockSize, (int) (0.06 * run.rate));
    const int automationStep = (int) (0.0025 * run.rate), automationStart = (int) (0.015 * run.rate);
    juce::Random random (run.program * 1000 + run.blockSize * 7 + run.channels);
    juce::AudioBuffer<float> fast (run.channels, length);
    for (int ch = 0; ch < run.channels; ++ch)
        for (int i = 0; i < length; ++i)
            fast.setSample (ch, i, (ch == 0 ? 0.7f : 0.4f) * (0.5f * (2.0f * random.nextFloat() - 1.0f)
                                                             + 0.5f * std::sin ((float) i * (0.01f + (float) i * 2.0e-6f))));
    auto slow = fast, rounded = fast;

    juce::MidiBuffer midi;
    int nextAutomation = automationStart;
    for (int start = 0; start < length; start += run.blockSize)
    {
        if (start >= nextAutomation)
        {
            automate (processor, random);
            nextAutomation = start + automationStep;
        }
        const auto n = juce::jmin (run.blockSize, length - start);
        juce::AudioBuffer<float> a (fast.getArrayOfWritePointers(), run.channels, start, n);
        juce::AudioBuffer<float> b (slow.getArrayOfWritePointers(), run.channels, start, n);
        juce::AudioBuffer<float> r (rounded.getArrayOfWritePointers(), run.channels, start, n);
        processor.processBlock (a, midi);
        reference.process (b, run.channels);
        roundedReference.process (r, run.channels);
        for (int ch = 0; ch < run.channels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto engine = a.getSample (ch, i), library = b.getSample (ch, i), exact = r.getSample (ch, i);
                worst.absolute = std::max (worst.absolute, std::abs (engine - library));
                worst.rounded = std::max (worst.rounded, std::abs (engine - exact) / std::max (1.0f, std::abs (exact)));
                worst.spread = std::max (worst.spread, std::abs (library - exact));
            }
    }
    return worst;
}

// Random automation reaches a gain of 31.6 on the shaped path (levels at +18 dB, output
// at +12 dB), which turns a unit in the last place of a transfer curve into about 1e-5
// at the output. The reference's own float library is up to three units off in its
// tanh, so the reference differs from itself with its library calls rounded exactly
// by as much as 1.4e-5 (printed). Against that exactly rounded reference the engine
// is within 1e-5 (-100 dBFS) at any sample within full scale, and within 1e-5 of the
// sample above it; against the reference as it stands, within 2e-5.
TEST (EngineEquivalence, EveryProgramMatchesTheReferenceUnderRandomAutomation)
{
    Difference overall;
    for (int program = 0; program < zr::numFactoryPresets; ++program)
        for (const int channels : { 2, 1 })
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
                for (const int blockSize : { 1, 7, 64, 512, 4096 })
                {
                    const auto worst = worstDifference ({ program, channels, blockSize, rate });
                    overall.absolute = std::max (overall.absolute, worst.absolute);
                    overall.rounded = std::max (overall.rounded, worst.rounded);
                    overall.spread = std::max (overall.spread, worst.spread);
                    const auto where = "program " + std::to_string (program) + ", " + std::to_string (channels)
                                       + " ch, " + std::to_string ((int) rate) + " Hz, blocks of "
                                       + std::to_string (blockSize);
                    EXPECT_LE (worst.rounded, 1.0e-5f) << where;
                    EXPECT_LE (worst.absolute, 2.0e-5f) << where;
                    EXPECT_EQ (worst.latency, worst.referenceLatency) << where;
                }
    std::printf ("    largest difference from the reference with exactly rounded library calls: %.3g of"
                 " max(1, |sample|); from the reference: %.3g; the reference from itself rounded: %.3g\n",
                 (double) overall.rounded, (double) overall.absolute, (double) overall.spread);
}
} // namespace
