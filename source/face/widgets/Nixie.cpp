/*
 * Draws a two-digit read-out as a pair of glowing tubes, in two layers. The fixed layer, with
 * case, tubes, mesh and unlit digits, comes from paintUnderlay; paint adds it only while
 * underlayOnBackground is false, then puts the lit digits and a reflection on top. Both layers
 * take their geometry from the same helpers for tubes and digit outlines, so they line up. The
 * number is read afresh at each paint, so a change shows only after a repaint.
 */
#include "face/widgets/Nixie.h"

#include "face/Palette.h"

#include <array>

namespace zr
{
Nixie::Nixie() { setInterceptsMouseClicks (false, false); }

Nixie::~Nixie() = default;

// Truncating division and remainder: only the last two decimal digits show.
juce::String Nixie::tensText (int v) { return juce::String ((v / 10) % 10); }
// For 137 the tubes show 3 and 7; for 5 they show 0 and 5, as a leading zero is not blanked.
juce::String Nixie::unitsText (int v) { return juce::String (v % 10); }

namespace
{
    // The outline of a digit fitted to a tube.
    juce::Path outline (const juce::String& text, juce::Rectangle<float> T)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (ui::font (T.getHeight() * 0.95f, false), text, T.getX(), T.getY() + 1.0f, T.getWidth(),
                              T.getHeight(), juce::Justification::centred, 1, 0.0f);
        juce::Path p;
        glyphs.createPath (p);
        return p;
    }

    // The two tubes of a read-out w x h units.
    std::array<juce::Rectangle<float>, 2> tubesOf (float w, float h)
    {
        // The 12 units are three gaps of 4: left, between and right. At 60 x 40 each tube is 24 x
        // 32, the first from x = 4 to 28, the second from 32 to 56.
        const float tw = (w - 12.0f) * 0.5f, th = h - 8.0f;
        return { juce::Rectangle<float> (4.0f, 4.0f, tw, th), juce::Rectangle<float> (8.0f + tw, 4.0f, tw, th) };
    }
} // namespace

void Nixie::paintUnderlay (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xFF0D0C0A));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    for (const auto& T : tubesOf (w, h))
    {
        g.setGradientFill ({ juce::Colour (0xFF2A1D14), T.getCentreX(), T.getCentreY(), juce::Colour (0xFF0A0705),
                             T.getX(), T.getY(), true });
        g.fillRoundedRectangle (T, 0.45f * T.getWidth());

        g.setColour (juce::Colour (0x2E6B5A48));
        for (float y = T.getY() + 2.0f; y < T.getBottom(); y += 3.0f)
            g.drawHorizontalLine ((int) y, T.getX() + 3.0f, T.getRight() - 3.0f);
        for (float x = T.getX() + 2.0f; x < T.getRight(); x += 3.0f)
            g.drawVerticalLine ((int) x, T.getY() + 3.0f, T.getBottom() - 3.0f);

        g.setColour (juce::Colour (0x297A6A58));
        g.strokePath (outline ("8", T), juce::PathStrokeType (0.7f));
        g.strokePath (outline ("0", T), juce::PathStrokeType (0.7f));
    }
}

void Nixie::paint (juce::Graphics& g)
{
    if (! underlayOnBackground)
        paintUnderlay (g);

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle rounded = juce::PathStrokeType::rounded;
    const auto tubes = tubesOf ((float) getWidth(), (float) getHeight());
    for (size_t k = 0; k < 2; ++k)
    {
        const auto& T = tubes[k];
        const auto tw = T.getWidth();
        const auto lit = outline (k == 0 ? tensText (value) : unitsText (value), T);
        // Three strokes centred on the digit's edge, widest and faintest first, build the glow:
        // they reach 4, 2.5 and 1.4 units outwards. The opaque fill must follow them, as half of
        // each stroke lies inside the digit.
        g.setColour (juce::Colour (0x0FFF5A14));
        g.strokePath (lit, juce::PathStrokeType (8.0f, curved, rounded));
        g.setColour (juce::Colour (0x1FFF5A14));
        g.strokePath (lit, juce::PathStrokeType (5.0f, curved, rounded));
        g.setColour (juce::Colour (0x4CFF5A14));
        g.strokePath (lit, juce::PathStrokeType (2.8f, curved, rounded));

        g.setColour (juce::Colour (0xFFFFB36B));
        g.fillPath (lit);
        g.setColour (juce::Colour (0xB2FFE2BD));
        g.strokePath (lit, juce::PathStrokeType (0.5f));

        g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 0x29), T.getX(), T.getY(),
                             juce::Colours::transparentWhite, T.getX() + 0.5f * tw, T.getY(), false });
        // The width falls to zero for a tube 10 units wide (0.4 * 10 - 4), the height for one 12
        // high; smaller tubes would make them negative without the limits.
        g.fillRoundedRectangle (T.getX() + 2.0f, T.getY() + 6.0f, std::max (0.4f * tw - 4.0f, 0.0f),
                                std::max (T.getHeight() - 12.0f, 0.0f), 4.0f);
    }
}
} // namespace zr
