/*
 * Paints a set of JUCE controls with vector shapes: rotary knobs, round arrow buttons, combo boxes
 * and popup menus. A knob enters through drawRotarySlider, which paints the still underlay unless
 * the slider is flagged as having it on the background, and then the turning live layer on top.
 * Both layers build their own Dial from the same box and repeat the same radius factors, so a
 * factor changed in one has to change in the other. The live layer fetches its unturning hub
 * picture from hubOf, which tries this object's per-name map first and then a cache shared by
 * every instance.
 */
#include "face/AnalogLookAndFeel.h"

#include <cmath>

namespace zr
{
// Knob drawing helpers, kept out of the header; external linkage so the tests can reach them.
void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float offset);
juce::Path flutedCircle (float radius, int flutes, float depth, float rotation);
void scuffs (juce::Graphics& g, juce::Point<float> centre, float radius, unsigned int seed, int count);

namespace
{
    constexpr float twoPi = 6.2831855f;

    // The point at distance d from the centre on angle a, clockwise from 12 o'clock.
    juce::Point<float> polar (juce::Point<float> c, float d, float a)
    {
        // Screen y grows downwards, hence the minus on the cosine: angle 0 gives (c.x, c.y - d),
        // straight up, and a quarter turn gives (c.x + d, c.y), at 3 o'clock.
        return { c.x + d * std::sin (a), c.y - d * std::cos (a) };
    }

    // `from` and `to` are distances from the centre on one angle, so the line lies along a radius;
    // scales and pointers share this and therefore agree on where an angle points.
    void radialLine (juce::Graphics& g, juce::Point<float> c, float a, float from, float to, float thickness)
    {
        g.drawLine ({ polar (c, from, a), polar (c, to, a) }, thickness);
    }

    void disc (juce::Graphics& g, juce::Point<float> c, float rho)
    {
        g.fillEllipse (c.x - rho, c.y - rho, 2.0f * rho, 2.0f * rho);
    }

    void ring (juce::Graphics& g, juce::Point<float> c, float rho, float thickness)
    {
        // The stroke straddles rho, reaching half the thickness to either side.
        g.drawEllipse (c.x - rho, c.y - rho, 2.0f * rho, 2.0f * rho, thickness);
    }

    // The end points are in the coordinates of the drawing, not of the shape, so a shape turned
    // through its path or transform keeps its shading still.
    juce::ColourGradient linear (juce::uint32 c1, float x1, float y1, juce::uint32 c2, float x2, float y2)
    {
        return { juce::Colour (c1), x1, y1, juce::Colour (c2), x2, y2, false };
    }

    // The first point is the centre of the glow and the distance to the second is its radius. The
    // big hub uses offsets (-0.4f, -0.6f) and (0.6f, 0.7f), which gives a radius of about 1.64f
    // around a point up and left of the middle.
    juce::ColourGradient radial (juce::uint32 c1, float x1, float y1, juce::uint32 c2, float x2, float y2)
    {
        return { juce::Colour (c1), x1, y1, juce::Colour (c2), x2, y2, true };
    }

