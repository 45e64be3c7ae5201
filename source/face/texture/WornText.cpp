/*
 * Captions are drawn through an image mask: the text is rendered at three times its size, each
 * printed pixel's opacity is lowered by seeded noise, and the result is drawn back into the area
 * over an optional plain shadow. The noise uses the same lattice hash as the panels, evaluated
 * here point by point. Its seed comes from the text and its position, so the same caption in the
 * same place wears identically on every repaint. The mask is rebuilt on each call.
 */
#include "face/texture/WornText.h"

#include "face/Palette.h"
#include "face/texture/Noise.h"

#include <algorithm>
#include <cmath>

namespace zr::tex
{
using namespace noise;

//==============================================================================
// Worn text

namespace
{
    // Blends the four lattice values around (x, y); at sx = sy = 1 the terms cancel to d, so
    // neighbouring cells meet without a seam.
    float valueNoise (uint32_t seedPart, float x, float y) noexcept
    {
        const float fx0 = std::floor (x), fy0 = std::floor (y);
        // Going through int lets negative cells wrap: -1 becomes 0xFFFFFFFF and i + 1u is then 0,
        // so the noise continues across zero.
        const auto i = (uint32_t) (int) fx0, j = (uint32_t) (int) fy0;
        const float sx = fade (x - fx0), sy = fade (y - fy0);
        const float a = lattice (seedPart, i, j), b = lattice (seedPart, i + 1u, j);
        const float c = lattice (seedPart, i, j + 1u), d = lattice (seedPart, i + 1u, j + 1u);
        return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
    }

    // Sums octaves of halving weight; `octaves` must be 1 to 4, since Octaves holds four entries
    // and zero would divide by zero.
    float fbm (uint32_t seedPart, float px, float py, int octaves) noexcept
    {
        const Octaves oct;
        float sum = 0.0f, weight = 0.5f, total = 0.0f;
        for (int k = 0; k < octaves; ++k)
        {
            sum += weight * valueNoise (seedPart, px * oct.m[k] + oct.o[k], py * oct.m[k] + oct.q[k]);
            total += weight;
            weight *= 0.5f;
        }
        // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that brings the sum back to
        // the 0 to 1 range.
        return sum / total;
    }

    // The place salt as a wrapped 32-bit integer: truncated toward zero, and well defined
    // even for coordinates beyond the int range.
    uint32_t placeSalt (float v) noexcept
    {
        if (! std::isfinite (v))
            return 0;
        // The remainder keeps its sign and lies within 2^32 of zero, so it fits int64 and the
        // unsigned cast wraps it: -5 becomes 4294967291.
        const double t = std::fmod (std::trunc ((double) v), 4294967296.0);
        return (uint32_t) (juce::int64) t;
    }
} // namespace

namespace detail
{
    juce::Image wornMask (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                          juce::Colour colour, juce::Justification justification, float wear)
    {
        // The negated comparisons also turn away NaN sizes, which `<= 0` would let through.
        if (text.isEmpty() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
            return {};

        const int wm = std::max (1, juce::roundToInt (area.getWidth() * 3.0f));
        const int hm = std::max (1, juce::roundToInt (area.getHeight() * 3.0f));

        juce::Image mask (juce::Image::ARGB, wm, hm, true);
        {
            // The context ends with this block, so drawing is finished before the pixels are
            // accessed below.
            juce::Graphics mg (mask);
            mg.addTransform (juce::AffineTransform::scale (3.0f));
            mg.setFont (font);
            mg.setColour (colour);
            mg.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()), justification,
                         false);
        }

        // The caption's own seed, salted by where it sits, so equal words wear differently.
        const uint32_t noiseSeed = seedOf (text) ^ placeSalt (13.0f * area.getX() + 7.0f * area.getY());
        const uint32_t seedPart = noiseSeed * hashSeedMul;
        // Lattice values reach at most 1, so wear 0 gives no pits, while wear 1 pits roughly 6% of
        // the blocks.
        const float pitThreshold = 1.0f - 0.06f * wear;

        juce::Image::BitmapData bd (mask, juce::Image::BitmapData::readWrite);
        for (int R = 0; R < hm; ++R)
            for (int C = 0; C < wm; ++C)
            {
                const auto pixel = bd.getPixelColour (C, R);
                const auto alpha = pixel.getAlpha();
                if (alpha == 0) // only the print wears
                    continue;

                // Dividing by 3 returns to the area's units, so blotch size doesn't depend on the
                // mask's resolution.
                const float n = fbm (seedPart, (float) C / 3.0f * 0.18f, (float) R / 3.0f * 0.18f, 3);
                const float v = std::clamp ((n - 0.58f) / 0.2f, 0.0f, 1.0f);
                const float blotch = v * v * (3.0f - 2.0f * v);
                // Halved indices give each 2 x 2 block of mask pixels one shared value, so a pit
                // is a block rather than a single dot.
                const bool pit = pitThreshold < lattice (seedPart, (uint32_t) (C / 2), (uint32_t) (R / 2));
                // With wear 1, n = 0.68 gives v = 0.5, blotch = 0.5 and k = 0.3; a pit takes off a
                // further 1, which clears the pixel.
                const float k = std::clamp (1.0f - 1.4f * wear * blotch - (pit ? 1.0f : 0.0f), 0.0f, 1.0f);
                const float grain = lattice (seedPart, (uint32_t) C, (uint32_t) R);
                // Grain alone costs up to 15% of the opacity, even at wear 0. Alpha 200 with grain
                // 1 and k = 0.3 ends at 60.
                const int a = std::min (255, juce::roundToInt ((float) alpha * (0.85f + 0.15f * grain) * k));
                bd.setPixelColour (C, R, pixel.withAlpha ((juce::uint8) std::max (0, a)));
            }
        return mask;
    }
} // namespace detail

namespace
{
    bool printable (const juce::String& text, juce::Rectangle<float> area)
    {
        return text.isNotEmpty() && area.getWidth() > 0.0f && area.getHeight() > 0.0f;
    }

    // The unworn dark copy, offset down and right; g keeps its font and colour.
    void shadowOf (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                   juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x6B));
        g.drawText (text, area.translated (0.45f, 0.75f), justification, false);
    }
} // namespace

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow)
{
    if (! printable (text, area))
        return;
    if (shadow)
        shadowOf (g, text, area, font, justification);

    // Composited at the opacity of g's current colour (the shadow's, after a shadow).
    g.drawImage (detail::wornMask (text, area, font, colour, justification, wear), area);
}

void wornText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, float wear, bool shadow, float printOpacity)
{
    if (! printable (text, area))
        return;
    if (shadow)
        shadowOf (g, text, area, font, justification);

    const juce::Graphics::ScopedSaveState saved (g);
    // Set after the shadow, which would otherwise leave its own alpha in force; the saved state
    // then restores g's previous opacity.
    g.setOpacity (printOpacity);
    g.drawImage (detail::wornMask (text, area, font, colour, justification, wear), area);
}
} // namespace zr::tex
