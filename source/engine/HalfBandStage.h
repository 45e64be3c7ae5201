#pragma once

#include "engine/Vec4.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zr
{
// One 2x stage around a band's curve: a maximally flat (Lagrange) half-band FIR, up
// and down, on interleaved frames of one or two channels. The band holds nothing
// above the host's Nyquist frequency, a sixteenth of this stage's upper rate or less,
// so a short filter flat there and deep near the upper rate's Nyquist frequency (where
// images sit and from where the curve's harmonics would fold into the audible band)
// does: 2, 3 or 5 coefficient pairs (7, 11 or 19 taps).
class HalfBandStage
{
public:
    static constexpr int maxPairs = 5;
    static constexpr int maxChannels = 2;

    // Allocates for up to maxFramesIn lower-rate frames per call. Not for the audio thread.
    void prepare (int numPairs, int maxFramesIn)
    {
        pairs = numPairs <= 2 ? 2 : numPairs == 3 ? 3 : maxPairs;
        const auto span = 2 * pairs - 1;
        upHistory.assign ((size_t) ((span + maxFramesIn) * maxChannels + 8), 0.0f);
        evenHistory.assign ((size_t) ((span + maxFramesIn) * maxChannels + 8), 0.0f);
        oddHistory.assign ((size_t) ((pairs + maxFramesIn) * maxChannels + 8), 0.0f);
    }

    void reset() noexcept
    {
        std::fill (upHistory.begin(), upHistory.end(), 0.0f);
        std::fill (evenHistory.begin(), evenHistory.end(), 0.0f);
        std::fill (oddHistory.begin(), oddHistory.end(), 0.0f);
    }

    // frames lower-rate frames (frames * Channels a multiple of 4) to twice as many:
    // the even outputs are pair sums over the input, the odd ones the input itself
    // (the centre tap, 1/2, times the gain of 2 zero-stuffing needs).
    template <int Channels>
    void up (const float* in, int frames, float* out) noexcept
    {
        switch (pairs)
        {
            case 2: upWith<2, Channels> (in, frames, out); break;
            case 3: upWith<3, Channels> (in, frames, out); break;
            default: upWith<maxPairs, Channels> (in, frames, out); break;
        }
    }

    // 2 * frames upper-rate frames to frames: pair sums over the even inputs plus the
    // centre tap on the odd input pairs samples back.
    template <int Channels>
    void down (const float* in, int frames, float* out) noexcept
    {
        switch (pairs)
        {
            case 2: downWith<2, Channels> (in, frames, out); break;
            case 3: downWith<3, Channels> (in, frames, out); break;
            default: downWith<maxPairs, Channels> (in, frames, out); break;
        }
    }

private:
    // The symmetric half's non-zero coefficients besides the centre, outermost first:
    // the weights of 2n-point Lagrange interpolation half way between the middle points.
    template <int Pairs>
    static constexpr std::array<float, (size_t) Pairs> taps() noexcept
    {
        if constexpr (Pairs == 2)
            return { -1.0f / 32.0f, 9.0f / 32.0f };
        else if constexpr (Pairs == 3)
            return { 3.0f / 512.0f, -25.0f / 512.0f, 150.0f / 512.0f };
        else
            return { 35.0f / 131072.0f, -405.0f / 131072.0f, 2268.0f / 131072.0f, -8820.0f / 131072.0f,
                     39690.0f / 131072.0f };
    }

    // The tap count fixed at compile time, so the pair sums unroll into straight code.
    template <int Pairs, int Channels>
    void upWith (const float* in, int frames, float* out) noexcept
    {
        using namespace simd;
        constexpr int C = Channels;
        constexpr int span = 2 * Pairs - 1; // the oldest lower-rate sample the filter reaches back to
        constexpr auto h = taps<Pairs>();
        float* x = upHistory.data();
        const auto count = frames * C;
        std::copy (in, in + count, x + span * C);

        for (int q = 0; q < count; q += 4)
        {
            F4 even = splat (0.0f);
            for (int j = 0; j < Pairs; ++j)
                even += (load (x + q + j * C) + load (x + q + (span - j) * C)) * h[(size_t) j];
            even = even + even;
            const F4 odd = load (x + q + Pairs * C);
            if constexpr (C == 1)
            {
                store (out + 2 * q, pick<0, 4, 1, 5> (even, odd));
                store (out + 2 * q + 4, pick<2, 6, 3, 7> (even, odd));
            }
            else
            {
                store (out + 2 * q, lowHalves (even, odd));
                store (out + 2 * q + 4, highHalves (even, odd));
            }
        }
        std::copy (x + count, x + count + span * C, x);
    }

    template <int Pairs, int Channels>
    void downWith (const float* in, int frames, float* out) noexcept
    {
        using namespace simd;
        constexpr int C = Channels;
        constexpr int span = 2 * Pairs - 1;
        constexpr auto h = taps<Pairs>();
        float* even = evenHistory.data() + span * C;
        float* odd = oddHistory.data() + Pairs * C;
        const auto count = frames * C;
        for (int q = 0; q < count; q += 4)
        {
            const F4 a = load (in + 2 * q), b = load (in + 2 * q + 4);
            if constexpr (C == 1)
            {
                store (even + q, pick<0, 2, 4, 6> (a, b));
                store (odd + q, pick<1, 3, 5, 7> (a, b));
            }
            else
            {
                store (even + q, lowHalves (a, b));
                store (odd + q, highHalves (a, b));
            }
        }

        const float* e = evenHistory.data();
        const float* o = oddHistory.data();
        for (int q = 0; q < count; q += 4)
        {
            F4 sum = splat (0.0f);
            for (int j = 0; j < Pairs; ++j)
                sum += (load (e + q + j * C) + load (e + q + (span - j) * C)) * h[(size_t) j];
            store (out + q, sum + load (o + q) * 0.5f);
        }
        std::copy (evenHistory.begin() + count, evenHistory.begin() + count + span * C, evenHistory.begin());
        std::copy (oddHistory.begin() + count, oddHistory.begin() + count + Pairs * C, oddHistory.begin());
    }

    int pairs = 2;
    std::vector<float> upHistory, evenHistory, oddHistory;
};
} // namespace zr