    // The 11-mark unnumbered scale of the bar and small styles.
    void plainScale (juce::Graphics& g, juce::Point<float> c, float start, float range, float r1, float r2)
    {
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven marks make ten gaps: i = 0 falls on the start angle, 5 on the middle and 10
            // on the end angle.
            const auto a = start + ((float) i / 10.0f) * range;
            const bool end = (i == 0 || i == 10);
            g.setColour (ui::silk.withAlpha ((juce::uint8) (end ? 0xE6 : 0x8C)));
            // The two end marks run the full length and the others 55 percent of it. For the bar,
            // with r1 = 1.04r and r2 = 1.2r, the inner ones stop at 1.128r.
            radialLine (g, c, a, r1, end ? r2 : r1 + 0.55f * (r2 - r1), end ? 1.7f : 1.0f);
        }
    }

    // The selector's ticks, one per model.
    void drawSelectorTicks (juce::Graphics& g, juce::Point<float> c, float r, float start, float range,
                            const juce::Slider& slider)
    {
        // The slider's span counts the gaps, so a range of 0 to 3 gives n = 3 and four ticks. N
        // keeps the division valid when minimum equals maximum; a single tick then stands at the
        // start angle.
        const int n = juce::roundToInt (slider.getMaximum() - slider.getMinimum());
        const int N = std::max (n, 1);
        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xBF));
        for (int i = 0; i <= n; ++i)
            radialLine (g, c, start + ((float) i / (float) N) * range, 1.02f * r, 1.16f * r, 1.6f);
    }

    // The selector's numerals, the chosen model's in amber.
    void drawSelectorNumerals (juce::Graphics& g, juce::Point<float> c, float r, float start, float range,
                               const juce::Slider& slider)
    {
        // Count and spacing repeat those of drawSelectorTicks, so that each numeral stands outside
        // its own tick. The numerals are painted with the live layer because the amber one depends
        // on the slider's value, which the underlay must not.
        const int n = juce::roundToInt (slider.getMaximum() - slider.getMinimum());
        // Counted from the minimum, as i is: with a minimum of 0, a value of 2 lights the numeral
        // "3".
        const int current = juce::roundToInt (slider.getValue() - slider.getMinimum());
        const int N = std::max (n, 1);
        g.setFont (ui::font (12.0f, true));
        for (int i = 0; i <= n; ++i)
        {
            const auto a = start + ((float) i / (float) N) * range;
            g.setColour (i == current ? ui::amber : ui::silk.withAlpha ((juce::uint8) 0xD9));
            const auto p = polar (c, 1.38f * r, a);
            g.drawText (juce::String (i + 1), juce::Rectangle<float> (16.0f, 14.0f).withCentre (p),
                        juce::Justification::centred, true);
        }
    }

    // The big knob's numbered scale, shadow, skirt and its rings: nothing of it turns.
    void bigUnderlay (juce::Graphics& g, juce::Point<float> c, float R, float start, float range)
    {
        // The body radius is 70 percent of the dial's, which leaves room for ticks from 1.07r to
        // 1.2r and numerals centred on 1.34r. bigHub and bigLive derive their sizes from the same
        // 0.7.
        const float r = 0.7f * R, r1 = 1.07f * r, r2 = 1.2f * r;
        const float cx = c.x, cy = c.y;

        for (int i = 0; i <= 20; ++i)
        {
            const auto t = start + ((float) i / 20.0f) * range;
            // Even steps get the long bright mark and a numeral, odd ones a short dim mark. The
            // labels run from 0 to 10 whatever the slider's own range is: i = 14 is labelled 7.
            const bool major = (i % 2) == 0;
            g.setColour (ui::silk.withAlpha ((juce::uint8) (major ? 0xE6 : 0x8C)));
            radialLine (g, c, t, r1, major ? r2 : r1 + 0.55f * (r2 - r1), major ? 1.7f : 1.0f);
            if (major)
            {
                g.setFont (ui::font (10.5f, true));
                g.drawText (juce::String (i / 2),
                            juce::Rectangle<float> (18.0f, 12.0f).withCentre (polar (c, 1.34f * r, t)),
                            juce::Justification::centred, true);
            }
        }

        // The shadow goes down before the skirt, which then hides all but its outer edge.
        softShadow (g, c, 1.02f * r, 4.0f);

        g.setGradientFill (linear (0xFF9B978D, cx - r, cy - r, 0xFF3F3C37, cx + r, cy + r));
        disc (g, c, r);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x14));
        // All five rings lie outside 0.82r, the widest reach of the fluted cap, so the cap does
        // not cover them as it turns.
        for (auto k : { 0.88f, 0.905f, 0.93f, 0.955f, 0.98f })
            ring (g, c, k * r, 0.6f);
    }

    // The big knob's hub and its scuffs, which lie on the turning cap but never turn.
    void bigHub (juce::Graphics& g, juce::Point<float> c, float R, unsigned int seed)
    {
        // Equals 0.42R. hubOf sizes the picture from traitsOf (style).hubRadius, a separate
        // number, so the two have to be changed together.
        const float f = 0.6f * 0.7f * R;
        const float cx = c.x, cy = c.y;
        g.setGradientFill (radial (0xFF2F2722, cx - 0.4f * f, cy - 0.6f * f, 0xFF0B0908, cx + 0.6f * f, cy + 0.7f * f));
        disc (g, c, f);
        scuffs (g, c, f, seed, 9);
    }

    // The big knob's index, fluted cap, hub and pointer, turned to angle a.
    void bigLive (juce::Graphics& g, juce::Point<float> c, float R, float a, const LayerSprite& hub)
    {
        // Painted from the bottom up: index on the skirt, cap shadow, cap, still hub, pointer. The
        // hub has to come after the cap, which would cover it, and before the pointer, which
        // crosses it.
        const float r = 0.7f * R;
        const float cx = c.x, cy = c.y;

        g.setColour (ui::redPaint.withAlpha ((juce::uint8) 0xE6));
        radialLine (g, c, a, 0.86f * r, 0.99f * r, 2.4f);

        // The path is built around the origin with the turn already in its points, so the
        // transforms below only move it. The gradient stays fixed to the screen while the flutes
        // turn through it.
        const auto cap = flutedCircle (0.82f * r, 18, 0.07f, a);
        const auto atCentre = juce::AffineTransform::translation (cx, cy);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        g.fillPath (cap, juce::AffineTransform::translation (cx + 1.0f, cy + 2.0f));
        g.setGradientFill (linear (0xFF3B3129, cx - 0.6f * r, cy - 0.7f * r, 0xFF070605, cx + 0.5f * r, cy + 0.7f * r));
        g.fillPath (cap, atCentre);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
        g.strokePath (cap, juce::PathStrokeType (0.8f), atCentre);

        hub.draw (g);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        // A wider dark line goes under the two pale ones, 0.1r against 0.055r, leaving a dark
        // border of about 0.02r on each side and showing through the gap between 0.5r and 0.56r.
        radialLine (g, c, a, 0.14f * r, 0.8f * r, 0.1f * r);
        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xEB));
        radialLine (g, c, a, 0.17f * r, 0.5f * r, 0.055f * r);
        radialLine (g, c, a, 0.56f * r, 0.78f * r, 0.055f * r);
    }

    // The small knob's scale and shadow.
    void smallUnderlay (juce::Graphics& g, juce::Point<float> c, float R, float start, float range)
    {
        // smallHub and smallLive repeat this 0.56; the scale starts at 1.18r, clear of the body,
        // whose ridges reach r.
        const float r = 0.56f * R;
        plainScale (g, c, start, range, 1.18f * r, 1.4f * r);
        softShadow (g, c, r, 2.5f);
    }

    // The small knob's hub, on the turning body.
    void smallHub (juce::Graphics& g, juce::Point<float> c, float R)
    {
        const float f = 0.66f * 0.56f * R;
        const float cx = c.x, cy = c.y;
        g.setGradientFill (radial (0xFF2A231E, cx - 0.4f * f, cy - 0.6f * f, 0xFF0A0908, cx + 0.5f * f, cy + 0.6f * f));
        disc (g, c, f);
    }

    // The small knob's fluted body, hub and pointer, turned to angle a.
    void smallLive (juce::Graphics& g, juce::Point<float> c, float R, float a, const LayerSprite& hub)
    {
        const float r = 0.56f * R;
        const float cx = c.x, cy = c.y;
        g.setGradientFill (linear (0xFF3A312A, cx - 0.6f * r, cy - 0.7f * r, 0xFF060505, cx + 0.5f * r, cy + 0.7f * r));
        // A ridge of the fluted outline points along angle a, so the pointer, which ends at 0.92r,
        // stays on the body there although the valleys go in to 0.91r.
        g.fillPath (flutedCircle (r, 12, 0.09f, a), juce::AffineTransform::translation (cx, cy));

        hub.draw (g);

        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xE6));
        radialLine (g, c, a, 0.12f * r, 0.92f * r, 1.7f);
    }

    // The bar knob's shadow, skirt and hub.
    void barUnderlay (juce::Graphics& g, juce::Point<float> centre, float r)
    {
        const float cx = centre.x, cy = centre.y;
        // The shadow starts narrower than the skirt but grows by up to 6.4 units. With r = 30 it
        // reaches 25 units from its own centre against the skirt's 20.4, so a soft edge shows.
        softShadow (g, centre, 0.62f * r, 3.5f);

        g.setGradientFill (linear (0xFF8A867D, cx, cy - 0.7f * r, 0xFF3A3732, cx, cy + 0.7f * r));
        disc (g, centre, 0.68f * r);

        g.setGradientFill (linear (0xFF3A302A, cx - 0.4f * r, cy - 0.5f * r, 0xFF080706, cx + 0.4f * r, cy + 0.5f * r));
        disc (g, centre, 0.52f * r);
    }

    // The bar knob's lever, its scuffs (drawn, or from `hub` when given) and its pointer, turned
    // to angle a.
    void barLive (juce::Graphics& g, juce::Point<float> centre, float r, float a, unsigned int seed,
                  const LayerSprite* hub)
    {
        const float cx = centre.x, cy = centre.y;

        // The lever is drawn pointing up with its pivot at the origin: the tip is at -0.98r, and
        // the curved tail reaches 0.84r, halfway between its ends and its control point.
        juce::Path lever;
        lever.startNewSubPath (-0.27f * r, 0.78f * r);
        lever.lineTo (-0.27f * r, -0.35f * r);
        lever.lineTo (-0.1f * r, -0.98f * r);
        lever.lineTo (0.1f * r, -0.98f * r);
        lever.lineTo (0.27f * r, -0.35f * r);
        lever.lineTo (0.27f * r, 0.78f * r);
        lever.quadraticTo (0.0f, 0.9f * r, -0.27f * r, 0.78f * r);
        lever.closeSubPath();

        // Rotation has to come before translation, or the lever would swing around the component's
        // corner instead of its own pivot. A positive angle turns clockwise here, which matches
        // polar, so lever and pointer line up.
        const auto knob = juce::AffineTransform::rotation (a).translated (cx, cy);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
        // The offset is added after the rotation, so the shadow falls down and to the right at
        // every angle.
        g.fillPath (lever, knob.translated (1.5f, 2.5f));
        // Screen-space gradient: the light falls from the top left whatever the rotation.
        g.setGradientFill (linear (0xFF40352E, cx - 0.5f * r, cy - 0.6f * r, 0xFF050404, cx + 0.5f * r, cy + 0.6f * r));
        g.fillPath (lever, knob);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x17));
        g.strokePath (lever, juce::PathStrokeType (0.8f), knob);

        // drawBar passes null because it is static and has no hub map to draw from; drawRotaryLive
        // passes the picture. Radius 0.6r, the seed and the count of 5 must match what hubOf
        // renders, or the two routes would show different scuffs.
        if (hub != nullptr)
            hub->draw (g);
        else
            scuffs (g, centre, 0.6f * r, seed, 5);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x8C));
        radialLine (g, centre, a, 0.1f * r, 0.92f * r, 0.09f * r);
        g.setColour (ui::silk.withAlpha ((juce::uint8) 0xE6));
        radialLine (g, centre, a, 0.12f * r, 0.9f * r, 0.05f * r);
    }

} // namespace

