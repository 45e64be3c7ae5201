#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The band display's geometry, shared by its mouse handling, its repaint areas and its paint.
namespace zr::banddisplay
{
// ln(1100): the axis spans 20 Hz to 22 kHz.
inline constexpr float axisDecades = 7.0030656f;

// Where a frequency lies across a plot: the log axis from 20 Hz to 22 kHz.
inline float xOnAxis (juce::Rectangle<float> plot, float hz) noexcept
{
    return plot.getX() + plot.getWidth() * std::log (hz / 20.0f) / axisDecades;
}

// The screen inside the case, and the plot inside the screen, for a display size.
inline juce::Rectangle<float> screenArea (float w, float h)
{
    return { 20.0f, 10.0f, juce::jmax (w - 40.0f, 0.0f), juce::jmax (h - 20.0f, 0.0f) };
}

inline juce::Rectangle<float> plotArea (juce::Rectangle<float> screen)
{
    const auto sw = screen.getWidth(), sh = screen.getHeight();
    return { 36.0f, 34.0f, juce::jmax (sw - 32.0f, 0.0f),
             juce::jmax (juce::jmax (juce::jmax (sh - 24.0f, 0.0f) - 10.0f, 0.0f) + 22.0f - 34.0f, 0.0f) };
}
} // namespace zr::banddisplay
