#pragma once

// The alias figure of a sine through the engine, computed from scratch (a double
// precision DFT of any length, by Bluestein's chirp over a radix-2 FFT): the strongest
// bin of the Blackman-Harris windowed segment within 20 Hz - 20 kHz that lies more than
// 60 Hz from every harmonic of the sine, relative to the sine's own bin.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zr::test
{
using Complex = std::complex<double>;

inline void fftInPlace (std::vector<Complex>& a, bool inverse)
{
    const auto n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = 2.0 * std::numbers::pi / (double) len * (inverse ? 1.0 : -1.0);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto w = std::polar (1.0, angle * (double) k);
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
    if (inverse)
        for (auto& v : a)
            v /= (double) n;
}

// |X_k| for k = 0 .. N/2 of the N values given.
inline std::vector<double> dftMagnitudes (const std::vector<double>& x)
{
    const auto n = x.size();
    size_t m = 1;
    while (m < 2 * n - 1)
        m <<= 1;
    std::vector<Complex> chirp (n), a (m), b (m);
    for (size_t i = 0; i < n; ++i)
    {
        const auto phase = std::numbers::pi * (double) ((unsigned long long) i * i % (2 * n)) / (double) n;
        chirp[i] = std::polar (1.0, -phase);
        a[i] = x[i] * chirp[i];
        b[i] = std::conj (chirp[i]);
        if (i > 0)
            b[m - i] = b[i];
    }
    fftInPlace (a, false);
    fftInPlace (b, false);
    for (size_t i = 0; i < m; ++i)
        a[i] *= b[i];
    fftInPlace (a, true);
    std::vector<double> out (n / 2 + 1);
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = std::abs (a[k] * chirp[k]);
    return out;
}

// The magnitudes of the Blackman-Harris windowed segment, scaled so a sine of
// amplitude A on a bin reads A.
inline std::vector<double> windowedSpectrum (const float* samples, int count)
{
    std::vector<double> x ((size_t) count);
    double windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto t = 2.0 * std::numbers::pi * i / (count - 1);
        const auto w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        windowSum += w;
        x[(size_t) i] = w * samples[i];
    }
    auto magnitudes = dftMagnitudes (x);
    for (auto& m : magnitudes)
        m *= 2.0 / windowSum;
    return magnitudes;
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-30)); }

struct AliasReading
{
    double fundamentalDb = -600.0; // the sine's bin, dB re full scale
    double aliasDb = -600.0;       // the strongest other line, dB re the sine's bin
    double aliasHz = 0.0;
};

inline bool nearHarmonic (double hz, double fundamentalHz, double withinHz)
{
    const auto h = std::max (1.0, std::round (hz / fundamentalHz));
    return std::abs (hz - h * fundamentalHz) <= withinHz;
}

inline AliasReading measureAlias (const float* samples, int count, double rate, double fundamentalHz)
{
    const auto spectrum = windowedSpectrum (samples, count);
    const auto binHz = rate / count;
    AliasReading reading;
    const auto centre = (int) std::lround (fundamentalHz / binHz);
    double fundamental = 0.0;
    for (int k = std::max (0, centre - 3); k <= centre + 3 && k < (int) spectrum.size(); ++k)
        fundamental = std::max (fundamental, spectrum[(size_t) k]);
    reading.fundamentalDb = toDb (fundamental);

    double worst = 0.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const auto hz = (double) k * binHz;
        if (hz < 20.0 || hz > 20000.0 || nearHarmonic (hz, fundamentalHz, 60.0))
            continue;
        if (spectrum[k] > worst)
        {
            worst = spectrum[k];
            reading.aliasHz = hz;
        }
    }
    reading.aliasDb = toDb (worst) - reading.fundamentalDb;
    return reading;
}
} // namespace zr::test
