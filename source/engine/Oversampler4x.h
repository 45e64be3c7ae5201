#pragma once

#include "engine/Vec4.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zr
{
// 4x up- and down-sampling in two half-band stages: the framework's equiripple FIR
// oversampler at maximum quality with integer latency (same filter designs, same
// per-output arithmetic in the same order, same first-order all-pass that rounds the
// latency up to whole samples), computed four outputs at a time from a linear history
// instead of shifting a delay line every sample.
class Oversampler4x
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int factor = 4;

    // Allocates for blocks of up to maxHostBlock samples. Not for the audio thread.
    void prepare (int maxHostBlock)
    {
        capacity = std::max (1, maxHostBlock);
        // The framework's choice for maximum quality: the first stage narrower and deeper.
        stages[0].design (0.10f * 0.5f, -90.0f, 0.12f * 0.5f, -75.0f, capacity);
        stages[1].design (0.10f, -80.0f, 0.12f, -65.0f, capacity * 2);

        for (auto& channel : output)
            channel.assign ((size_t) (capacity * factor + 8), 0.0f);

        // Stage latencies are (up order + down order) / 2 at each stage's rate; the
        // all-pass adds what brings the sum up to whole host samples.
        const auto latency = (float) (stages[0].orderSum()) * 0.5f / 2.0f
                             + (float) (stages[1].orderSum()) * 0.5f / 4.0f;
        fractionalDelay = 1.0f - (latency - std::floor (latency));
        if (juce::approximatelyEqual (fractionalDelay, 1.0f))
            fractionalDelay = 0.0f;
        else if (fractionalDelay < 0.618f)
            fractionalDelay += 1.0f;
        // Thiran's first-order coefficient; a delay below 0.618 is taken as one more
        // fractional sample, so the whole part read is always the newest sample.
        allpassCoefficient = (1.0f - fractionalDelay) / (1.0f + fractionalDelay);
        latencySamples = juce::roundToInt (latency + fractionalDelay);
        reset();
    }

    int getLatencyInSamples() const noexcept { return latencySamples; }

    // The up-sampling's share of it, in samples at four times the host rate: each
    // stage's up filter delays by half its order at its own rate.
    int upLatencyAtFourTimes() const noexcept { return stages[0].upFilter.order + stages[1].upFilter.order / 2; }

    void reset() noexcept
    {
        for (auto& stage : stages)
            stage.reset();
        allpassIn = {};
        allpassOut = {};
    }

    // Clears only the way down, for a path that took another way down meanwhile.
    void resetDown() noexcept
    {
        for (auto& stage : stages)
            stage.resetDown();
        allpassIn = {};
        allpassOut = {};
    }

    // Up-samples numSamples (<= the prepared block) of each channel; the result,
    // numSamples * 4 per channel, is in upsampled (channel) until the next call.
    void processUp (const float* const* input, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& first = stages[0].channels[(size_t) ch];
            auto& second = stages[1].channels[(size_t) ch];
            stages[0].up (first, input[ch], numSamples, first.rate2.data());
            stages[1].up (second, first.rate2.data(), numSamples * 2, output[(size_t) ch].data());
        }
    }

    float* upsampled (int channel) noexcept { return output[(size_t) channel].data(); }

    // Down-samples what upsampled() holds (numSamples * 4 per channel, processed in
    // place) into numSamples of each channel.
    void processDown (float* const* out, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& first = stages[0].channels[(size_t) ch];
            auto& second = stages[1].channels[(size_t) ch];
            stages[1].down (second, output[(size_t) ch].data(), numSamples * 2, first.rate2.data());
            stages[0].down (first, first.rate2.data(), numSamples, out[ch]);
        }

        if (fractionalDelay > 0.0f)
        {
            if (numChannels > 1)
                delayFraction<2> (out, numSamples);
            else
                delayFraction<1> (out, numSamples);
        }
    }

