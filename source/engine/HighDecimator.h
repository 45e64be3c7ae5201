#pragma once

#include "engine/Vec4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace zr
{
// High quality's way down from four times the host rate: one steep linear-phase
// lowpass, every fourth output taken. Standard's half-band stages let what lies just
// above the host's Nyquist frequency fold back through their transition band; this
// one passes the audible band flat and stops everything that would fold into the
// band a listener hears: from 0.54 of the host rate below 80 kHz (folds land above
// 20 kHz at 44.1 kHz, above 22 kHz at 48 kHz), from Nyquist itself at higher rates.
// A Kaiser-windowed sinc 100 dB down (a folding curve at full drive can leave the
// audible band nearly empty while its harmonics above it stay loud); its delay is
// paid for in latency.
class HighDecimator
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double stopbandDb = 100.0;

    // The audible band's edge and where the stopband starts, in Hz at a host rate.
    static double passbandEdgeHz (double hostRate) noexcept
    {
        return hostRate < 80000.0 ? std::min (20000.0, 0.46 * hostRate) : 0.4 * hostRate;
    }
    static double stopbandEdgeHz (double hostRate) noexcept { return (hostRate < 80000.0 ? 0.54 : 0.5) * hostRate; }

    // The lowpass at four times the host rate, odd-length and symmetric, unit gain at DC.
    static std::vector<double> design (double hostRate)
    {
        return kaiserLowpass (4.0 * hostRate, passbandEdgeHz (hostRate), stopbandEdgeHz (hostRate), stopbandDb);
    }

    // Kaiser's length for a transition from passHz to stopHz at `rate`, attenuationDb down.
    static int kaiserLength (double rate, double passHz, double stopHz, double attenuationDb) noexcept
    {
        const auto width = 2.0 * std::numbers::pi * (stopHz - passHz) / rate;
        const auto length = (int) std::ceil ((attenuationDb - 7.95) / (2.285 * width)) + 1;
        return length + 1 - length % 2;
    }

    // A Kaiser-windowed sinc cut midway between the edges, odd-length, unit gain at DC.
    static std::vector<double> kaiserLowpass (double rate, double passHz, double stopHz, double attenuationDb)
    {
        const auto length = kaiserLength (rate, passHz, stopHz, attenuationDb);
        const auto beta = 0.1102 * (attenuationDb - 8.7);
        const auto cutoff = 0.5 * (passHz + stopHz) / rate; // cycles per sample
        const auto middle = (length - 1) / 2;

        std::vector<double> h ((size_t) length);
        double sum = 0.0;
        for (int k = 0; k < length; ++k)
        {
            const auto t = (double) (k - middle);
            const auto sinc = k == middle ? 2.0 * cutoff
                                          : std::sin (2.0 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
            const auto r = t / (double) middle;
            h[(size_t) k] = sinc * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
            sum += h[(size_t) k];
        }
        for (auto& v : h)
            v /= sum;
        return h;
    }

    // The filter's own delay in samples at four times the host rate.
    static int delayAtFourTimes (double hostRate) { return ((int) design (hostRate).size() - 1) / 2; }

    // Allocates for blocks of up to maxHostBlock host samples. Output n is centred on
    // input 4n + 3 - extraDelay - delayAtFourTimes() of its block: extraDelay (0 to 3
    // samples at four times the rate) brings the whole path's delay to whole host samples.
    void prepare (double hostRate, int maxHostBlock, int extraDelay)
    {
        const auto h = design (hostRate);
        const auto taps = (int) h.size();
        paddedTaps = (taps + 3) / 4 * 4;
        // The padding goes before the oldest tap, so the newest input meets a real one.
        coefficients.assign ((size_t) paddedTaps, 0.0f);
        for (int k = 0; k < taps; ++k)
            coefficients[(size_t) (paddedTaps - taps + k)] = (float) h[(size_t) k];
        held = paddedTaps - 4 + std::clamp (extraDelay, 0, 3);
        for (auto& line : history)
            line.assign ((size_t) (held + 4 * maxHostBlock + 8), 0.0f);
    }

    void reset() noexcept
    {
        for (auto& line : history)
            std::fill (line.begin(), line.end(), 0.0f);
    }

    // numSamples host samples of one channel from 4 * numSamples at four times the rate.
    void process (int channel, const float* in, float* out, int numSamples) noexcept
    {
        using namespace simd;
        auto& line = history[(size_t) channel];
        float* x = line.data();
        const auto count = 4 * numSamples;
        std::copy (in, in + count, x + held);
        const float* h = coefficients.data();
        // The window of output n starts 4n into the held history and ends at its newest input.
        for (int n = 0; n < numSamples; ++n)
        {
            const float* window = x + 4 * n;
            F4 sum = splat (0.0f);
            for (int k = 0; k < paddedTaps; k += 4)
                sum += load (window + k) * load (h + k);
            out[n] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
        }
        std::copy (x + count, x + count + held, x);
    }

private:
    static double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60 && term > 1.0e-17 * sum; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    std::vector<float> coefficients;                     // symmetric, so the window need not be reversed
    std::array<std::vector<float>, maxChannels> history; // held inputs, then the block
    int paddedTaps = 0, held = 0;
};
} // namespace zr
