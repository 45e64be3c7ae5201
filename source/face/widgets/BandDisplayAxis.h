#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <utility>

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

// The split as the engine plays it: the crossovers sorted, whatever their order, between the
// low cut and the high cut. Band b lies between entries b and b + 1; band 1 is empty when the
// low cut passes the lowest crossover, band 4 when the high cut falls below the highest.
inline std::array<float, 5> playedEdges (const std::array<float, 5>& edges) noexcept
{
    auto a = edges[1], b = edges[2], c = edges[3];
    if (b < a)
        std::swap (a, b);
    if (c < b)
        std::swap (b, c);
    if (b < a)
        std::swap (a, b);
    return { edges[0], a, b, c, edges[4] };
}

// Where the low cut's dark zone ends: the low cut filters band 1 alone, so above the lowest
// crossover it darkens nothing more. The high cut filters the whole sum, so its zone always
// runs from its edge up.
inline float lowCutZoneEnd (const std::array<float, 5>& played) noexcept
{
    return played[0] < played[1] ? played[0] : played[1];
}
} // namespace zr::banddisplay