private:
    // y[n] = x[n-1] + a (x[n] - y[n-1]), as the framework's delay line forms it; the
    // channels' recursions side by side, so neither waits on the other's.
    template <int Channels>
    void delayFraction (float* const* out, int numSamples) noexcept
    {
        const auto a = allpassCoefficient;
        std::array<float, (size_t) Channels> previousIn, previousOut;
        for (size_t ch = 0; ch < (size_t) Channels; ++ch)
        {
            previousIn[ch] = allpassIn[ch];
            previousOut[ch] = allpassOut[ch];
        }
        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t ch = 0; ch < (size_t) Channels; ++ch)
            {
                const auto x = out[ch][i];
                previousOut[ch] = previousIn[ch] + a * (x - previousOut[ch]);
                previousIn[ch] = x;
                out[ch][i] = previousOut[ch];
            }
        }
        for (size_t ch = 0; ch < (size_t) Channels; ++ch)
        {
            allpassIn[ch] = previousIn[ch];
            allpassOut[ch] = previousOut[ch];
        }
    }

    // One 2x stage. A half-band filter of order 4m + 2 has m + 1 distinct non-zero
    // coefficients besides the centre one (0.5): each output is a symmetric sum of
    // pairs of input samples plus the centre tap on one delayed sample.
    struct Stage
    {
        // Sets of four outputs computed side by side.
        static constexpr int sideBySide = 4;

        struct Filter
        {
            std::vector<float> pairTaps; // coefficients 0, 2, 4, ... of the symmetric half
            float centre = 0.5f;
            int span = 0; // 2m + 1: the oldest sample a pair reaches back to
            int order = 0;

            void design (float transitionWidth, float stopbandDb)
            {
                auto fir = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                                     stopbandDb);
                order = (int) fir->getFilterOrder();
                const auto* c = fir->getRawCoefficients();
                span = (order + 1) / 2;
                centre = c[span];
                pairTaps.clear();
                for (int k = 0; k < span; k += 2)
                    pairTaps.push_back (c[k]);
            }

            // Four consecutive outputs: sum over j of tap j times (x[i + j] + x[i + span - j]),
            // taken in the order of j from the outermost pair, older sample first.
            simd::F4 pairSum (const float* x) const noexcept
            {
                std::array<simd::F4, 1> sum;
                pairSums (x, sum);
                return sum[0];
            }

            // N such sets of four, from x, x + 4, ...: each sum takes the same steps as
            // pairSum, with the sets side by side so the additions need not wait in turn.
            template <size_t N>
            void pairSums (const float* x, std::array<simd::F4, N>& sum) const noexcept
            {
                using namespace simd;
                sum.fill (splat (0.0f));
                const auto taps = (int) pairTaps.size();
                for (int j = 0; j < taps; ++j)
                {
                    const F4 tap = splat (pairTaps[(size_t) j]);
                    for (size_t v = 0; v < N; ++v)
                        sum[v] += (load (x + 4 * v + j) + load (x + 4 * v + span - j)) * tap;
                }
            }
        };

        struct Channel
        {
            std::vector<float> upHistory;   // 2 x: span older inputs, then the block
            std::vector<float> evenHistory; // even input samples of the down filter
            std::vector<float> oddHistory;  // odd ones, for the centre tap
            std::vector<float> rate2;       // the first stage's output (the second's input)
        };

        Filter upFilter, downFilter;
        std::array<Channel, maxChannels> channels;

        int orderSum() const noexcept { return upFilter.order + downFilter.order; }

        void design (float twUp, float dbUp, float twDown, float dbDown, int maxIn)
        {
            upFilter.design (twUp, dbUp);
            downFilter.design (twDown, dbDown);
            for (auto& c : channels)
            {
                // Rounding up to whole registers reads and writes up to 3 values past a block.
                c.upHistory.assign ((size_t) (upFilter.span + maxIn + 8), 0.0f);
                c.evenHistory.assign ((size_t) (downFilter.span + maxIn + 8), 0.0f);
                c.oddHistory.assign ((size_t) ((downFilter.span + 1) / 2 + maxIn + 8), 0.0f);
                c.rate2.assign ((size_t) (maxIn * 2 + 8), 0.0f);
            }
        }

        void reset() noexcept
        {
            for (auto& c : channels)
                std::fill (c.upHistory.begin(), c.upHistory.end(), 0.0f);
            resetDown();
        }

        void resetDown() noexcept
        {
            for (auto& c : channels)
            {
                std::fill (c.evenHistory.begin(), c.evenHistory.end(), 0.0f);
                std::fill (c.oddHistory.begin(), c.oddHistory.end(), 0.0f);
            }
        }

        // n inputs to 2n outputs. The even outputs are the filter's pair sums over the
        // doubled input; the odd ones its centre tap on the input span / 2 samples back.
        void up (Channel& c, const float* in, int n, float* out) const noexcept
        {
            using namespace simd;
            const auto span = upFilter.span;
            float* x = c.upHistory.data();
            for (int i = 0; i < n; ++i)
                x[span + i] = 2.0f * in[i];

            const auto middle = (span + 1) / 2;
            int i = 0;
            for (; i + 4 * sideBySide <= n; i += 4 * sideBySide)
            {
                std::array<F4, (size_t) sideBySide> even;
                upFilter.pairSums (x + i, even);
                for (int v = 0; v < sideBySide; ++v)
                {
                    const auto at = i + 4 * v;
                    storeInterleaved (out + 2 * at, even[(size_t) v], load (x + middle + at) * upFilter.centre);
                }
            }
            for (; i < n; i += 4)
            {
                const F4 even = upFilter.pairSum (x + i);
                const F4 odd = load (x + middle + i) * upFilter.centre;
                storeInterleaved (out + 2 * i, even, odd);
            }
            std::copy (x + n, x + n + span, x);
        }

        // 2n inputs to n outputs: the pair sums over the even inputs plus the centre tap
        // on the odd input (span + 1) / 2 samples back.
        void down (Channel& c, const float* in, int n, float* out) const noexcept
        {
            using namespace simd;
            const auto span = downFilter.span;
            const auto oddDelay = (span + 1) / 2;
            float* even = c.evenHistory.data();
            float* odd = c.oddHistory.data();
            deinterleave (in, n, even + span, odd + oddDelay);

            int i = 0;
            for (; i + 4 * sideBySide <= n; i += 4 * sideBySide)
            {
                std::array<F4, (size_t) sideBySide> sum;
                downFilter.pairSums (even + i, sum);
                for (int v = 0; v < sideBySide; ++v)
                {
                    const auto at = i + 4 * v;
                    store (out + at, sum[(size_t) v] + load (odd + at) * downFilter.centre);
                }
            }
            for (; i < n; i += 4)
            {
                const F4 y = downFilter.pairSum (even + i) + load (odd + i) * downFilter.centre;
                if (i + 4 <= n)
                    store (out + i, y);
                else
                    for (int lane = 0; lane < n - i; ++lane)
                        out[i + lane] = y[lane];
            }
            std::copy (even + n, even + n + span, even);
            std::copy (odd + n, odd + n + oddDelay, odd);
        }

        static void storeInterleaved (float* out, simd::F4 even, simd::F4 odd) noexcept
        {
            simd::store (out, simd::pick<0, 4, 1, 5> (even, odd));
            simd::store (out + 4, simd::pick<2, 6, 3, 7> (even, odd));
        }

        static void deinterleave (const float* in, int n, float* even, float* odd) noexcept
        {
            for (int i = 0; i < n; ++i)
            {
                even[i] = in[2 * i];
                odd[i] = in[2 * i + 1];
            }
        }
    };

    std::array<Stage, 2> stages;
    std::array<std::vector<float>, maxChannels> output;
    int capacity = 0;
    int latencySamples = 0;
    float fractionalDelay = 0.0f;
    float allpassCoefficient = 0.0f;
    std::array<float, maxChannels> allpassIn {}, allpassOut {};
};
} // namespace zr
