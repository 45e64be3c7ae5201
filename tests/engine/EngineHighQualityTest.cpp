// The engine's High quality mode against independent measurements: the alias figure
// of a driven sine in every band and model (from a DFT of its own), the latency each
// mode reports against the delay of a click, the clean paths against the analogue
// all-pass of the split, noise against Standard's, and a switch of mode mid-stream.
#include "engine/Engine.h"
#include "reference/ShaperCurves.h"
#include "support/AliasMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using zr::EngineSettings;
using zr::Quality;
using zr::ShapeModel;
using Complex = std::complex<double>;
constexpr double pi = std::numbers::pi;
constexpr int blockSize = 512;
const char* modelName (int model) { return zr::shapeModels[model].name; }

std::vector<float> sine (double hz, double amplitude, double rate, int count)
{
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / rate));
    return x;
}

void run (zr::Engine& engine, std::vector<float>& audio, const EngineSettings& settings)
{
    for (int start = 0; start < (int) audio.size(); start += blockSize)
    {
        float* channels[] { audio.data() + start };
        engine.process (channels, 1, std::min (blockSize, (int) audio.size() - start), settings);
    }
}

std::vector<float> render (const EngineSettings& settings, double rate, std::vector<float> audio)
{
    zr::Engine engine;
    engine.prepare (rate, blockSize, settings);
    run (engine, audio, settings);
    return audio;
}

// Where a driven sine sits: in band 4 of the default split, or near the top of band
// 1, 2 or 3 of a split at 3, 8 and 16 kHz with the other bands muted.
struct Placement
{
    const char* name;
    double hz;
    int band; // 0-3
};
const std::array<Placement, 6> placements { {
    { "band 4, 5 kHz", 5000.0, 3 },
    { "band 4, 9 kHz", 9000.0, 3 },
    { "band 4, 15 kHz", 15000.0, 3 },
    { "band 1, 2.9 kHz", 2900.0, 0 },
    { "band 2, 7.5 kHz", 7500.0, 1 },
    { "band 3, 15 kHz", 15000.0, 2 },
} };

EngineSettings driven (ShapeModel model, const Placement& where, Quality quality)
{
    EngineSettings settings;
    if (where.band < 3)
        settings.edgesHz = { 25.0f, 3000.0f, 8000.0f, 16000.0f, 22000.0f };
    for (size_t k = 0; k < 4; ++k)
    {
        settings.bands[k].model = model;
        settings.bands[k].driveDb = 24.0f;
        settings.bands[k].mute = where.band < 3 && (int) k != where.band;
    }
    settings.quality = quality;
    return settings;
}

// The goal's measurement on a shorter segment (0.25 s, 4 Hz bins) after 0.2 s.
zr::test::AliasReading aliasOf (const EngineSettings& settings, double rate, double hz)
{
    const auto settle = (int) (0.2 * rate), segment = (int) (0.25 * rate);
    const auto out = render (settings, rate, sine (hz, 0.5, rate, settle + segment));
    return zr::test::measureAlias (out.data() + settle, segment, rate, hz);
}
} // namespace

TEST (EngineHighQuality, AliasingStaysAtOrBelowMinus60DbInEveryModelAndBand)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
        for (int m = 0; m < zr::numShapeModels; ++m)
            for (const auto& where : placements)
            {
                const auto reading = aliasOf (driven (static_cast<ShapeModel> (m), where, Quality::high), rate,
                                              where.hz);
                EXPECT_LE (reading.aliasDb, -60.0) << modelName (m) << ", " << where.name << " at " << rate
                                                   << " Hz: line at " << reading.aliasHz << " Hz";
                EXPECT_GT (reading.fundamentalDb, -40.0) << modelName (m) << ", " << where.name; // the sine got through
            }
}

TEST (EngineHighQuality, StandardAliasesAboveMinus60DbInEveryModel)
{
    const auto& where = placements[2]; // band 4, 15 kHz
    for (int m = 0; m < zr::numShapeModels; ++m)
    {
        const auto reading = aliasOf (driven (static_cast<ShapeModel> (m), where, Quality::standard), 48000.0,
                                      where.hz);
        EXPECT_GT (reading.aliasDb, -60.0) << modelName (m);
    }
}

