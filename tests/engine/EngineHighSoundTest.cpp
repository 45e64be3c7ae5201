// High quality sounds as it did before its alias work, only cleaner: each model's
// harmonics of a 1 kHz sine against literals measured on the earlier High path (within
// 0.2 dB), in stereo with a different level in each channel, at a drive matched to
// -17 dB THD and at full drive; and at drive 0 a response flat within 0.1 dB up to
// 20 kHz at every common rate (from 100 Hz: below, the DC blocker of the shaped sum,
// the same in both modes, takes its share).
#include "engine/Engine.h"
#include "support/AliasMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using zr::EngineSettings;
using zr::Quality;
using zr::ShapeModel;
constexpr int blockSize = 512;
constexpr double rate = 48000.0;
constexpr int settle = 9600, segment = 9600; // 0.2 s each: 1 kHz on a bin of 5 Hz
constexpr int numHarmonics = 5;              // 2nd to 6th

EngineSettings allBands (ShapeModel model, float driveDb)
{
    EngineSettings settings;
    for (auto& band : settings.bands)
    {
        band.model = model;
        band.driveDb = driveDb;
    }
    settings.quality = Quality::high;
    return settings;
}

// Left and right after the settle, for a stereo pair of sines.
std::array<std::vector<float>, 2> renderPair (const EngineSettings& settings, double hz, std::array<double, 2> peaks)
{
    zr::Engine engine;
    engine.prepare (rate, blockSize, settings);
    constexpr int length = settle + segment;
    std::array<std::vector<float>, 2> audio;
    for (size_t c = 0; c < 2; ++c)
    {
        audio[c].resize ((size_t) length);
        for (int i = 0; i < length; ++i)
            audio[c][(size_t) i] = (float) (peaks[c] * std::sin (2.0 * std::numbers::pi * hz * i / rate));
    }
    for (int start = 0; start < length; start += blockSize)
    {
        float* channels[] { audio[0].data() + start, audio[1].data() + start };
        engine.process (channels, 2, std::min (blockSize, length - start), settings);
    }
    for (auto& channel : audio)
        channel.erase (channel.begin(), channel.end() - segment);
    return audio;
}

// The 2nd to 6th harmonics in dB re the fundamental.
std::array<double, numHarmonics> harmonicsOf (const std::vector<float>& x)
{
    const auto spectrum = zr::test::windowedSpectrum (x.data(), (int) x.size());
    const auto bin = [&] (int h) { return spectrum[(size_t) std::lround (1000.0 * h * (double) segment / rate)]; };
    std::array<double, numHarmonics> db {};
    for (int h = 2; h < 2 + numHarmonics; ++h)
        db[(size_t) (h - 2)] = zr::test::toDb (bin (h) / bin (1));
    return db;
}

struct Pinned
{
    float driveDb;
    std::array<std::array<double, numHarmonics>, 2> db; // left (-6 dBFS), right (-12 dBFS)
};

// Measured on the High path before its steeper way down and its new stage counts.
// The matched drives are each model's lowest giving -17 dB THD at 1 kHz in Standard.
const std::array<std::array<Pinned, 2>, zr::numShapeModels> pinned { {
    { { { 12.19f, { { { -18.85, -22.04, -32.05, -40.83, -45.69 }, { -21.04, -32.10, -44.03, -63.31, -68.19 } } } },
        { 24.00f,
          { { { -21.04, -13.05, -26.79, -20.99, -31.57 }, { -19.45, -16.17, -27.53, -27.16, -34.34 } } } } } }, // Tube
    { { { 15.31f,
          { { { -155.82, -17.34, -156.45, -28.60, -164.44 }, { -166.08, -22.98, -175.42, -40.07, -160.55 } } } },
        { 24.00f,
          { { { -148.98, -12.87, -150.63, -20.48, -156.94 },
              { -155.16, -15.66, -157.24, -25.41, -160.71 } } } } } }, // Tape
    { { { 14.41f,
          { { { -161.06, -17.17, -158.15, -31.30, -158.51 }, { -168.55, -30.62, -166.29, -42.93, -164.30 } } } },
        { 24.00f,
          { { { -150.50, -11.94, -152.25, -19.85, -155.47 },
              { -152.89, -15.38, -152.67, -24.35, -161.17 } } } } } }, // Transistor
    { { { 3.38f, { { { -24.26, -18.16, -38.07, -30.98, -57.09 }, { -28.18, -25.13, -88.20, -45.23, -59.50 } } } },
        { 24.00f,
          { { { -31.40, -10.24, -32.65, -15.36, -34.43 }, { -26.40, -11.06, -30.41, -17.36, -34.69 } } } } } }, // Fuzz
    { { { 11.16f,
          { { { -158.20, -16.97, -155.33, -43.14, -162.82 }, { -168.84, -29.98, -164.18, -68.69, -170.59 } } } },
        { 24.00f,
          { { { -138.71, -27.20, -142.50, -18.18, -156.66 },
              { -140.22, 2.01, -140.29, -7.33, -143.09 } } } } } }, // Fold
} };
} // namespace

