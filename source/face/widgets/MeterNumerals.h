#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zr
{
// A meter scale's numerals laid out together, measured with the font they will be drawn in:
// one size for all of them, shrunk from the design size just enough for every neighbour to
// keep a gap, and a numeral left out where even the smallest size would not leave one. A
// substitute typeface wider than the designed one thus prints smaller, never uneven and
// never run together.
class MeterNumerals
{
public:
    struct Numeral
    {
        juce::String text;
        juce::Point<float> place; // the centre the scale gives it
    };

    struct Layout
    {
        juce::Font font;                           // one for every numeral shown
        std::vector<juce::Rectangle<float>> boxes; // each numeral's box, `slack` wider than its text
        std::vector<bool> shown;
    };

    // Numerals in order along the scale (left to right), kept within `span` horizontally.
    static Layout layout (const juce::Font& designFont, const std::vector<Numeral>& numerals, juce::Range<float> span);

    // The clear space left between neighbouring numerals' texts: this much, and at least
    // `digitGap` of the width of a digit, so a wide typeface keeps "-1" and "0" apart too.
    static constexpr float gap = 1.5f;
    static constexpr float digitGap = 0.25f;
    // Each box is this much wider than its text on either side, so the text never counts as
    // too big for it.
    static constexpr float slack = 1.0f;
    // The smallest size, against the design size, before numerals are left out.
    static constexpr float smallestScale = 0.6f;

private:
    // The boxes at a fraction of the design size, each numeral's width measured at that size.
    static std::vector<juce::Rectangle<float>> boxesAt (const std::vector<float>& designWidths, float scale,
                                                        float designHeight, const std::vector<Numeral>& numerals,
                                                        juce::Range<float> span);
    // Index of the first of the closest shown neighbours whose texts are less than `clearance`
    // apart, or -1.
    static int crowdedPair (const std::vector<juce::Rectangle<float>>& boxes, const std::vector<bool>& shown,
                            float clearance);
};
} // namespace zr
