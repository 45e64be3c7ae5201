#pragma once

#include "engine/EngineSettings.h" // the cut edges' off points, which the value texts share
#include "state/ParamIds.h"
#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zr
{
// The complete host-visible parameter layout, as the parameter table gives it: its
// groups in table order, each with its parameters in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// Logarithmic mapping used by the five band-edge parameters.
juce::NormalisableRange<float> logRange (float min, float max);

// "136 Hz", "4.05 kHz", "22.0 kHz".
juce::String formatHz (float hz);
} // namespace zr
