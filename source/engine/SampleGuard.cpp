/*
 * Measures a block's energy, smooths it into a level and zeroes unusable samples in place, keeping
 * no state between calls.
 */
#include "engine/SampleGuard.h"

#include <cmath>

namespace zr::SampleGuard
{
double sumOfSquares (const juce::AudioBuffer<float>& buffer, int nch, int numSamples) noexcept
{
    double sum = 0.0;
    for (int ch = 0; ch < nch; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
            sum += (double) data[i] * (double) data[i];
    }
    return sum;
}

float smoothedLevel (double sumSquares, int count, float previous) noexcept
{
    // The cap keeps the root within 1e15, which a float holds; an empty block divides by 1.
    const auto rms = (float) std::sqrt (juce::jmin (sumSquares / (double) juce::jmax (1, count), 1.0e30));
    return 0.4f * rms + 0.6f * previous;
}

void silenceBrokenSamples (juce::AudioBuffer<float>& buffer, int nch, int numSamples) noexcept
{
    for (int ch = 0; ch < nch; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        // Negated so that NaN, which fails every comparison, is zeroed too.
        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (data[i]) <= inputCeiling))
                data[i] = 0.0f;
    }
}
} // namespace zr::SampleGuard
