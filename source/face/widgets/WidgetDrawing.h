#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing and repaint helpers the band display and the meters share.
namespace zr
{
// A rounded outline with a rounded hole cut out of it (none when the hole is empty).
juce::Path outlineWithHole (juce::Rectangle<float> outline, float corner, juce::Rectangle<float> hole,
                            float holeCorner);

inline juce::Colour displayAlpha (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }

// Asks for a repaint of the rows `areas` cover, across the whole width of the widget. The
// renderer's pixels depend a little on where the clip's rows start and end: it blends the
// first pixel of a run of equal coverage by a slightly different rule than the rest, and
// it puts path edges that run past the clip's right side one sub-pixel inside it. Rows
// clipped only at the widget's own sides, as a whole paint clips them, come out exactly
// as a whole paint draws them; pixels are worked out row by row, so the rows left out do
// not matter.
inline void repaintRows (juce::Component& c, const juce::RectangleList<float>& areas)
{
    for (const auto& area : areas)
        c.repaint (juce::Rectangle<float> (0.0f, area.getY(), (float) c.getWidth(), area.getHeight())
                       .getSmallestIntegerContainer());
}
} // namespace zr
