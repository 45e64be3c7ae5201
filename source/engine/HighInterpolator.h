#pragma once

#include "engine/HighDecimator.h"
#include "engine/Vec4.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zr
{
// High quality's way up to four times the host rate: zero stuffing, a gain of 4 and a
// Kaiser lowpass flat over HighDecimator's passband that stops from where the
// passband's images start (the host rate less the passband edge), as deep as its delay
// allows up to 120 dB: a folding curve at full drive turns an image 90 dB down into a
// line 30 dB below the note. Its delay is that of the oversampler's own way up, so the
// band network sees the same signal in time whichever way it came up, and a switch of
// mode leaves it nothing to ring at. Computed per output phase from the host-rate
// history, four taps at a time.
class HighInterpolator
{
public:
    static constexpr int maxChannels = 2;
    static constexpr double deepestDb = 120.0;

    // The stopband's depth for a delay at four times the rate: the deepest, in steps of
    // 0.5 dB, whose Kaiser length keeps the filter's own delay within it.
    static double depthFor (double hostRate, int delay) noexcept
    {
        auto db = deepestDb;
        const auto pass = HighDecimator::passbandEdgeHz (hostRate);
        while (db > 20.0 && HighDecimator::kaiserLength (4.0 * hostRate, pass, hostRate - pass, db) > 2 * delay + 1)
            db -= 0.5;
        return db;
    }

    // Allocates for blocks of up to maxHostBlock host samples, for a delay of `delay`
    // samples at four times the rate.
    void prepare (double hostRate, int maxHostBlock, int delay)
    {
        const auto pass = HighDecimator::passbandEdgeHz (hostRate);
        const auto h = HighDecimator::kaiserLowpass (4.0 * hostRate, pass, hostRate - pass, depthFor (hostRate, delay));
        const auto length = (int) h.size();
        const auto pad = std::max (0, delay - (length - 1) / 2);
        // Output 4n + j sums 4 h[k] x[q] over 4q = 4n + j - pad - k: host offsets
        // d = q - n from (j - pad - (length - 1)) / 4 down to (j - pad) / 4, rounded down.
        const auto floorDiv = [] (int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        int lowest = 0, highest = -1000000;
        for (int j = 0; j < 4; ++j)
        {
            lowest = std::min (lowest, floorDiv (j - pad - (length - 1), 4));
            highest = std::max (highest, floorDiv (j - pad, 4));
        }
        first = lowest;
        span = (highest - lowest + 1 + 3) / 4 * 4;
        for (int j = 0; j < 4; ++j)
        {
            auto& c = phases[(size_t) j];
            c.assign ((size_t) span, 0.0f);
            for (int k = 0; k < length; ++k)
            {
                const auto offset = j - pad - k;
                if (offset % 4 == 0)
                    c[(size_t) (offset / 4 - first)] = (float) (4.0 * h[(size_t) k]);
            }
        }
        held = -first + span; // room for the window's reach past the newest input too
        for (auto& line : history)
            line.assign ((size_t) (held + maxHostBlock + 8), 0.0f);
    }

    void reset() noexcept
    {
        for (auto& line : history)
            std::fill (line.begin(), line.end(), 0.0f);
    }

    // numSamples host samples of one channel in, 4 * numSamples out.
    void process (int channel, const float* in, float* out, int numSamples) noexcept
    {
        using namespace simd;
        float* x = take (channel, in, numSamples);
        for (int n = 0; n < numSamples; ++n)
        {
            const float* window = x + held + n + first;
            for (int j = 0; j < 4; ++j)
            {
                const float* c = phases[(size_t) j].data();
                F4 sum = splat (0.0f);
                for (int t = 0; t < span; t += 4)
                    sum += load (window + t) * load (c + t);
                out[4 * n + j] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
            }
        }
        keep (channel, numSamples);
    }

    // Only follows the input, for the mode that comes up the other way.
    void follow (int channel, const float* in, int numSamples) noexcept
    {
        take (channel, in, numSamples);
        keep (channel, numSamples);
    }

private:
    float* take (int channel, const float* in, int numSamples) noexcept
    {
        float* x = history[(size_t) channel].data();
        std::copy (in, in + numSamples, x + held);
        return x;
    }

    void keep (int channel, int numSamples) noexcept
    {
        float* x = history[(size_t) channel].data();
        std::copy (x + numSamples, x + numSamples + held, x);
    }

    std::array<std::vector<float>, 4> phases; // per output phase, oldest host sample first
    std::array<std::vector<float>, maxChannels> history;
    int first = 0, span = 0, held = 0;
};
} // namespace zr