//==============================================================================
void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float offset)
{
    // The shadow moves 0.4 of the offset sideways and all of it down: an offset of 4 shifts it by
    // 1.6 and 4 units.
    const juce::Point<float> c { centre.x + 0.4f * offset, centre.y + offset };
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x14));
    // Four faint discs pile up into a soft edge. Each has about 8 percent black, so the outermost
    // band stays at 8 percent and the middle, under all four, reaches about 28. The growth is in
    // fixed units and does not scale with the radius.
    for (auto grow : { 6.4f, 4.8f, 3.2f, 1.6f })
        disc (g, c, radius + grow);
}

// Returns a closed outline around the origin, to be moved into place by the caller. `flutes` must
// be at least 1, since 0 would divide zero by zero. With rotation 0 a ridge points to 12 o'clock.
juce::Path flutedCircle (float radius, int flutes, float depth, float rotation)
{
    juce::Path p;
    // Fourteen steps per flute put a point exactly on each valley, seven steps after the ridge; an
    // odd number would miss the valley's lowest point. Eighteen flutes make 252 segments.
    const int steps = 14 * flutes;
    for (int i = 0; i <= steps; ++i)
    {
        const float theta = ((float) i / (float) steps) * twoPi;
        // The absolute cosine peaks once per flute and also lets an odd flute count close without
        // a jump. The power 0.6 broadens the ridges and sharpens the valleys. The radius runs from
        // (1 - depth) * radius to radius, so a depth of 0.07 cuts in by 7 percent.
        const float rho =
            ((1.0f - depth) + std::pow (std::abs (std::cos (theta * (float) flutes * 0.5f)), 0.6f) * depth) * radius;
        const juce::Point<float> pt { rho * std::sin (theta + rotation), -rho * std::cos (theta + rotation) };
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    p.closeSubPath();
    return p;
}

void scuffs (juce::Graphics& g, juce::Point<float> centre, float radius, unsigned int seed, int count)
{
    // Seeding from the argument makes every repaint draw the same marks; otherwise they would jump
    // about on each paint. The four draws below are taken in a fixed order, and reordering or
    // adding one changes every existing pattern.
    juce::Random random ((juce::int64) (juce::uint64) seed);
    for (int k = 0; k < count; ++k)
    {
        const float rho = (0.3f + 0.6f * random.nextFloat()) * radius;
        const float s = twoPi * random.nextFloat();
        // The arc spans 0.2 to 0.8 radians, roughly 11 to 46 degrees, at 0.3 to 0.9 of the radius.
        const float e = s + 0.2f + 0.6f * random.nextFloat();
        const float alpha = 0.05f + 0.07f * random.nextFloat();
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, rho, rho, 0.0f, s, e, true);
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.strokePath (arc, juce::PathStrokeType (0.6f));
    }
}

