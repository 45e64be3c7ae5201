#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

// The face's shared colours and typefaces.
namespace zr::ui
{
inline const juce::Colour paint { 0xFF5D6A60 };
inline const juce::Colour paintDark { 0xFF3C4540 };
inline const juce::Colour silk { 0xFFF1EBD8 };
inline const juce::Colour ink { 0xFF221D18 };
inline const juce::Colour redPaint { 0xFFB2311F };
inline const juce::Colour phosphor { 0xFF8CF2A0 };
inline const juce::Colour amber { 0xFFFFA53A };

// One colour per band, lowest band first.
inline const std::array<juce::Colour, 4> bandColours { juce::Colour (0xFFB5552C), juce::Colour (0xFFB89A3A),
                                                       juce::Colour (0xFF4F8A83), juce::Colour (0xFF9C3A34) };

// The face's lettering: "PT Sans Narrow", set 8 % taller than the nominal size.
inline juce::Font font (float size, bool bold)
{
    return juce::Font (juce::FontOptions ("PT Sans Narrow", size * 1.08f, bold ? juce::Font::bold : juce::Font::plain));
}

// Read-outs and menus: "PT Mono" at the nominal size.
inline juce::Font mono (float size, bool bold)
{
    return juce::Font (juce::FontOptions ("PT Mono", size, bold ? juce::Font::bold : juce::Font::plain));
}
// The font squeezed sideways just enough for the text to fit the width; unchanged when it
// fits. A substitute typeface wider than the designed one keeps every line whole this way.
inline juce::Font fittedToWidth (const juce::Font& font, const juce::String& text, float width)
{
    const auto natural = juce::GlyphArrangement::getStringWidth (font, text);
    if (natural <= width || ! (width > 0.0f))
        return font;
    return font.withHorizontalScale (font.getHorizontalScale() * width / natural);
}
} // namespace zr::ui

// Deterministic noise shared by every procedural drawing.
namespace zr::tex
{
// A float in [0, 1] from an object seed, an element index i and a property or row j;
// all arithmetic wraps modulo 2^32.
inline float hash01 (uint32_t seed, uint32_t i, uint32_t j) noexcept
{
    uint32_t x = seed * 0x85EBCA77u + i * 0x165667B1u + j * 0x27D4EB2Fu;
    x ^= x >> 13;
    x *= 0x4BF19F61u;
    return (float) ((x & 0xFFFFFFu) ^ (x >> 16)) / 16777215.0f;
}

// The seed of an object's random details, derived from its name.
inline uint32_t seedOf (const juce::String& text) noexcept { return (uint32_t) text.hashCode() * 0x9E3779B1u + 17u; }
} // namespace zr::tex
