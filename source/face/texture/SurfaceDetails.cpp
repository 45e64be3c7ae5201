/*
 * Paints marks of age and hardware onto a graphics context: grooves, rust runs, hollows, screws
 * and rivets. The seeded painters start a fresh generator from their seed and hand it to a helper
 * in detail, which turns its draws into plain shapes and numbers for the painter to fill or
 * stroke. Nothing is kept between calls, so equal arguments repeat the same choices. The order of
 * the draws is part of the look: adding, dropping or swapping one shifts the choices after it.
 * Layers go down bottom first, as later fills cover earlier ones.
 */
#include "face/texture/SurfaceDetails.h"

#include <algorithm>
#include <cmath>

namespace zr::tex
{
namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    juce::Random seededRandom (unsigned int seed)
    {
        return juce::Random ((juce::int64) (juce::uint64) seed); // zero-extended
    }

    void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }
} // namespace

//==============================================================================
// Surface details

namespace detail
{
    // The draws run in a fixed order: start x, start y, heading, length, one turn per segment,
    // then width and opacity. The area bounds only the starting point, so a groove can wander out
    // of it.
    Scratch nextScratch (juce::Random& rng, juce::Rectangle<float> area, float strength)
    {
        Scratch s;
        const float x0 = area.getX() + rng.nextFloat() * area.getWidth();
        const float y0 = area.getY() + rng.nextFloat() * area.getHeight();
        float heading = twoPi * rng.nextFloat();
        const float u = rng.nextFloat();
        // Squaring u favours short scratches within the range 6 to 146. For u = 0.5 the length is
        // 41, which gives 6 segments of about 6.8 each.
        const float length = 6.0f + 140.0f * u * u;
        s.segments = std::max (2, (int) (length / 6.0f));
        const float step = length / (float) s.segments;

        juce::Point<float> p (x0, y0);
        s.path.startNewSubPath (p);
        for (int k = 0; k < s.segments; ++k)
        {
            // Each segment turns by at most 0.125 radians either way from the one before, so the
            // groove bends gently instead of zigzagging.
            heading += 0.25f * (rng.nextFloat() - 0.5f);
            p += juce::Point<float> (std::cos (heading), std::sin (heading)) * step;
            s.path.lineTo (p);
        }

        s.width = 0.3f + 0.9f * rng.nextFloat();
        // At strength 1 the opacity lies between 0.18 and 0.63; strength scales it without
        // changing the number of draws.
        s.opacity = (0.18f + 0.45f * rng.nextFloat()) * strength;
        return s;
    }

    // With a spread of 10 the run starts within 5 of top.x and is 1 to 4.5 wide. Its length is 40
    // to 100 percent of the one asked for.
    Drip nextDrip (juce::Random& rng, juce::Point<float> top, float length, float spread)
    {
        Drip d;
        d.x = top.x + (rng.nextFloat() - 0.5f) * spread;
        d.length = (0.4f + 0.6f * rng.nextFloat()) * length;
        d.width = 1.0f + 0.35f * rng.nextFloat() * spread;
        return d;
    }

    ScrewHead nextScrewHead (juce::Random& rng, juce::Point<float> centre, float radius)
    {
        ScrewHead head;
        for (auto& spot : head.spots)
        {
            // Drawing angle and distance evenly crowds the spots towards the middle of the head.
            // Each spot takes four draws, so ten spots and the slot choice make 41.
            const float theta = twoPi * rng.nextFloat();
            const float dist = 0.85f * radius * rng.nextFloat();
            spot.opacity = 0.35f + 0.4f * rng.nextFloat();
            spot.diameter = (0.15f + 0.3f * rng.nextFloat()) * radius;
            spot.centre = centre + juce::Point<float> (std::cos (theta), std::sin (theta)) * dist;
        }
        head.cross = rng.nextFloat() < 0.5f;
        return head;
    }
} // namespace detail

void scratches (juce::Graphics& g, juce::Rectangle<float> area, int count, unsigned int seed, float strength)
{
    if (count < 1)
        return;

    // One generator serves the whole run of scratches, so a higher count adds new ones after the
    // same earlier ones.
    auto rng = seededRandom (seed);
    const juce::Colour metal (0xFFC9C6BD);
    for (int i = 0; i < count; ++i)
    {
        const auto s = detail::nextScratch (rng, area, strength);

        // The groove's shadow, then the bright scratched metal.
        g.setColour (juce::Colours::black.withAlpha (0.6f * s.opacity));
        g.strokePath (s.path, juce::PathStrokeType (s.width), juce::AffineTransform::translation (0.4f, 0.6f));
        g.setColour (metal.withAlpha (s.opacity));
        g.strokePath (s.path, juce::PathStrokeType (0.8f * s.width));
    }
}