//==============================================================================
AnalogLookAndFeel::AnalogLookAndFeel()
{
    // These are defaults held by the look; a component that sets one of the same ids on itself
    // takes precedence when it looks the colour up.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF2B302B));
    setColour (juce::PopupMenu::textColourId, ui::silk);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ui::amber.withAlpha ((juce::uint8) 0xD9));
    setColour (juce::PopupMenu::highlightedTextColourId, ui::ink);
    setColour (juce::ComboBox::textColourId, ui::ink);
    setColour (juce::ComboBox::arrowColourId, ui::ink);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFF2B302B));
    setColour (juce::TooltipWindow::textColourId, ui::silk);
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xFF111111));
}

// The dial is the largest circle that fits the box, centred in it: a box of 80 by 100 at (10, 20)
// gives R = 40 and centre (50, 70). The seed follows the slider's name, so its scuffs stay the
// same between runs of painting, and unnamed sliders share seed 17.
AnalogLookAndFeel::Dial::Dial (int x, int y, int width, int height, juce::Slider& slider)
    : style (knobStyleOf (slider)),
      seed (slider.getName().isEmpty() ? 17u : tex::seedOf (slider.getName())),
      R ((float) std::min (width, height) / 2.0f),
      centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f)
{
}

bool AnalogLookAndFeel::HubKey::operator== (const HubKey& o) const
{
    // The comparison is exact on purpose: the picture is made for one centre, size and pixel
    // scale, so even a slight change to the box calls for another one.
    return style == o.style && seed == o.seed && juce::exactlyEqual (R, o.R) && centre == o.centre
           && juce::exactlyEqual (pixelScale, o.pixelScale);
}

