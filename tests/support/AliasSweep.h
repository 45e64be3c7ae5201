#pragma once

// High quality's aliasing over the levels a mix sends it: every band on one model at
// +24 dB drive, a sine at 5, 9 or 15 kHz from -24 to -1 dBFS in 0.5 dB steps, at the
// rates hosts use. Each level is read as the strongest line that is no harmonic of
// the sine (nor DC) against the output's total power, within the band a listener hears
// at that rate: to 20 kHz at 44.1 kHz, to 22 kHz at 48 kHz, to Nyquist above.
//
// The sine sits on a bin of a 0.1 s segment (10 Hz bins at every rate), so its
// harmonics and every fold of them land on bins; a Blackman-Harris window (sidelobes
// below -92 dB) keeps each line to its own few bins. Stereo: the two channels carry
// neighbouring levels, each measured on its own. The grid runs on every core.
#include "engine/Engine.h"
#include "support/AliasMeter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace zr::test
{
struct SweepPoint
{
    ShapeModel model = ShapeModel::tube;
    double rate = 48000.0;
    double hz = 5000.0;
    double levelDb = -1.0;
    double lineDb = -600.0; // the strongest non-harmonic line, dB re the output's total power
    double lineHz = 0.0;
    std::array<float, 5> edgesHz = defaultEdgesHz; // low cut, crossovers, high cut
};

inline constexpr double sweepDriveDb = 24.0;
inline constexpr double sweepRates[] { 44100.0, 48000.0, 88200.0, 96000.0 };
inline constexpr double sweepHz[] { 5000.0, 9000.0, 15000.0 };

// The highest frequency a line is looked for at a host rate.
inline double audibleLimitHz (double rate) { return rate < 46000.0 ? 20000.0 : rate < 80000.0 ? 22000.0 : rate / 2.0; }

// The strongest non-harmonic line of one channel's segment against its total power.
inline void readLine (const std::vector<float>& x, SweepPoint& point)
{
    const auto spectrum = windowedSpectrum (x.data(), (int) x.size());
    const auto binHz = point.rate / (double) x.size();
    double power = 0.0;
    for (const auto v : x)
        power += (double) v * (double) v;
    power /= (double) x.size();

    double worst = 0.0;
    const auto limit = audibleLimitHz (point.rate);
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const auto hz = (double) k * binHz;
        const auto harmonic = std::round (hz / point.hz);
        if (hz > limit || std::abs (hz - harmonic * point.hz) <= 50.0)
            continue;
        if (spectrum[k] > worst)
        {
            worst = spectrum[k];
            point.lineHz = hz;
        }
    }
    // A line of amplitude A carries A^2 / 2.
    point.lineDb = 10.0 * std::log10 (std::max (worst * worst / 2.0, 1.0e-60) / std::max (power, 1.0e-60));
}

// Two levels at once, one per channel.
inline void measurePair (SweepPoint& left, SweepPoint& right)
{
    EngineSettings settings;
    settings.edgesHz = left.edgesHz;
    for (auto& band : settings.bands)
    {
        band.model = left.model;
        band.driveDb = (float) sweepDriveDb;
    }
    settings.quality = Quality::high;
    constexpr int blockSize = 512;
    const auto rate = left.rate;
    const auto settle = (int) std::lround (0.15 * rate);
    const auto segment = (int) std::lround (0.1 * rate);
    const auto total = settle + segment;
    Engine engine;
    engine.prepare (rate, blockSize, settings);

    std::vector<float> a ((size_t) total), b ((size_t) total);
    const auto gainA = std::pow (10.0, left.levelDb / 20.0), gainB = std::pow (10.0, right.levelDb / 20.0);
    for (int i = 0; i < total; ++i)
    {
        // The phase reduced to one cycle first, so float rounding adds no lines.
        const auto cycles = std::fmod (left.hz * i, rate) / rate;
        const auto s = std::sin (2.0 * std::numbers::pi * cycles);
        a[(size_t) i] = (float) (gainA * s);
        b[(size_t) i] = (float) (gainB * s);
    }
    for (int start = 0; start < total; start += blockSize)
    {
        float* channels[] { a.data() + start, b.data() + start };
        engine.process (channels, 2, std::min (blockSize, total - start), settings);
    }
    a.erase (a.begin(), a.begin() + settle);
    b.erase (b.begin(), b.begin() + settle);
    readLine (a, left);
    readLine (b, right);
}

inline void measurePairs (std::vector<SweepPoint>& points);

// The whole grid for the given models, rates and sines, on every core.
inline std::vector<SweepPoint> sweep (const std::vector<ShapeModel>& models, const std::vector<double>& rates,
                                      const std::vector<double>& sines)
{
    // 47 levels and the last once more, so each channel pair stays within one sine.
    std::vector<SweepPoint> points;
    for (const auto model : models)
        for (const auto rate : rates)
            for (const auto hz : sines)
                for (int step = 0; step < 48; ++step)
                    points.push_back ({ model, rate, hz, -1.0 - 0.5 * std::min (step, 46) });

    measurePairs (points);

    std::vector<SweepPoint> results;
    for (size_t i = 0; i < points.size(); i += 48)
        results.insert (results.end(), points.begin() + (long) i, points.begin() + (long) i + 47);
    return results;
}

// Points taken two at a time (each pair sharing model, rate, sine and edges), on every core.
inline void measurePairs (std::vector<SweepPoint>& points)
{
    std::atomic<size_t> next { 0 };
    const auto worker = [&] {
        for (auto pair = next.fetch_add (2); pair < points.size(); pair = next.fetch_add (2))
            measurePair (points[pair], points[pair + 1]);
    };
    const auto cores = std::clamp ((int) std::thread::hardware_concurrency(), 1, 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < cores; ++t)
        threads.emplace_back (worker);
    for (auto& t : threads)
        t.join();
}
} // namespace zr::test
