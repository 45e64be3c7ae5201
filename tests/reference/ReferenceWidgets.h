/*
 * Paints a band display and a VU meter into a given graphics context, back to front, from the
 * state the widget holds at that moment. The band painter first copies the parameter values and
 * edge states into one struct, which the widget's own split drawing later takes. The meter painter
 * asks the meter for its window, pivot, radius and numeral layout, so those parts are shared with
 * the widget and not checked independently. Many layers are translucent, so their order is part of
 * the picture. Inside the screen or window a saved clip holds the drawing in, and the outline
 * follows once that clip is gone.
 */
#pragma once

// The band display and the VU meter drawn the plain way, every layer built and filled on every
// paint as the drawing is described: the pictures the widgets' own paints are held to.

#include "PluginProcessor.h"
#include "face/Texture.h"
#include "state/ParamIds.h"
#include "face/Widgets.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace zr::reference
{
namespace detail
{
    // Replaces the colour's alpha by a byte, so 0x80 is about half opaque. The byte parameter type
    // also selects JUCE's byte overload over the float one, which expects 0 to 1.
    inline juce::Colour displayAlpha (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }
    // Radians clockwise from straight up: the scale runs from about -37 to +37 degrees.
    constexpr float halfSweep = 0.6457718f;
    // About 13.7 degrees, where the black arc ends and the red one starts. It has to agree with
    // the angle the meter gives for 0 dB, or the 0 tick leaves the join.
    constexpr float zeroDbAngle = 0.2398311f;
    constexpr int gridFrequencies[] { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    // Angle 0 points straight up and positive angles turn clockwise, as in JUCE's addCentredArc,
    // so ticks and needle line up with the arcs.
    inline juce::Point<float> onRay (juce::Point<float> pivot, float radius, float angle)
    {
        // The cosine is negated because y grows downwards: radius 100 at 0.6457718 gives an offset
        // of about (60.2, -79.9).
        return pivot + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
    }

    // Gathers all that varies in the band drawing. The values are loaded one after another, so a
    // parameter changed meanwhile by another thread may appear beside older ones.
    inline zr::BandDisplay::Shown readValues (const zr::BandDisplay& d)
    {
        // The id must exist in the state: the result of the lookup is dereferenced at once.
        auto raw = [&d] (const juce::String& id) { return d.state.getRawParameterValue (id)->load(); };
        zr::BandDisplay::Shown v;
        for (size_t e = 0; e < 5; ++e)
            v.edges[e] = raw (zr::id::edges[e]);
        v.input = raw (zr::id::input);
        for (int n = 1; n <= 4; ++n)
        {
            // Parameter ids count bands from 1, the arrays from 0.
            const auto b = (size_t) n - 1;
            v.drive[b] = raw (zr::id::band ("drive", n));
            v.mix[b] = raw (zr::id::band ("bmix", n));
            v.mute[b] = raw (zr::id::band ("mute", n));
            v.solo[b] = raw (zr::id::band ("solo", n));
            v.shape[b] = raw (zr::id::band ("shape", n));
        }
        v.hover = d.hoverEdge;
        v.drag = d.dragEdge;
        return v;
    }

    // One long function on purpose, as is paintMeter: the plain drawing top to bottom,
    // layer after layer, is what the widget's cached and partial paints are held to.
    inline void paintBandDisplay (juce::Graphics& g, const zr::BandDisplay& d)
    {
        using juce::Colour;
        namespace Colours = juce::Colours;

        const auto v = readValues (d);
        const auto w = (float) d.getWidth();
        const auto h = (float) d.getHeight();
        // Inset 20 at the sides and 10 above and below, so a 400 by 200 widget has a 360 by 180
        // screen. The clamps turn a widget that is too small into an empty screen instead of a
        // negative size.
        const juce::Rectangle<float> screen { 20.0f, 10.0f, juce::jmax (w - 40.0f, 0.0f),
                                              juce::jmax (h - 20.0f, 0.0f) };
        const auto sw = screen.getWidth();
        const auto sh = screen.getHeight();
        // Centre and top-left corner span the radial gradients of both screen and vignette, so
        // each reaches its outer colour exactly in the corners.
        const auto centre = screen.getCentre();
        const juce::Point<float> corner { 20.0f, 10.0f };

        // Case, its wear and its screws; the case outlines have the screen's inside cut out (the
        // opaque screen covers it), so only what shows is filled.
        g.setColour (displayAlpha (Colours::black, 0x80));
        // The shadow goes first: the opaque case then hides all but what sticks out at the right
        // and bottom.
        g.fillRoundedRectangle (1.5f, 3.0f, w, h, 9.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xFF23201D), 0.0f, 0.0f, Colour (0xFF080706), 0.0f, h, false));
        // Filled whole, middle included; the opaque screen gradient paints over it later.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 9.0f);
        zr::tex::scratches (g, { 3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, 14, 991u,
                            0.45f);
        zr::tex::rustyScrew (g, { 10.0f, 10.0f }, 3.8f, 0.4f, 11u);
        zr::tex::rustyScrew (g, { w - 10.0f, 10.0f }, 3.8f, 1.7f, 12u);
        zr::tex::rustyScrew (g, { 10.0f, h - 10.0f }, 3.8f, 2.6f, 13u);
        zr::tex::rustyScrew (g, { w - 10.0f, h - 10.0f }, 3.8f, 0.9f, 14u);

        // Screen.
        if (! screen.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient (Colour (0xFF0F2A18), centre, Colour (0xFF020704), corner, true));
            g.fillRoundedRectangle (screen, 16.0f);
        }

        // The plot lies 16 inside the screen at each side, 24 below its top and 22 above its
        // bottom, which leaves room for the labels. A screen height of 180 gives a plot height of
        // 134, from 34 to 168; at 46 or less the clamps make it 0.
        const juce::Rectangle<float> plot {
            36.0f, 34.0f, juce::jmax (sw - 32.0f, 0.0f),
            juce::jmax (juce::jmax (juce::jmax (sh - 24.0f, 0.0f) - 10.0f, 0.0f) + 22.0f - 34.0f, 0.0f)
        };
        // Logarithmic axis: the divisor is ln (22000 / 20), so 20 Hz falls on the left edge and 22
        // kHz on the right. 1 kHz lies at ln 50 / 7.003, about 0.56 of the width. The frequency
        // must be above 0.
        const auto x = [&plot] (float hz) {
            return plot.getX() + plot.getWidth() * std::log (hz / 20.0f) / 7.0030656f;
        };

        {
            // Limits the clip to this block, so that the outline after it can show its outer half
            // as well.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path screenShape;
            screenShape.addRoundedRectangle (screen, 16.0f);
            g.reduceClipRegion (screenShape);

            const auto plotBottom = plot.getBottom();
            const auto plotRight = plot.getRight();

            // Frequency grid with its labels.
            g.setColour (displayAlpha (zr::ui::phosphor, 0x21));
            // Dashes of 2 with gaps of 2. The cast drops the fraction to hit one pixel column: in
            // a plot 328 wide, 50 Hz comes to 78.9 and is drawn at 78.
            for (int f : gridFrequencies)
                for (auto y = plot.getY(); y < plotBottom; y += 4.0f)
                    g.drawVerticalLine ((int) x ((float) f), y, y + 2.0f);

            g.setFont (zr::ui::mono (11.0f, true));
            g.setColour (displayAlpha (zr::ui::phosphor, 0x73));
            for (int f : gridFrequencies)
            {
                // The integer division is exact for the listed values; an entry such as 1500 would
                // be labelled 1k.
                const auto text = f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k";
                g.drawText (text, juce::Rectangle<float> (x ((float) f) - 15.0f, plotBottom + 4.0f, 30.0f, 10.0f),
                            juce::Justification::centred, true);
            }

            g.setColour (displayAlpha (zr::ui::phosphor, 0x66));
            g.drawText ("Hz", juce::Rectangle<float> (plotRight - 22.0f, plot.getY() - 12.0f, 24.0f, 10.0f),
                        juce::Justification::centredRight, true);

            g.setColour (displayAlpha (zr::ui::phosphor, 0x1A));
            // Only the inner quarter lines: 0 and 4 would fall on the plot's own top and bottom.
            for (int k = 1; k <= 3; ++k)
                g.drawHorizontalLine ((int) (plot.getY() + plot.getHeight() * (float) k / 4.0f), plot.getX(),
                                      plotRight);

            // Bands and edges: the values are read here, the drawing is the widget's own.
            zr::BandDisplay::paintSplit (g, plot, v);

            // Phosphor specks, scan lines, vignette, reflection and burn.
            for (uint32_t i = 0; i < 160; ++i)
            {
                // Position and strength come from the loop index and a fixed number, not from a
                // random generator, so the specks stay put between paints. The last argument keeps
                // the three values apart.
                const auto ux = zr::tex::hash01 (4242u, i, 1u);
                const auto uy = zr::tex::hash01 (4242u, i, 2u);
                const auto ua = zr::tex::hash01 (4242u, i, 3u);
                g.setColour (zr::ui::phosphor.withAlpha (0.04f + 0.08f * ua));
                g.fillRect (juce::Rectangle<float> (20.0f + ux * sw, 10.0f + uy * sh, 1.0f, 1.0f));
            }

            // Darkens every second row by about 18 %, over the grid, labels and bands already
            // drawn.
            g.setColour (displayAlpha (Colours::black, 0x2E));
            for (auto y = 10.0f; y < 10.0f + sh; y += 2.0f)
                g.drawHorizontalLine ((int) y, 20.0f, 20.0f + sw);

            // With both sides clamped to 0, centre and corner coincide and a radial gradient would
            // have no radius.
            if (! screen.isEmpty())
            {
                g.setGradientFill (juce::ColourGradient (Colours::transparentBlack, centre,
                                                         displayAlpha (Colours::black, 0x8C), corner, true));
                g.fillRect (screen);

                // Both ends share one x, so the fade is vertical. The shape ends before the fade
                // does: at screen height 180 it stops at 82.6 while the fade runs to 100, which
                // leaves a faint lower edge.
                g.setGradientFill (juce::ColourGradient (displayAlpha (Colours::white, 0x12), 20.0f, 10.0f,
                                                         Colours::transparentWhite, 20.0f, centre.y, false));
                g.fillRoundedRectangle ({ 30.0f, 13.0f, juce::jmax (sw - 20.0f, 0.0f),
                                          juce::jmax (0.42f * sh - 6.0f, 0.0f) },
                                        10.0f);
            }

            g.setColour (Colour (0x1F3B2A12));
            // Reaches 10 below the screen's bottom, where the clip cuts it off.
            g.fillEllipse (20.0f + sw - 160.0f, 10.0f + sh - 50.0f, 140.0f, 60.0f);
        }

        // Drawn after the clip is restored and over everything else, so the line covers the edge
        // of the clipped layers.
        g.setColour (Colours::black);
        g.drawRoundedRectangle (screen, 16.0f, 2.5f);
    }

    inline void paintMeter (juce::Graphics& g, const zr::VUMeter& m)
    {
        using juce::Colour;
        namespace Colours = juce::Colours;

        const auto w = (float) m.getWidth();
        const auto h = (float) m.getHeight();
        // Window, pivot and radius are the meter's own; the sizes below are mostly fractions of
        // them, so the dial scales with the widget.
        const auto dial = m.dialWindow();
        const auto W = dial.getWidth();
        const auto H = dial.getHeight();
        const auto p = m.pivot();
        const auto R = m.scaleRadius();
        // The wear depends on the texts: the name sets screws, stains and dust, the caption the
        // scratches. Meters with different texts can thus look different, while one meter repeats
        // its pattern.
        const auto sName = zr::tex::seedOf (m.name);
        const auto sCaption = zr::tex::seedOf (m.caption);
        using zr::VUMeter;

        // Case, wear and screws; the opaque dial covers the window, so the case outlines leave it out.
        g.setColour (displayAlpha (Colours::black, 0x80));
        g.fillRoundedRectangle (1.5f, 3.0f, w, h, 5.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xFF2A2622), 0.0f, 0.0f, Colour (0xFF0A0908), 0.0f, h, false));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
        zr::tex::scratches (g, { 4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f) }, 10, sCaption,
                            0.5f);
        zr::tex::rustyScrew (g, { 9.0f, 9.0f }, 3.6f, 0.6f, sName + 1u);
        zr::tex::rustyScrew (g, { w - 9.0f, 9.0f }, 3.6f, 2.1f, sName + 2u);
        zr::tex::rustyScrew (g, { 9.0f, h - 9.0f }, 3.6f, 1.3f, sName + 3u);
        zr::tex::rustyScrew (g, { w - 9.0f, h - 9.0f }, 3.6f, 0.2f, sName + 4u);

        // An empty window has nothing to show behind the glass.
        if (! dial.isEmpty())
        {
            juce::Graphics::ScopedSaveState saved (g);
            // Rounded outwards to whole pixels, so a fractional window edge is not cut short; the
            // outline drawn last covers the rim.
            g.reduceClipRegion (dial.getSmallestIntegerContainer());

            const auto left = dial.getX();
            const auto top = dial.getY();

            // Radial, lightest above the middle and darkest at the bottom corners.
            g.setGradientFill (juce::ColourGradient (Colour (0xFFEADCAD), left + 0.5f * W, top + 0.3f * H,
                                                     Colour (0xFFBFA76D), left, top + H, true));
            g.fillRect (dial);

            for (uint32_t i = 0; i < 60; ++i)
            {
                const auto s = 0.8f + 5.0f * zr::tex::hash01 (sName, i, 3u);
                // The literal has no alpha byte and would be fully transparent by itself;
                // withAlpha makes it visible.
                g.setColour (Colour (0x5D3D18u).withAlpha (0.05f + 0.1f * zr::tex::hash01 (sName, i, 4u)));
                g.fillEllipse (left + zr::tex::hash01 (sName, i, 1u) * W, top + zr::tex::hash01 (sName, i, 2u) * H, s,
                               s);
            }

            juce::Path arc;
            arc.addCentredArc (p.x, p.y, R, R, 0.0f, -halfSweep, zeroDbAngle, true);
            g.setColour (zr::ui::ink);
            g.strokePath (arc, juce::PathStrokeType (1.2f));

            juce::Path redZone;
            // A stroke of 5 around R + 3 covers R + 0.5 to R + 5.5, just outside the black arc's
            // line.
            redZone.addCentredArc (p.x, p.y, R + 3.0f, R + 3.0f, 0.0f, zeroDbAngle, halfSweep, true);
            g.setColour (zr::ui::redPaint);
            g.strokePath (redZone, juce::PathStrokeType (5.0f));

            constexpr int levels[] { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 };
            for (const auto level : levels)
            {
                // A level becomes a position first and then an angle, so the scale's uneven
                // spacing rests with the meter.
                const auto theta = VUMeter::angleOf (VUMeter::positionOf ((float) level));
                g.setColour (level > 0 ? zr::ui::redPaint : zr::ui::ink);
                g.drawLine ({ onRay (p, R, theta), onRay (p, R + 0.09f * H, theta) }, 1.3f);
            }

            // The numerals where the meter's own layout puts them, all in its one font.
            const auto numerals = m.numerals();
            const auto layout = m.layoutNumerals (zr::ui::font (0.13f * H, true));
            g.setFont (layout.font);
            for (size_t i = 0; i < numerals.size(); ++i)
            {
                // The layout can drop numerals; its flags and boxes share the index of the numeral
                // list.
                if (! layout.shown[i])
                    continue;
                // Only texts with a plus sign are red, which matches the ticks, where 0 is still
                // ink.
                g.setColour (numerals[i].text.startsWith ("+") ? zr::ui::redPaint : zr::ui::ink);
                g.drawText (numerals[i].text, layout.boxes[i], juce::Justification::centred, true);
            }

            // Every half decibel above -7, every whole one below.
            g.setColour (displayAlpha (zr::ui::ink, 0xB2));
            // k = 46 gives +3, and an even k is a whole decibel: k = 25 (-7.5) is skipped, 26 (-7)
            // and 27 (-6.5) are drawn. At the main levels these marks lie on top of the longer
            // ticks, red ones included, so the order shows.
            for (int k = 0; k <= 46; ++k)
            {
                const auto v = -20.0f + 0.5f * (float) k;
                if (v > -7.0f || k % 2 == 0)
                {
                    const auto theta = VUMeter::angleOf (VUMeter::positionOf (v));
                    g.drawLine ({ onRay (p, R, theta), onRay (p, R + 0.045f * H, theta) }, 0.7f);
                }
            }

            g.setColour (zr::ui::ink);
            g.setFont (zr::ui::font (0.22f * H, true));
            g.drawText ("dB", juce::Rectangle<float> (left, top + 0.48f * H, W, 0.38f * H),
                        juce::Justification::centred, true);

            // Inset 7 at the sides and 4 above and below for a window cornered at (18, 15). That
            // corner is written out here, in the crack and in the final outline, so the three must
            // move together.
            const juce::Rectangle<float> printArea { 25.0f, 19.0f, juce::jmax (W - 14.0f, 0.0f),
                                                     juce::jmax (H - 8.0f, 0.0f) };
            g.setFont (zr::ui::font (0.14f * H, true));
            g.drawText (m.caption, printArea, juce::Justification::bottomLeft, true);
            g.setFont (zr::ui::font (0.085f * H, false));
            g.drawText ("M4762  1,5", printArea, juce::Justification::bottomRight, true);

            // The needle value goes straight to angleOf, so it is already a position, not
            // decibels.
            const auto thetaN = VUMeter::angleOf (m.needle);
            // Starts away from the pivot and passes the arc: for R = 100 it spans 30 to 115.
            const juce::Line<float> needleLine { onRay (p, 0.3f * R, thetaN), onRay (p, 1.15f * R, thetaN) };
            const juce::Point<float> shadowOffset { 2.5f, 2.0f };
            g.setColour (displayAlpha (Colours::black, 0x33));
            g.drawLine ({ needleLine.getStart() + shadowOffset, needleLine.getEnd() + shadowOffset }, 1.4f);
            g.setColour (Colour (0xFF121110));
            g.drawLine (needleLine, 1.4f);

            // Shades only the lower half, needle included, and fades out at half height.
            g.setGradientFill (juce::ColourGradient (Colour (0x473B2A12), left, top + H, Colours::transparentBlack,
                                                     left, top + 0.5f * H, false));
            g.fillRect (dial);

            for (uint32_t i = 0; i < 90; ++i)
            {
                // Uses the numbers 7 to 9 where the stains used 1 to 4; with the same ones the
                // dust would sit on the stains.
                g.setColour (Colours::white.withAlpha (0.08f + 0.12f * zr::tex::hash01 (sName, i, 9u)));
                g.fillEllipse (left + zr::tex::hash01 (sName, i, 7u) * W, top + zr::tex::hash01 (sName, i, 8u) * H,
                               0.9f, 0.9f);
            }

            g.setGradientFill (juce::ColourGradient (displayAlpha (Colours::white, 0x17), left + 0.75f * W,
                                                     top + 0.35f * H, Colours::transparentWhite, left + 0.95f * W,
                                                     top + 0.6f * H, true));
            // Centred on the gradient's own centre, (0.75 W, 0.35 H).
            g.fillEllipse (left + 0.58f * W, top + 0.1f * H, 0.34f * W, 0.5f * H);

            // The crack: a run of three segments from the window's left edge, with a branch
            // from its first bend downwards, given as fractions of the window from its corner
            // (18, 15). A thicker dark copy, offset down and right, is its shadow; the thin light
            // line lies on top.
            if (m.cracked)
            {
                const std::vector<std::vector<std::pair<float, float>>> runs {
                    { { 0.0f, 0.22f }, { 0.16f, 0.3f }, { 0.27f, 0.27f }, { 0.41f, 0.42f } },
                    { { 0.16f, 0.3f }, { 0.2f, 0.5f } },
                };
                // Builds the same crack at a given offset, once for the shadow and once for the
                // light line.
                auto crackAt = [&] (float dx, float dy) {
                    juce::Path path;
                    for (const auto& run : runs)
                        for (size_t i = 0; i < run.size(); ++i)
                        {
                            const juce::Point<float> q { 18.0f + run[i].first * W + dx,
                                                         15.0f + run[i].second * H + dy };
                            // A new sub-path per run; otherwise a line would join the first run's
                            // end to the start of the branch.
                            if (i == 0)
                                path.startNewSubPath (q);
                            else
                                path.lineTo (q);
                        }
                    return path;
                };
                g.setColour (Colour (0x59000000));
                g.strokePath (crackAt (0.6f, 0.8f), juce::PathStrokeType (1.1f));
                g.setColour (Colour (0x8CFFFFFF));
                g.strokePath (crackAt (0.0f, 0.0f), juce::PathStrokeType (0.6f));
            }

            // The last layer inside the window, so this sheen also lies over needle and crack.
            g.setGradientFill (juce::ColourGradient (displayAlpha (Colours::white, 0x1F), left, top,
                                                     Colours::transparentWhite, left + 0.4f * W, top + H, false));
            g.fillRect (juce::Rectangle<float> (left, top, juce::jmax (0.45f * W, 0.0f), H));
        }

        g.setColour (displayAlpha (Colours::black, 0xBF));
        // The line of 2 lies inside this rectangle, so it covers one pixel on either side of the
        // window's edge.
        g.drawRect (juce::Rectangle<float> (17.0f, 14.0f, juce::jmax (W + 2.0f, 0.0f), juce::jmax (H + 2.0f, 0.0f)),
                    2.0f);
    }
} // namespace detail

using detail::paintBandDisplay;
using detail::paintMeter;
} // namespace zr::reference
