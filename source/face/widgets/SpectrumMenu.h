#pragma once

#include "engine/SpectrumFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace zr
{
// Appends the spectrum's section to a menu: "Off", "Input" and "Output", the current choice
// ticked; picking one makes it the choice.
void appendSpectrumChoices (juce::PopupMenu& menu, std::atomic<SpectrumSource>& choice);
} // namespace zr
