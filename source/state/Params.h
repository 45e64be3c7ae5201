#pragma once

#include "state/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zr
{
// The complete host-visible parameter layout: 32 parameters in the "xover",
// "band1".."band4" and "master" groups.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The cut edges disengage at the ends of their ranges: the low cut at or below 20.5 Hz,
// the high cut at or above 21.9 kHz. Their value texts read "Off" at the same points.
inline constexpr float lowCutOffAtOrBelowHz = 20.5f;
inline constexpr float highCutOffAtOrAboveHz = 21900.0f;

inline bool lowCutEngaged (float hz) noexcept { return hz > lowCutOffAtOrBelowHz; }
inline bool highCutEngaged (float hz) noexcept { return hz < highCutOffAtOrAboveHz; }

// Logarithmic mapping used by the five band-edge parameters.
juce::NormalisableRange<float> logRange (float min, float max);

// "136 Hz", "4.05 kHz", "22.0 kHz".
juce::String formatHz (float hz);
} // namespace zr