SharedCache<AnalogLookAndFeel::HubKey, LayerSprite, juce::String>& AnalogLookAndFeel::hubSprites()
{
    // A function-local static is built on first use and shared by every AnalogLookAndFeel in the
    // process.
    static SharedCache<HubKey, LayerSprite, juce::String> cache;
    return cache;
}

int AnalogLookAndFeel::hubPicturesHeld() { return hubSprites().held(); }

const juce::Identifier AnalogLookAndFeel::underlayOnBackground { "underlayOnBackground" };

void AnalogLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A slider without the property yields an empty var, which reads as false, so both layers are
    // drawn by default.
    if (! slider.getProperties()[underlayOnBackground])
        drawRotaryUnderlay (g, x, y, width, height, rotaryStartAngle, rotaryEndAngle, slider);
    drawRotaryLive (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

// Takes no slider position: what is painted here may sit on a background that is not repainted
// when the value changes. Anything that depends on the value belongs in drawRotaryLive.
void AnalogLookAndFeel::drawRotaryUnderlay (juce::Graphics& g, int x, int y, int width, int height,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const Dial d (x, y, width, height, slider);
    const float range = rotaryEndAngle - rotaryStartAngle;
    switch (d.style)
    {
        case KnobStyle::big: return bigUnderlay (g, d.centre, d.R, rotaryStartAngle, range);
        case KnobStyle::selector:
            drawSelectorTicks (g, d.centre, 0.66f * d.R, rotaryStartAngle, range, slider);
            return barUnderlay (g, d.centre, 0.66f * d.R);
        case KnobStyle::small: return smallUnderlay (g, d.centre, d.R, rotaryStartAngle, range);
        case KnobStyle::bar:
        {
            // The bar and selector body is 0.66 of the dial, a factor repeated in drawRotaryLive
            // and in hubOf. With R = 50, r is 33 and the scale runs from about 34.3 to 39.6.
            const float r = 0.66f * d.R;
            plainScale (g, d.centre, rotaryStartAngle, range, 1.04f * r, 1.2f * r);
            return barUnderlay (g, d.centre, r);
        }
    }
}

void AnalogLookAndFeel::drawRotaryLive (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const Dial d (x, y, width, height, slider);
    const float range = rotaryEndAngle - rotaryStartAngle;
    // sliderPos is the proportion of the travel, 0 to 1. From 1.2 pi to 2.8 pi, a position of 0.5
    // gives 2 pi, straight up.
    const float a = rotaryStartAngle + sliderPos * range;
    const auto& hub = hubOf (g, d, slider.getName());
    switch (d.style)
    {
        case KnobStyle::big: return bigLive (g, d.centre, d.R, a, hub);
        case KnobStyle::selector:
            drawSelectorNumerals (g, d.centre, 0.66f * d.R, rotaryStartAngle, range, slider);
            return barLive (g, d.centre, 0.66f * d.R, a, d.seed, &hub);
        case KnobStyle::small: return smallLive (g, d.centre, d.R, a, hub);
        case KnobStyle::bar: return barLive (g, d.centre, 0.66f * d.R, a, d.seed, &hub);
    }
}

// Returns the dial's hub picture, renewing it when the key no longer matches. The reference points
// into `hubs` and holds only until that name's entry is replaced, so use it within the current
// paint.
const LayerSprite& AnalogLookAndFeel::hubOf (juce::Graphics& g, const Dial& d, const juce::String& name)
{
    // The scale factor comes from the context being painted, so moving to a display of another
    // density makes a new picture at its resolution.
    const HubKey key { d.style, d.seed, d.R, d.centre, g.getInternalContext().getPhysicalPixelScaleFactor() };
    // A name seen for the first time gets an entry with a null sprite, which is why the null test
    // comes before the key test. Sliders that share a name share this slot, so names need to
    // differ within one look for a picture to stay held.
    auto& held = hubs[name];
    if (held.sprite == nullptr || ! (held.key == key))
    {
        held.key = key;
        // Kept while the processors keep the face background, so a later editor finds it made.
        held.sprite = hubSprites().obtain (key, name, [&] {
            // The lambdas capture locals by reference, so the cache has to run them before obtain
            // returns.
            const auto r = traitsOf (d.style).hubRadius * d.R;
            // One extra unit on each side leaves room for the smoothed edge: a hub radius of 21
            // gives a box 44 wide. The painter uses the dial's own centre, the same coordinates as
            // the live layer.
            return LayerSprite::make (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (d.centre).expanded (1.0f),
                                      key.pixelScale, [&] (juce::Graphics& sg) {
                                          switch (d.style)
                                          {
                                              case KnobStyle::big: return bigHub (sg, d.centre, d.R, d.seed);
                                              case KnobStyle::small: return smallHub (sg, d.centre, d.R);
                                              case KnobStyle::bar:
                                              case KnobStyle::selector:
                                                  return scuffs (sg, d.centre, 0.6f * 0.66f * d.R, d.seed, 5);
                                          }
                                      });
        });
    }
    return *held.sprite;
}

// Here r is the bar's own radius, not the dial's, so the 0.66 factor is not applied. No scale is
// drawn, and the scuffs are painted afresh on each call.
void AnalogLookAndFeel::drawBar (juce::Graphics& g, juce::Point<float> centre, float r, float a, unsigned int seed)
{
    barUnderlay (g, centre, r);
    barLive (g, centre, r, a, seed, nullptr);
}

//==============================================================================
void AnalogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A margin of one unit is kept on each side, and the clamp stops a button narrower than 2
    // units from giving a negative radius. A button of 40 by 40 gives R = 19 around (20, 20).
    const float iw = std::max (0.0f, (float) button.getWidth() - 2.0f);
    const float ih = std::max (0.0f, (float) button.getHeight() - 2.0f);
    const float R = std::min (iw, ih) / 2.0f;
    const juce::Point<float> c { iw / 2.0f + 1.0f, ih / 2.0f + 1.0f };
    const float cx = c.x, cy = c.y;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    disc (g, { cx + 0.8f, cy + 1.8f }, R);

    g.setGradientFill (linear (0xFF8B877E, cx, cy - R, 0xFF35322E, cx, cy + R));
    disc (g, c, R);

    const float r = (shouldDrawButtonAsDown ? 0.70f : 0.74f) * R;
    g.setGradientFill (linear (shouldDrawButtonAsDown ? 0xFF141210 : 0xFF3A322B, cx - 0.5f * r, cy - 0.6f * r,
                               0xFF050404, cx + 0.5f * r, cy + 0.7f * r));
    // The pressed cap sinks by one unit.
    disc (g, { cx, shouldDrawButtonAsDown ? cy + 1.0f : cy }, r);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
        disc (g, c, r);
    }

    // Keyboard focus: a thin amber ring on the bezel, as the switches show it.
    if (button.hasKeyboardFocus (false))
    {
        // The ring's radius is 0.87R, midway between the raised cap's edge at 0.74R and the rim at
        // R. A wide faint stroke under a thin strong one gives it a glow.
        const auto ring = juce::Rectangle<float> (1.74f * R, 1.74f * R).withCentre (c);
        g.setColour (ui::amber.withAlpha ((juce::uint8) 0x38));
        g.drawEllipse (ring, 3.0f);
        g.setColour (ui::amber.withAlpha ((juce::uint8) 0xB3));
        g.drawEllipse (ring, 1.2f);
    }
}

void AnalogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    // The button's text is not written out but picks the direction: "<" points left and anything
    // else right. The arrow drops by one unit when pressed, to move with the cap in
    // drawButtonBackground.
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f + (shouldDrawButtonAsDown ? 1.0f : 0.0f);
    const float s = 0.16f * h;

    juce::Path arrow;
    if (button.getButtonText() == "<")
        arrow.addTriangle (cx - s, cy, cx + 0.8f * s, cy - s, cx + 0.8f * s, cy + s);
    else
        arrow.addTriangle (cx + s, cy, cx - 0.8f * s, cy - s, cx - 0.8f * s, cy + s);

    g.setColour (ui::silk.withAlpha ((juce::uint8) 0xD9));
    g.fillPath (arrow);
}

void AnalogLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font AnalogLookAndFeel::getPopupMenuFont() { return ui::mono (15.0f, false); }

void AnalogLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const float w = (float) width, h = (float) height;
    g.setColour (juce::Colour (0xFF1D1C1A));
    g.fillRect (0.0f, 0.0f, w, h);

    // The paper sits inside a frame 3 units wide; the clamp keeps its size from going negative in
    // a box under 6 units.
    const float iw = std::max (0.0f, w - 6.0f), ih = std::max (0.0f, h - 6.0f);
    g.setGradientFill (linear (0xFFD8C99B, 3.0f, 3.0f, 0xFFB7A571, 3.0f + iw, 3.0f + ih));
    g.fillRect (3.0f, 3.0f, iw, ih);

    // Fixed seed: every box shows the same stains, scaled to its size.
    for (juce::uint32 k = 0; k < 40; ++k)
    {
        const float a = tex::hash01 (77, k, 1), b = tex::hash01 (77, k, 2);
        const float c = tex::hash01 (77, k, 3), d = tex::hash01 (77, k, 4);
        // Only the stains' positions follow the box; their size is in fixed units, so a larger box
        // spreads the same spots further apart.
        const float size = 1.0f + 4.0f * c;
        // The literal has no alpha of its own, so withAlpha supplies all of the opacity.
        g.setColour (juce::Colour (0x6B4A22u).withAlpha (0.08f + 0.12f * d));
        g.fillEllipse (3.0f + a * iw, 3.0f + b * ih, size, size);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, iw, ih), 1.0f);

    juce::Path arrow;
    // The arrow fills the strip from w - 20 to w - 10; positionComboBoxText ends the label at w -
    // 20 to leave it free.
    arrow.addTriangle (w - 20.0f, h / 2.0f - 2.5f, w - 10.0f, h / 2.0f - 2.5f, w - 15.0f, h / 2.0f + 3.5f);
    g.setColour (ui::ink.withAlpha ((juce::uint8) 0xCC));
    g.fillPath (arrow);

    // Keyboard focus: the knobs' amber rule, along the bottom of the frame.
    if (box.hasKeyboardFocus (true))
    {
        // Centred 1.5 units above the bottom edge, the 3-unit stroke covers exactly the frame's
        // lower strip and stays off the paper.
        const juce::Line<float> rule { 8.0f, h - 1.5f, w - 8.0f, h - 1.5f };
        g.setColour (ui::amber.withAlpha ((juce::uint8) 0x38));
        g.drawLine (rule, 3.0f);
        g.setColour (ui::amber.withAlpha ((juce::uint8) 0xD9));
        g.drawLine (rule, 1.5f);
    }
}

juce::Font AnalogLookAndFeel::getComboBoxFont (juce::ComboBox&) { return ui::mono (16.0f, true); }

void AnalogLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts at 8 and is 28 narrower than the box: in a box 150 wide it ends at 130,
    // where the arrow begins.
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    // juce::Label repaints only when the font or justification differs.
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace zr