namespace
{
// The split written out as analogue prototypes mapped to four times the host rate
// by the bilinear transform pre-warped at each crossover: the clean band sum is the
// product of one second-order all-pass per crossover.
Complex allPass (double hz, double cutoff, double fs4)
{
    const Complex s { 0.0, std::tan (pi * hz / fs4) / std::tan (pi * cutoff / fs4) };
    return (s * s - std::sqrt (2.0) * s + 1.0) / (s * s + std::sqrt (2.0) * s + 1.0);
}

Complex dcBlocker (double hz, double fs4)
{
    const auto a = 1.0 - 2.0 * pi * 10.0 / fs4;
    const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs4);
    return (1.0 - z1) / (1.0 - a * z1);
}

// The output's component at hz over the input's, over a whole number of periods.
Complex transfer (const std::vector<float>& in, const std::vector<float>& out, double hz, double rate, int start,
                  int count)
{
    Complex a, b;
    for (int i = start; i < start + count; ++i)
    {
        const auto w = std::polar (1.0, -2.0 * pi * hz * i / rate);
        a += (double) in[(size_t) i] * w;
        b += (double) out[(size_t) i] * w;
    }
    return b / a;
}

// Edges with every crossover at 20 Hz and both cuts off: the split's all-pass is then
// a click and a faint slow tail, so a click comes out where the latency puts it.
EngineSettings clickSettings (Quality quality)
{
    EngineSettings settings;
    settings.edgesHz = { 20.0f, 20.0f, 20.0f, 20.0f, 22000.0f };
    settings.quality = quality;
    return settings;
}

int peakIndex (const std::vector<float>& x)
{
    return (int) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                  - x.begin());
}
} // namespace

// The latency each mode reports, pinned, and the delay of a click through each of the
// three paths (the clean sum, a band's clean part, its curve) in each mode.
// Each model's extra 2x stages around its curve: the hardest corners get the most, and
// each doubling of the host rate takes one away.
TEST (EngineHighQuality, EachModelRunsItsCurveAtItsOwnRate)
{
    struct Rates
    {
        int at44, at96, at192;
    };
    const Rates stages[] { { 3, 2, 1 }, { 3, 2, 1 }, { 3, 2, 1 }, { 4, 3, 2 }, { 2, 1, 0 } };
    static_assert (std::size (stages) == zr::numShapeModels, "one row per model");
    for (int m = 0; m < zr::numShapeModels; ++m)
    {
        const auto model = static_cast<ShapeModel> (m);
        EXPECT_EQ (zr::CurveOversampler::stagesFor (model, 44100.0), stages[m].at44) << modelName (m);
        EXPECT_EQ (zr::CurveOversampler::stagesFor (model, 48000.0), stages[m].at44) << modelName (m);
        EXPECT_EQ (zr::CurveOversampler::stagesFor (model, 96000.0), stages[m].at96) << modelName (m);
        EXPECT_EQ (zr::CurveOversampler::stagesFor (model, 192000.0), stages[m].at192) << modelName (m);
    }
}

TEST (EngineHighQuality, LatencyOfEachModeIsTheDelayOfAClick)
{
    struct Case
    {
        double rate;
        int standard, high;
    };
    for (const auto& c :
         { Case { 44100.0, 61, 77 }, Case { 48000.0, 61, 65 }, Case { 96000.0, 61, 72 }, Case { 192000.0, 61, 71 } })
        for (auto quality : { Quality::standard, Quality::high })
        {
            zr::Engine engine;
            auto settings = clickSettings (quality);
            engine.prepare (c.rate, blockSize, settings);
            const auto latency = engine.getLatencySamples();
            EXPECT_EQ (latency, engine.getLatencySamples (quality));
            EXPECT_EQ (latency, quality == Quality::high ? c.high : c.standard) << c.rate;

            struct Path
            {
                const char* name;
                float mix, bandMix;
            };
            for (const auto& path : { Path { "clean sum", 0.0f, 100.0f }, Path { "clean band", 100.0f, 0.0f },
                                      Path { "curve", 100.0f, 100.0f } })
            {
                settings.mixPercent = path.mix;
                for (auto& band : settings.bands)
                    band.mixPercent = path.bandMix;
                std::vector<float> click (2048, 0.0f);
                click[100] = 0.001f; // small enough that every curve is a straight line
                const auto out = render (settings, c.rate, click);
                EXPECT_EQ (peakIndex (out) - 100, latency)
                    << path.name << ", " << (quality == Quality::high ? "High" : "Standard") << " at " << c.rate;
            }
        }
}

