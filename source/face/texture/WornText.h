#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr::tex
{
// A silk-screened caption with seeded wear (blotches, pits, grain) and optionally an
// unworn dark shadow copy. With shadow on, g keeps the shadow's font and colour.
void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow);
// The same with the worn print composited at `printOpacity` (0 to 1) rather than at the
// opacity g has after the shadow (or on entry): paint that must stand out at a small size.
void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow, float printOpacity);

namespace detail
{
    // The worn print of wornText: the text at three times the area's size with its opacity
    // eaten away; no image for an empty text or area.
    juce::Image wornMask (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                          juce::Colour colour, juce::Justification justification, float wear);
} // namespace detail
} // namespace zr::tex
