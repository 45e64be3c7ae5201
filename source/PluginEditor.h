#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zr
{
// Placeholder until the device face lands: the framework's generic editor.
class ZR4Editor : public juce::GenericAudioProcessorEditor
{
public:
    explicit ZR4Editor (ZR4Processor& processor);
};
} // namespace zr
