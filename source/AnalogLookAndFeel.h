#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>
