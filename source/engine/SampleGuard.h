#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The checks around a block the host hands over: its levels, and no sample that is not
// a sensible finite number reaching the filters. Audio thread: no allocation, no lock.
namespace zr::SampleGuard
{
// Far louder than any real signal (+120 dBFS). Input samples beyond it, or not
// numbers at all, come from a broken source: they are silenced before the filters,
// whose memory would otherwise carry them on for seconds or for ever.
inline constexpr float inputCeiling = 1.0e6f;

// Sum of squares over the first nch channels, accumulated in double: not finite
// exactly when a sample is NaN or infinite.
double sumOfSquares (const juce::AudioBuffer<float>& buffer, int nch, int numSamples) noexcept;

// The block's RMS folded into a published level; finite for any finite sum.
float smoothedLevel (double sumSquares, int count, float previous) noexcept;

// Sets every sample beyond inputCeiling, or not a number, to 0.
void silenceBrokenSamples (juce::AudioBuffer<float>& buffer, int nch, int numSamples) noexcept;
} // namespace zr::SampleGuard