void rustDrip (juce::Graphics& g, juce::Point<float> top, float length, float spread, unsigned int seed)
{
    auto rng = seededRandom (seed);
    for (int i = 0; i < 3; ++i)
    {
        // Drawn before the length test, so a skipped run still uses up its three draws.
        const auto d = detail::nextDrip (rng, top, length, spread);
        if (! (d.length > 0.0f)) // a run of no length has no outline (and no gradient axis)
            continue;

        // The gradient runs straight down the drip's own length, from a little over half opaque at
        // the top to clear at the tip.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8C6A2E10), d.x, top.y, juce::Colour (0x006A2E10), d.x,
                                                 top.y + d.length, false));
        juce::Path p;
        // Two mirrored curves taper the run from its full width at the top to a point at the
        // bottom.
        p.startNewSubPath (d.x - 0.5f * d.width, top.y);
        p.quadraticTo (d.x - 0.3f * d.width, top.y + 0.6f * d.length, d.x, top.y + d.length);
        p.quadraticTo (d.x + 0.3f * d.width, top.y + 0.6f * d.length, d.x + 0.5f * d.width, top.y);
        p.closeSubPath();
        g.fillPath (p);
    }
}

void dent (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Written as a negated comparison so that a radius that is not a number is turned away too.
    if (! (radius > 0.0f))
        return;

    const float r = radius;
    const float cx = centre.x, cy = centre.y;
    // The shade is darkest up and left of the centre and fades out about 1.27 radii from there.
    // The light below is brightest down and right. Both fill the same disc, so neither spills past
    // the dent.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x38), cx - 0.3f * r,
                                             cy - 0.3f * r, juce::Colours::transparentBlack, cx + 0.6f * r,
                                             cy + 0.6f * r, true));
    fillDisc (g, centre, r);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x1A), cx + 0.35f * r,
                                             cy + 0.35f * r, juce::Colours::transparentWhite, cx + r, cy + r, true));
    fillDisc (g, centre, r);
}

void rustyScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, unsigned int seed)
{
    auto rng = seededRandom (seed);
    const float r = radius;
    const float cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    fillDisc (g, { cx + 0.8f, cy + 1.5f }, 1.15f * r);

    // A rust stain reaching 2.2 radii out, laid before the head so that only its outer ring stays
    // visible.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x8C7A3412), cx, cy, juce::Colour (0x007A3412), cx + 2.2f * r, cy, true));
    fillDisc (g, centre, 2.2f * r);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF8D8478), cx - 0.6f * r, cy - 0.7f * r,
                                             juce::Colour (0xFF3A332C), cx + 0.7f * r, cy + 0.8f * r, true));
    fillDisc (g, centre, r);

    // The generator is used only here, so angle turns the slot while the spots stay where the seed
    // put them.
    const auto head = detail::nextScrewHead (rng, centre, r);
    const juce::Colour rustColour (0xFF8A3C14);
    for (const auto& spot : head.spots)
    {
        g.setColour (rustColour.withAlpha (spot.opacity));
        fillDisc (g, spot.centre, 0.5f * spot.diameter);
    }

    // The rim is stroked after the spots, which can reach slightly past the edge of the head.
    g.setColour (juce::Colour (0xFF1F1B17));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.7f);

    // The slot is built around the origin so that the rotation turns it about its own middle
    // before it is moved to the screw. A cross is the same bar filled again a quarter turn
    // further.
    juce::Path slot;
    slot.addRectangle (-0.85f * r, -0.13f * r, 1.7f * r, 0.26f * r);
    g.setColour (juce::Colour (0xFF17130F));
    g.fillPath (slot, juce::AffineTransform::rotation (angle).translated (cx, cy));
    if (head.cross)
        g.fillPath (slot,
                    juce::AffineTransform::rotation (angle + juce::MathConstants<float>::halfPi).translated (cx, cy));
}

void rivet (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Offsets are designed for radius 3.2 and grow with the head; k is exactly 1 there.
    const float k = radius / 3.2f;
    const float cx = centre.x, cy = centre.y;

    // The shadow's offset grows with the head: a radius of 6.4 makes k 2 and moves it by 1 and 2.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    fillDisc (g, { cx + 0.5f * k, cy + 1.0f * k }, radius);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFB4B0A6), cx - 1.28f * k, cy - 1.6f * k,
                                             juce::Colour (0xFF4F4A43), cx + 3.2f * k, cy + 3.2f * k, true));
    fillDisc (g, centre, radius);
}
} // namespace zr::tex
