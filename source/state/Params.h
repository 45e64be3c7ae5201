#pragma once

#include "engine/EngineSettings.h" // the cut edges' off points, which the value texts share
#include "state/ParamIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zr
{
// The complete host-visible parameter layout: 33 parameters in the "xover",
// "band1".."band4" and "master" groups, the quality mode last.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Logarithmic mapping used by the five band-edge parameters.
juce::NormalisableRange<float> logRange (float min, float max);

// "136 Hz", "4.05 kHz", "22.0 kHz".
juce::String formatHz (float hz);
} // namespace zr