TEST (EngineHighSound, EachModelsHarmonicsAt1kHzAreThoseOfTheEarlierHighPath)
{
    int compared = 0;
    for (int m = 0; m < zr::numShapeModels; ++m)
        for (const auto& pin : pinned[(size_t) m])
        {
            const auto audio = renderPair (allBands ((ShapeModel) m, pin.driveDb), 1000.0, { 0.5, 0.25 });
            for (size_t c = 0; c < 2; ++c)
            {
                const auto got = harmonicsOf (audio[c]);
                std::printf ("    { %s %+.2f dB, ch %d:", zr::shapeModels[m].name, (double) pin.driveDb, (int) c);
                for (size_t h = 0; h < numHarmonics; ++h)
                {
                    std::printf (" %.2f,", got[h]);
                    // Lines below -80 dB are the noise floor's and the curves' rounding, not the sound.
                    if (pin.db[c][h] < -80.0)
                        EXPECT_LT (got[h], -74.0) << zr::shapeModels[m].name << " harmonic " << h + 2;
                    else
                    {
                        EXPECT_NEAR (got[h], pin.db[c][h], 0.2) << zr::shapeModels[m].name << " at " << pin.driveDb
                                                                << " dB, channel " << c << ", harmonic " << h + 2;
                        ++compared;
                    }
                }
                std::printf (" }\n");
            }
        }
    EXPECT_GT (compared, 60); // most of the table is audible harmonics
}

TEST (EngineHighSound, AtDriveZeroTheResponseIsFlatTo20kHzInEveryModelAndRate)
{
    const std::array<double, 10> tones {
        100.0, 200.0, 500.0, 1000.0, 3000.0, 6000.0, 10000.0, 15000.0, 19000.0, 20000.0
    };
    constexpr double each = 0.0003; // all ten together stay below -50 dBFS: every curve a straight line
    for (const double sampleRate : { 44100.0, 48000.0, 88200.0, 96000.0 })
        for (int m = 0; m < zr::numShapeModels; ++m)
        {
            // Every tone at once, another phase per channel, the low cut off; the last
            // 0.2 s of 0.5 holds whole periods of each, so each tone's correlation reads
            // its own gain alone.
            auto settings = allBands ((ShapeModel) m, 0.0f);
            settings.edgesHz[0] = 20.0f;
            const auto length = (int) (0.5 * sampleRate), window = (int) (0.2 * sampleRate);
            std::array<std::vector<float>, 2> audio;
            for (size_t c = 0; c < 2; ++c)
            {
                audio[c].assign ((size_t) length, 0.0f);
                for (int i = 0; i < length; ++i)
                {
                    double x = 0.0;
                    for (size_t t = 0; t < tones.size(); ++t)
                        x += each * std::sin (2.0 * std::numbers::pi * tones[t] * i / sampleRate + (double) (c * t));
                    audio[c][(size_t) i] = (float) x;
                }
            }
            zr::Engine engine;
            engine.prepare (sampleRate, blockSize, settings);
            for (int start = 0; start < length; start += blockSize)
            {
                float* channels[] { audio[0].data() + start, audio[1].data() + start };
                engine.process (channels, 2, std::min (blockSize, length - start), settings);
            }
            for (size_t c = 0; c < 2; ++c)
            {
                std::array<double, tones.size()> gainDb {};
                for (size_t t = 0; t < tones.size(); ++t)
                {
                    std::complex<double> sum {};
                    for (int i = length - window; i < length; ++i)
                        sum += (double) audio[c][(size_t) i]
                               * std::polar (1.0, -2.0 * std::numbers::pi * tones[t] * i / sampleRate);
                    gainDb[t] = zr::test::toDb (2.0 * std::abs (sum) / window / each);
                }
                const auto [low, high] = std::minmax_element (gainDb.begin(), gainDb.end());
                const auto where = std::string (zr::shapeModels[m].name) + " at " + std::to_string ((int) sampleRate)
                                   + ", channel " + std::to_string (c);
                EXPECT_NEAR (*low, gainDb[3], 0.1) << where << ", lowest at " << tones[(size_t) (low - gainDb.begin())];
                EXPECT_NEAR (*high, gainDb[3], 0.1)
                    << where << ", highest at " << tones[(size_t) (high - gainDb.begin())];
            }
        }
}
