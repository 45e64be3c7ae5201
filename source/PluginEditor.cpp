/*
 * Builds the plug-in's editor by handing the processor to JUCE's generic one.
 */
#include "PluginEditor.h"

namespace zr
{
ZR4Editor::ZR4Editor (ZR4Processor& processor) : juce::GenericAudioProcessorEditor (processor) {}
} // namespace zr