// Master mix 0 in High is the all-pass of the split delayed by High's latency; band
// mix 0 likewise, through the DC blocker. Tones below 2 kHz, where the oversampler's
// rounding of its delay to whole samples is exact.
TEST (EngineHighQuality, CleanPathsAreTheSplitsAllPassDelayedByTheLatency)
{
    constexpr double rate = 48000.0;
    const int count = 24000, start = 12000, window = 9600; // 0.2 s: whole periods of each tone
    struct Path
    {
        const char* name;
        float mix, bandMix;
        bool throughDcBlocker;
    };
    for (const auto& path : { Path { "master mix 0", 0.0f, 100.0f, false }, Path { "band mix 0", 100.0f, 0.0f, true } })
        for (double hz : { 50.0, 200.0, 700.0, 1500.0 })
        {
            EngineSettings settings;
            settings.quality = Quality::high;
            settings.edgesHz[0] = 20.0f; // no low cut
            settings.mixPercent = path.mix;
            for (auto& band : settings.bands)
            {
                band.mixPercent = path.bandMix;
                band.driveDb = 24.0f; // must not matter
                band.model = ShapeModel::fuzz;
            }
            zr::Engine engine;
            engine.prepare (rate, blockSize, settings);
            const auto latency = engine.getLatencySamples();
            const auto in = sine (hz, 0.25, rate, count);
            auto out = in;
            run (engine, out, settings);

            const auto fs4 = 4.0 * rate;
            auto expected = allPass (hz, 136.0, fs4) * allPass (hz, 742.0, fs4) * allPass (hz, 4046.0, fs4)
                            * std::polar (1.0, -2.0 * pi * hz * latency / rate);
            if (path.throughDcBlocker)
                expected *= dcBlocker (hz, fs4);
            EXPECT_NEAR (std::abs (transfer (in, out, hz, rate, start, window) - expected), 0.0, 0.01)
                << path.name << " at " << hz << " Hz";
        }
}

// Band mix 50 % on a faint tone, where each curve is its slope at 0: the band is
// half clean, half shaped, and the two halves add to (1 + slope) / 2 of the clean band
// alone only if the curve's path and the clean band are delayed alike, to a fraction
// of a sample at the curve's rate.
TEST (EngineHighQuality, CurveAndCleanBandStayInStepAtBandMixHalfway)
{
    constexpr double rate = 48000.0;
    const int count = 19200, start = 9600, window = 9600;
    struct Slope
    {
        ShapeModel model;
        double atZero; // the curve's small-signal gain (Fuzz: the mean of its two sides)
    };
    const auto gainAt = [&] (ShapeModel model, float bandMix, double hz) {
        EngineSettings settings;
        settings.quality = Quality::high;
        for (auto& band : settings.bands)
        {
            band.model = model;
            band.mixPercent = bandMix;
        }
        zr::Engine engine;
        engine.prepare (rate, blockSize, settings);
        const auto in = sine (hz, 0.0005, rate, count);
        auto out = in;
        run (engine, out, settings);
        return std::abs (transfer (in, out, hz, rate, start, window));
    };
    for (int m = 0; m < zr::numShapeModels; ++m)
    {
        const auto slope = shaper_curves::slopeAtZero[m];
        const Slope c { static_cast<ShapeModel> (m), (slope.above + slope.below) / 2.0 };
        for (double hz : { 10000.0, 15000.0, 19000.0 })
            EXPECT_NEAR (gainAt (c.model, 50.0f, hz) / gainAt (c.model, 0.0f, hz), (1.0 + c.atZero) / 2.0, 2.0e-4)
                << modelName (m) << " at " << hz << " Hz";
    }
}

