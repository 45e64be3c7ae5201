#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr
{
// A line of text laid out once and drawn as juce::Graphics::drawText draws it, without
// laying it out or looking it up again on every paint.
struct PreparedText
{
    PreparedText() = default;

    PreparedText (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification justification, bool useEllipsesIfTooBig)
        : origin (area.getPosition())
    {
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), useEllipsesIfTooBig);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, area.getWidth(), area.getHeight(), justification);
    }

    // In the current colour.
    void draw (const juce::Graphics& g) const { glyphs.draw (g, juce::AffineTransform::translation (origin)); }

    juce::GlyphArrangement glyphs;
    juce::Point<float> origin;
};
} // namespace zr
