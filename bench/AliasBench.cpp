// Both quality modes side by side in one run: the alias table (every model at +24 dB
// drive in every band, mix 100 %, a -6 dBFS sine at 5, 9 and 15 kHz, default
// crossovers, at 44.1 and 48 kHz: the strongest line within 20 Hz - 20 kHz more than
// 60 Hz from every harmonic, in a 1 s Blackman-Harris segment after the first 0.3 s,
// relative to the sine), the same at each model's lowest drive giving -17 dB THD at
// 1 kHz, the CPU of both modes in ms per second of stereo audio at 48 kHz, and High's
// alias sweep (support/AliasSweep.h: every model at +24 dB, sines at 5, 9 and 15 kHz
// from -24 to -1 dBFS, at 44.1 to 96 kHz), the worst level of each against the
// output's total power.
#include "engine/Engine.h"
#include "state/FactoryPresets.h"
#include "support/AliasMeter.h"
#include "support/AliasSweep.h"

#include <sys/resource.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <vector>

namespace
{
using zr::EngineSettings;
using zr::Quality;
using zr::ShapeModel;

// prepare gets this as the largest block, so render's last, shorter block stays within it.
constexpr int blockSize = 512;
// printAliasTable's header names these frequencies by hand in this order, so a change here needs
// the same change there.
constexpr std::array<double, 3> testHz { 5000.0, 9000.0, 15000.0 };

EngineSettings allBands (ShapeModel model, float driveDb, Quality quality)
{
    // Whatever isn't set below keeps its default, so rows differ only in model, drive and quality.
    EngineSettings settings;
    for (auto& band : settings.bands)
    {
        band.model = model;
        band.driveDb = driveDb;
    }
    settings.quality = quality;
    return settings;
}

// The engine's mono output for a -6 dBFS sine: settle seconds, then segment seconds.
std::vector<float> render (const EngineSettings& settings, double rate, double hz, double settle, double segment)
{
    zr::Engine engine;
    engine.prepare (rate, blockSize, settings);
    // Rounding instead of truncating keeps a product such as 0.3 * 44100 from losing a sample when
    // it lands just under 13230.
    const auto skip = (int) std::lround (settle * rate);
    const auto total = skip + (int) std::lround (segment * rate);
    std::vector<float> signal ((size_t) total);
    for (int i = 0; i < total; ++i)
        signal[(size_t) i] = (float) (0.5 * std::sin (2.0 * std::numbers::pi * hz * i / rate));
    for (int start = 0; start < total; start += blockSize)
    {
        // The engine works in place: the sine in signal is overwritten block by block with the
        // output, which is then returned. At 44.1 kHz with 0.3 s and 1 s there are 57330 samples,
        // so 111 full blocks are followed by one of 498.
        float* channels[] { signal.data() + start };
        engine.process (channels, 1, std::min (blockSize, total - start), settings);
    }
    return { signal.begin() + skip, signal.end() };
}

double aliasDb (const EngineSettings& settings, double rate, double hz)
{
    // One second gives bins 1 Hz apart at either rate, so the test sines fall on whole bins.
    const auto out = render (settings, rate, hz, 0.3, 1.0);
    return zr::test::measureAlias (out.data(), (int) out.size(), rate, hz).aliasDb;
}

// Returns the root of the summed squares of the harmonics relative to the fundamental; -17 dB is
// about 14 %. Any common scale of the spectrum cancels in the ratio.
double thdDb (ShapeModel model, float driveDb)
{
    constexpr double rate = 48000.0, hz = 1000.0;
    const auto out = render (allBands (model, driveDb, Quality::standard), rate, hz, 0.3, 0.5);
    const auto spectrum = zr::test::windowedSpectrum (out.data(), (int) out.size());
    // Half a second at 48 kHz is 24000 samples, so a bin is 2 Hz wide and the 1 kHz line sits at
    // bin 500.
    const auto binHz = rate / (double) out.size();
    const auto peak = [&] (double f) {
        double m = 0.0;
        // The largest of nine bins, 8 Hz to either side, stands for the line at f.
        const auto c = (int) std::lround (f / binHz);
        for (int k = c - 4; k <= c + 4; ++k)
            m = std::max (m, spectrum[(size_t) k]);
        return m;
    };
    double harmonics = 0.0;
    // Stops below 20 kHz, so harmonics 2 to 19 count.
    for (int h = 2; h * hz < 20000.0; ++h)
        harmonics += peak (h * hz) * peak (h * hz);
    return zr::test::toDb (std::sqrt (harmonics) / peak (hz));
}

// The lowest drive (to 0.05 dB) at which THD at 1 kHz reaches -17 dB.
float driveForThd (ShapeModel model)
{
    // Climbs in 2 dB steps before bisecting, so the first crossing on that grid is the one
    // refined, even if THD falls again at higher drive. If -24 dB is already enough, low equals
    // high, the second loop is skipped and -24 is returned.
    float low = -24.0f, high = -24.0f;
    while (high < 24.0f && thdDb (model, high) < -17.0)
    {
        low = high;
        high += 2.0f;
    }
    // low is a drive measured below the target; high is one that reached it, or the 24 dB limit,
    // which the climb doesn't measure. Six halvings take the 2 dB gap to about 0.03 dB. A model
    // that never reaches -17 dB moves only low, so the result is 24.
    while (high - low > 0.05f)
    {
        const auto mid = 0.5f * (low + high);
        (thdDb (model, mid) < -17.0 ? low : high) = mid;
    }
    return high;
}

void printAliasTable (const char* title, const std::array<float, zr::numShapeModels>& drives)
{
    std::printf ("\n%s\n", title);
    std::printf ("| model | drive dB | rate | Standard 5k | 9k | 15k | High 5k | 9k | 15k |\n");
    std::printf ("|---|---|---|---|---|---|---|---|---|\n");
    for (int m = 0; m < zr::numShapeModels; ++m)
        for (double rate : { 44100.0, 48000.0 })
        {
            std::printf ("| %s | %+.2f | %.1f |", zr::shapeModels[m].name, drives[(size_t) m], rate / 1000.0);
            // Quality outside and frequency inside gives the column order of the header.
            for (auto quality : { Quality::standard, Quality::high })
                for (auto hz : testHz)
                    std::printf (" %.1f |",
                                 aliasDb (allBands (static_cast<ShapeModel> (m), drives[(size_t) m], quality), rate,
                                          hz));
            std::printf ("\n");
            // Each row takes six renders of 1.3 s of audio, so flushing shows progress while the
            // table runs.
            std::fflush (stdout);
        }
}

void printSweepTable()
{
    std::vector<ShapeModel> models;
    for (const auto& row : zr::shapeModels)
        models.push_back (row.model);
    const std::vector<double> rates (std::begin (zr::test::sweepRates), std::end (zr::test::sweepRates));
    const std::vector<double> sines (std::begin (zr::test::sweepHz), std::end (zr::test::sweepHz));
    // The whole sweep is computed before anything is printed; the loops below only pick from its
    // points.
    const auto points = zr::test::sweep (models, rates, sines);

    std::printf ("\nHigh's alias sweep: the strongest non-harmonic line, dB re the output's total power, at the "
                 "worst level from -24 to -1 dBFS (that level in brackets); all bands at +24 dB\n");
    std::printf ("| model | rate |");
    for (const auto hz : sines)
        std::printf (" %.0f kHz |", hz / 1000.0);
    // Five columns: model, rate and three sines. The count has to follow the length of sweepHz.
    std::printf ("\n|---|---|---|---|---|\n");
    for (const auto model : models)
        for (const auto rate : rates)
        {
            std::printf ("| %s | %.1f |", zr::infoOf (model).name, rate / 1000.0);
            for (const auto hz : sines)
            {
                // A point must be strictly louder to replace this one, so on a tie the earlier
                // point stays. The exact comparisons need sweep to return the rates and sines
                // unchanged from what it was given.
                zr::test::SweepPoint worst;
                for (const auto& p : points)
                    if (p.model == model && juce::exactlyEqual (p.rate, rate) && juce::exactlyEqual (p.hz, hz)
                        && p.lineDb > worst.lineDb)
                        worst = p;
                std::printf (" %.1f (%.1f) |", worst.lineDb, worst.levelDb);
            }
            std::printf ("\n");
        }
    std::fflush (stdout);
}

double threadCpuSeconds()
{
    // Time in which other threads hold the processor isn't counted. Only the difference of two
    // readings is meaningful.
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// CPU seconds for seconds of stereo noise in 512-sample blocks.
double cpuFor (EngineSettings settings, Quality quality, double seconds)
{
    constexpr double rate = 48000.0;
    settings.quality = quality;
    zr::Engine engine;
    engine.prepare (rate, blockSize, settings);
    // The fixed seed gives every run the same noise, so both qualities are timed on identical
    // input.
    juce::Random random (1);
    std::vector<float> left (48000), right (48000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
        right[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
    }
    std::array<float, blockSize> a {}, b {};
    // 4 s give exactly 375 blocks. Other lengths are cut to whole blocks, which is why the result
    // is divided by the audio really processed.
    const auto blocks = (int) (seconds * rate / blockSize);
    for (int i = 0; i < 20; ++i) // past the fade-ins that follow preparation
    {
        // The buffers start at zero and get no noise here; 20 blocks are 10240 samples, about 213
        // ms.
        float* channels[] { a.data(), b.data() };
        engine.process (channels, 2, blockSize, settings);
    }
    const auto start = threadCpuSeconds();
    for (int n = 0; n < blocks; ++n)
    {
        // The modulus of 47488 keeps offset + 512 within the 48000 samples. Block 93 would start
        // at 47616 and wraps to 128.
        const auto offset = (size_t) (n * blockSize) % (left.size() - blockSize);
        // process overwrites a and b, so without a fresh copy the engine would be fed its own
        // output. The copying is timed too, equally for both qualities.
        std::copy_n (left.begin() + (long) offset, blockSize, a.begin());
        std::copy_n (right.begin() + (long) offset, blockSize, b.begin());
        float* channels[] { a.data(), b.data() };
        engine.process (channels, 2, blockSize, settings);
    }
    return (threadCpuSeconds() - start) / ((double) blocks * blockSize / rate);
}

void printCpuTable()
{
    const auto init = zr::engineSettingsOf (zr::factoryPresets[0]);
    const auto heavy = zr::engineSettingsOf (zr::factoryPresets[13]);
    auto fuzz = init, transistor = init;
    for (size_t k = 0; k < 4; ++k)
    {
        // Only the model changes; drive and everything else stay as in the first preset.
        fuzz.bands[k].model = ShapeModel::fuzz;
        transistor.bands[k].model = ShapeModel::transistor;
    }
    const std::array<std::pair<const char*, EngineSettings>, 4> cases { { { "Init (Tube)", init },
                                                                          { zr::factoryPresets[13].name, heavy },
                                                                          { "all Fuzz", fuzz },
                                                                          { "all Transistor", transistor } } };

    std::printf ("\nCPU, ms per second of stereo audio at 48 kHz (fastest of 5 alternating runs of 4 s)\n");
    std::printf ("| program | Standard | High | High / Standard |\n|---|---|---|---|\n");
    for (const auto& [name, settings] : cases)
    {
        double standard = 1.0e9, high = 1.0e9;
        for (int round = 0; round < 5; ++round)
        {
            // The two qualities take turns so that a slow spell of the machine doesn't fall on one
            // alone. The minimum is kept because interference mostly adds time.
            standard = std::min (standard, cpuFor (settings, Quality::standard, 4.0));
            high = std::min (high, cpuFor (settings, Quality::high, 4.0));
        }
        std::printf ("| %s | %.2f | %.2f | %.2fx |\n", name, 1000.0 * standard, 1000.0 * high, high / standard);
        std::fflush (stdout);
    }
}
} // namespace

int main()
{
    double load[3] {};
    // getloadavg returns how many averages it filled in, or -1, so the line is left out unless all
    // three are there.
    if (getloadavg (load, 3) == 3)
        std::printf ("load average at start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    printCpuTable();
    printSweepTable();

    std::array<float, zr::numShapeModels> full {};
    full.fill (24.0f);
    printAliasTable ("Alias, dB re the sine, all bands at +24 dB drive", full);

    std::array<float, zr::numShapeModels> mild {};
    // The drive is found in Standard quality and then used for both, so the columns of a row
    // compare equal settings.
    for (int m = 0; m < zr::numShapeModels; ++m)
        mild[(size_t) m] = driveForThd (static_cast<ShapeModel> (m));
    printAliasTable ("Alias, dB re the sine, all bands at each model's lowest drive giving -17 dB THD at 1 kHz", mild);

    if (getloadavg (load, 3) == 3)
        std::printf ("\nload average at end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    return 0;
}