// A -60 dBFS sine at +12 dB drive: High adds no line above -130 dBFS that Standard
// does not have (within 1 dB).
TEST (EngineHighQuality, AddsNoNoise)
{
    constexpr double rate = 48000.0;
    const int settle = 9600, segment = 24000;
    for (int m = 0; m < zr::numShapeModels; ++m)
    {
        std::array<std::vector<double>, 2> spectra;
        for (auto quality : { Quality::standard, Quality::high })
        {
            EngineSettings settings;
            settings.quality = quality;
            for (auto& band : settings.bands)
            {
                band.model = static_cast<ShapeModel> (m);
                band.driveDb = 12.0f;
            }
            const auto out = render (settings, rate, sine (1000.0, 0.001, rate, settle + segment));
            spectra[(size_t) quality] = zr::test::windowedSpectrum (out.data() + settle, segment);
        }
        const auto binHz = rate / segment;
        const auto floor = std::pow (10.0, -130.0 / 20.0);
        double worst = -600.0, worstHz = 0.0;
        for (size_t k = (size_t) (20.0 / binHz); (double) k * binHz <= 20000.0; ++k)
        {
            const auto excess = zr::test::toDb (spectra[1][k])
                                - zr::test::toDb (std::max (spectra[0][k] * 1.122, floor));
            if (excess > worst)
            {
                worst = excess;
                worstHz = (double) k * binHz;
            }
        }
        EXPECT_LE (worst, 0.0) << modelName (m) << ": " << worstHz << " Hz";
    }
}

// Switching mode every few blocks, with the bands' models changing under it: finite
// output throughout, the reported latency following the mode.
TEST (EngineHighQuality, SwitchingModeMidStreamStaysFinite)
{
    for (int channels : { 1, 2 })
    {
        zr::Engine engine;
        EngineSettings settings;
        engine.prepare (48000.0, blockSize, settings);
        const auto standardLatency = engine.getLatencySamples (Quality::standard);
        const auto highLatency = engine.getLatencySamples (Quality::high);
        EXPECT_GT (highLatency, standardLatency);

        juce::Random random (3);
        std::array<std::vector<float>, 2> audio { std::vector<float> (blockSize), std::vector<float> (blockSize) };
        for (int block = 0; block < 200; ++block)
        {
            if (block % 7 == 3)
                settings.quality = settings.quality == Quality::high ? Quality::standard : Quality::high;
            if (block % 11 == 5)
                for (auto& band : settings.bands)
                    band.model = static_cast<ShapeModel> (random.nextInt (zr::numShapeModels));
            settings.bands[1].driveDb = 24.0f * random.nextFloat();
            for (auto& channel : audio)
                for (auto& x : channel)
                    x = 4.0f * (random.nextFloat() - 0.5f);
            float* pointers[] { audio[0].data(), audio[1].data() };
            const auto n = 1 + random.nextInt (blockSize);
            engine.process (pointers, channels, n, settings);
            EXPECT_EQ (engine.getLatencySamples(), settings.quality == Quality::high ? highLatency : standardLatency);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (audio[(size_t) ch][(size_t) i])) << "block " << block;
        }
    }
}

// reset() clears everything the signal carries, in either mode: after noise and a
// reset, the engine renders a stereo programme exactly as a freshly prepared one.
TEST (EngineHighQuality, AResetEngineRendersAsAFreshOneInEitherMode)
{
    for (auto quality : { Quality::standard, Quality::high })
    {
        EngineSettings settings;
        settings.quality = quality;
        for (auto& band : settings.bands)
            band.driveDb = 12.0f;
        const auto programme = [] (int seed) {
            juce::Random random (seed);
            std::array<std::vector<float>, 2> audio;
            for (auto& channel : audio)
            {
                channel.resize (4096);
                for (auto& v : channel)
                    v = 0.8f * (2.0f * random.nextFloat() - 1.0f);
            }
            return audio;
        };
        const auto run = [&] (zr::Engine& engine, std::array<std::vector<float>, 2> audio) {
            for (int start = 0; start < 4096; start += blockSize)
            {
                float* channels[] { audio[0].data() + start, audio[1].data() + start };
                engine.process (channels, 2, blockSize, settings);
            }
            return audio;
        };
        zr::Engine used, fresh;
        used.prepare (48000.0, blockSize, settings);
        fresh.prepare (48000.0, blockSize, settings);
        run (used, programme (1));
        used.reset();
        const auto after = run (used, programme (2)), want = run (fresh, programme (2));
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < 4096; ++i)
                ASSERT_FLOAT_EQ (after[c][i], want[c][i])
                    << (quality == Quality::high ? "High" : "Standard") << ", channel " << c << ", sample " << i;
    }
}
