#pragma once

#include "engine/ShapeModel.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The shape legend in face units: a plate under the master knob, its title, then one
// row per shaper model. The plate keeps its place whatever the count, so the knob above
// stays clear: past five models the rows and their text close up to fit.
namespace zr::legend
{
inline const juce::Rectangle<float> plate { 868.0f, 614.0f, 212.0f, 112.0f };

inline constexpr float firstRow = 28.0f;  // the first row's top, from the plate's top
inline constexpr float fullPitch = 15.5f; // a row's height and gap at full size
inline constexpr float rowsSpace = 77.5f; // what five rows at full size take
inline constexpr float rowHeight = 15.0f; // a row's text box at full size
inline constexpr float pitch = std::min (fullPitch, rowsSpace / (float) numShapeModels);
inline constexpr float textScale = pitch / fullPitch;

// Row i's text box top; its height is rowHeight * textScale.
inline float rowTop (int i) { return plate.getY() + firstRow + pitch * (float) i; }
} // namespace zr::legend
