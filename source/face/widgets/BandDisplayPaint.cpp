/*
 * Paints the band display from two kinds of material: layers that depend only on size and pixel
 * scale, made once and replayed, and the spectrum, bands, cut zones and edges, drawn from current
 * values. paint() reads the values once, lets prepareFor() bring the layers and `plot` up to date,
 * then draws from back to front: case and screen unless the background carries them, spectrum,
 * split, glass, rim. prepareFor() has to come first, because the later steps read `layers` and
 * `plot`. The layers come from a shared cache keyed by size and scale. paint() also settles
 * `accountedFor` and `stale`, from which repaintChanges() decides between a partial and a whole
 * repaint.
 */
#include "face/widgets/BandDisplay.h"

#include "face/LayerSprite.h"
#include "face/Palette.h"
#include "face/SharedCache.h"
#include "face/texture/SurfaceDetails.h"
#include "face/widgets/BandDisplayAxis.h"
#include "face/widgets/WidgetDrawing.h"

#include <algorithm>
#include <cmath>

// The display's drawing: the layers made once per size, the split drawn on every paint.
namespace zr
{
using namespace banddisplay;

namespace
{
    // All of these lie inside the 20 Hz to 22 kHz axis, so each line and label falls on the plot's
    // width.
    constexpr int gridFrequencies[] { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

    // The case, screen and plot of a display size.
    struct Frame
    {
        float w, h;
        juce::Rectangle<float> screen, plot;

        // Members are initialised in the order they are declared, so `screen` must stay ahead of
        // `plot`, which is worked out from it. A display of 440 x 220 gives a screen at (20, 10)
        // of 400 x 200 and a plot at (36, 34) of 368 x 154.
        Frame (float width, float height) : w (width), h (height), screen (screenArea (w, h)), plot (plotArea (screen))
        {
        }

        float x (float hz) const noexcept { return xOnAxis (plot, hz); }
    };

    // Case, its wear and its screws; the case outlines have the screen's inside cut out (the
    // opaque screen covers it), so only what shows is filled. Then the screen itself.
    RecordedFills caseLayer (const Frame& f, float pixelScale, const juce::Path& caseShadow, const juce::Path& caseFace)
    {
        return RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
            const auto w = f.w, h = f.h;
            // The shadow goes first: the face covers it except where its offset of (1.5, 3) from
            // resized() carries it past the face.
            g.setColour (displayAlpha (juce::Colours::black, 0x80));
            g.fillPath (caseShadow);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF23201D), 0.0f, 0.0f, juce::Colour (0xFF080706),
                                                     0.0f, h, false));
            g.fillPath (caseFace);
            tex::scratches (g, { 3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, 14, 991u,
                            0.45f);
            tex::rustyScrew (g, { 10.0f, 10.0f }, 3.8f, 0.4f, 11u);
            tex::rustyScrew (g, { w - 10.0f, 10.0f }, 3.8f, 1.7f, 12u);
            tex::rustyScrew (g, { 10.0f, h - 10.0f }, 3.8f, 2.6f, 13u);
            tex::rustyScrew (g, { w - 10.0f, h - 10.0f }, 3.8f, 0.9f, 14u);
        });
    }

    // The dashed grid and the level lines (the labels lie outside the plot, clear of them).
    RecordedFills gridLayer (const Frame& f, float pixelScale)
    {
        return RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
            const auto& p = f.plot;
            juce::RectangleList<float> dashes;
            for (int hz : gridFrequencies)
            {
                // Cut to a whole unit, so a dash does not straddle two pixel columns at scale 1.
                // On a plot at 36 and 368 wide, 1000 Hz falls at 241.57 and is drawn at 241.
                const auto dx = (float) (int) f.x ((float) hz);
                // Two units drawn, two left open. Dashes of one line never touch, so merging them
                // in the list would gain nothing.
                for (auto y = p.getY(); y < p.getBottom(); y += 4.0f)
                    dashes.addWithoutMerging ({ dx, y, 1.0f, 2.0f });
            }
            g.setColour (displayAlpha (ui::phosphor, 0x21));
            g.fillRectList (dashes);

            g.setColour (displayAlpha (ui::phosphor, 0x1A));
            // Quarters of the plot's height. A band's block is half the plot high at drive plus
            // input 0 and gains the full height over 48, so the middle line marks 0 and its
            // neighbours stand 12 away on either side.
            for (int k = 1; k <= 3; ++k)
                g.drawHorizontalLine ((int) (p.getY() + p.getHeight() * (float) k / 4.0f), p.getX(), p.getRight());
        });
    }

    std::vector<PreparedText> gridLabelsFor (const Frame& f)
    {
        std::vector<PreparedText> labels;
        // The division is between integers, so a frequency from 1000 up must be a multiple of
        // 1000: 2000 reads "2k", but 1500 would read "1k".
        for (int hz : gridFrequencies)
            labels.emplace_back (ui::mono (11.0f, true), hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k",
                                 juce::Rectangle<float> (f.x ((float) hz) - 15.0f, f.plot.getBottom() + 4.0f, 30.0f,
                                                         10.0f),
                                 juce::Justification::centred, true);
        return labels;
    }

    PreparedText unitLabelFor (const Frame& f)
    {
        const auto& p = f.plot;
        return { ui::mono (11.0f, true),
                 "Hz",
                 { p.getRight() - 22.0f, p.getY() - 12.0f, 24.0f, 10.0f },
                 juce::Justification::centredRight,
                 true };
    }

    // Phosphor specks and scan lines.
    RecordedFills glassUnderLayer (const Frame& f, float pixelScale)
    {
        return RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
            const auto sw = f.screen.getWidth(), sh = f.screen.getHeight();
            // A speck's place across, its place down and its strength come from three hashes that
            // differ only in the last argument. For hashes from 0 to 1 the alpha runs from 0.04 to
            // 0.12. The 20 and 10 here and in the scan lines repeat the screen's corner from
            // screenArea() and must change with it.
            for (uint32_t i = 0; i < 160; ++i)
            {
                const auto ux = tex::hash01 (4242u, i, 1u);
                const auto uy = tex::hash01 (4242u, i, 2u);
                const auto ua = tex::hash01 (4242u, i, 3u);
                g.setColour (ui::phosphor.withAlpha (0.04f + 0.08f * ua));
                g.fillRect (juce::Rectangle<float> (20.0f + ux * sw, 10.0f + uy * sh, 1.0f, 1.0f));
            }

            juce::RectangleList<float> scanLines;
            // A screen without width would fill the list with empty lines; one without height
            // needs no test, as the loop then ends at once.
            if (sw > 0.0f)
                for (auto y = 10.0f; y < 10.0f + sh; y += 2.0f)
                    scanLines.addWithoutMerging ({ 20.0f, (float) (int) y, sw, 1.0f });
            g.setColour (displayAlpha (juce::Colours::black, 0x2E));
            g.fillRectList (scanLines);
        });
    }

    // Then the vignette, from the screen's gradients; then reflection and burn.
    RecordedFills glassOverLayer (const Frame& f, float pixelScale)
    {
        return RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
            const auto& screen = f.screen;
            const auto sw = screen.getWidth(), sh = screen.getHeight();
            if (! screen.isEmpty())
            {
                // The gradient fades out at the screen's centre, but the reflection stops a little
                // above it, so a faint lower edge remains. On a screen 200 high the reflection
                // spans 13 to 91 while the fade ends at 110.
                g.setGradientFill (juce::ColourGradient (displayAlpha (juce::Colours::white, 0x12), 20.0f, 10.0f,
                                                         juce::Colours::transparentWhite, 20.0f, screen.getCentre().y,
                                                         false));
                g.fillRoundedRectangle ({ 30.0f, 13.0f, juce::jmax (sw - 20.0f, 0.0f),
                                          juce::jmax (0.42f * sh - 6.0f, 0.0f) },
                                        10.0f);
            }

            // Placed from the screen's bottom right corner, and 10 units past its bottom; the clip
            // to `screenShape` in prepareLayers() cuts that part off.
            g.setColour (juce::Colour (0x1F3B2A12));
            g.fillEllipse (20.0f + sw - 160.0f, 10.0f + sh - 50.0f, 140.0f, 60.0f);
        });
    }

    RecordedFills rimLayer (const Frame& f, float pixelScale)
    {
        return RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
            // The stroke is centred on the screen's outline, 1.25 units to each side, and so
            // covers the seam between case and screen.
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (f.screen, 16.0f, 2.5f);
        });
    }

    // Bands: block height follows drive, brightness follows mix, mute and solo.
    void paintBands (juce::Graphics& g, juce::Rectangle<float> plot, const BandDisplay::Shown& v)
    {
        const auto plotBottom = plot.getBottom();
        const auto x = [&plot] (float hz) { return xOnAxis (plot, hz); };

        bool soloed[4];
        bool noSolo = true;
        for (size_t b = 0; b < 4; ++b)
        {
            // Solos are gathered before any band is drawn, because a single one silences the bands
            // without it. For the same reason changedAreas() repaints all four when a solo
            // changes.
            soloed[b] = v.solo[b] > 0.5f;
            noSolo = noSolo && ! soloed[b];
        }

        const auto played = playedEdges (v.edges);
        g.setFont (ui::mono (10.5f, true));
        for (size_t b = 0; b < 4; ++b)
        {
            const auto n = (int) b + 1;
            const auto xa = x (played[b]);
            const auto xb = x (played[b + 1]);
            if (xa >= xb)
                continue; // a cut past its crossover leaves nothing of the band

            const auto drive = v.drive[b] + v.input;
            const auto mix = v.mix[b] * 0.01f;
            const auto muted = v.mute[b] > 0.5f;
            // Mute wins over solo: a band with both is drawn faint and tagged X, though it keeps
            // the solo's amber.
            const auto audible = ! muted && (soloed[b] || noSolo);
            const auto trace = soloed[b] ? ui::amber : ui::phosphor;
            // Mix 0 still gives 0.1 and mix 100 gives 0.32, so an audible band stays brighter than
            // a silent one at 0.03, whatever its mix.
            const auto strength = audible ? 0.1f + 0.22f * mix : 0.03f;
            // Drive and input add up to the height: 0 fills half the plot, 12 three quarters, 24
            // or more all of it. The lower limit of 0.04 keeps a sliver in sight at very low
            // drive.
            const auto fh = juce::jlimit (0.04f, 1.0f, 0.5f + drive / 48.0f) * plot.getHeight();
            const auto top = plotBottom - fh;
            // Each block stops 1.5 units short of its edges, which leaves 3 units between
            // neighbours for the edge's line.
            const auto left = xa + 1.5f;
            const auto width = (xb - xa) - 3.0f;

            g.setGradientFill (juce::ColourGradient (trace.withAlpha (strength * 1.6f), 0.0f, top,
                                                     trace.withAlpha (strength * 0.25f), 0.0f, plotBottom, false));
            g.fillRect (juce::Rectangle<float> (left, top, width, fh));

            // A wide faint stroke under a narrow bright one makes the glow. At full height it
            // reaches 2.5 units above the plot, still within the area changedAreas() gives a band.
            const juce::Line<float> traceLine { left, top, left + width, top };
            g.setColour (displayAlpha (trace, audible ? 0x38 : 0x0D));
            g.drawLine (traceLine, 5.0f);
            g.setColour (displayAlpha (trace, audible ? 0xE6 : 0x40));
            g.drawLine (traceLine, 1.5f);

            // The stored shape counts from 0 and the tag from 1: band 2 with a stored 2 reads
            // "2/3".
            const auto shape = (int) v.shape[b];
            auto tag = juce::String (n) + "/" + juce::String (shape + 1);
            if (muted)
                tag << " X";
            else if (soloed[b])
                tag << " S";

            g.setColour (displayAlpha (trace, audible ? 0xD9 : 0x4C));
            // addBand() in changedAreas() starts at the same 13 units above the plot; a tag drawn
            // higher would leave old pixels behind when it changes.
            g.drawText (tag, juce::Rectangle<float> (xa, plot.getY() - 13.0f, xb - xa, 12.0f),
                        juce::Justification::centred, true);
        }
    }

    // Darkened zones outside the cut edges.
    void paintCutZones (juce::Graphics& g, juce::Rectangle<float> plot, const BandDisplay::Shown& v)
    {
        g.setColour (displayAlpha (juce::Colours::black, 0x80));
        // With the low cut at 300 Hz and the lowest crossover at 200 Hz the dark ends at 200 Hz.
        // At 20 Hz the zone has no width, and neither has the high cut's at 22 kHz.
        g.fillRect (plot.withRight (xOnAxis (plot, lowCutZoneEnd (playedEdges (v.edges)))));
        g.fillRect (plot.withLeft (xOnAxis (plot, v.edges[4])));
    }

    // Edge lines, handles and the read-out of the lit one.
    void paintEdges (juce::Graphics& g, juce::Rectangle<float> plot, const BandDisplay::Shown& v)
    {
        const auto plotBottom = plot.getBottom();
        for (int e = 0; e < 5; ++e)
        {
            const auto value = v.edges[(size_t) e];
            // Edges are drawn where their own values put them, not sorted as the bands are, so
            // index e means the same edge here as in edgeAt(), `hover` and `drag`.
            const auto xe = xOnAxis (plot, value);
            // Two edges can be lit at once: Up or Down pressed during a drag moves the hover while
            // the drag keeps its edge.
            const auto lit = e == v.hover || e == v.drag;
            const auto c = lit ? ui::amber : ui::phosphor;
            const juce::Line<float> line { xe, plot.getY(), xe, plotBottom };

            g.setColour (displayAlpha (c, 0x38));
            g.drawLine (line, 4.0f);
            g.setColour (displayAlpha (c, 0xE6));
            g.drawLine (line, 1.2f);

            juce::Path handle;
            // The handle's 4.5 units to either side are the widest part of an unlit edge, and
            // addEdge() in changedAreas() counts on that figure.
            handle.addTriangle (xe - 4.5f, plotBottom, xe + 4.5f, plotBottom, xe, plotBottom - 7.0f);
            g.fillPath (handle);

            if (lit)
            {
                const auto box = BandDisplay::readoutBox (plot, xe);
                g.setColour (juce::Colour (0xEE020A05));
                g.fillRect (box);
                g.setColour (ui::amber);
                g.setFont (ui::mono (11.0f, true));
                g.drawText (BandDisplay::edgeLabel (e, value), box, juce::Justification::centred, true);
            }
        }
    }
    // The level to draw at a fraction t of the axis, one unit wide on a plot `width` units
    // wide: the loudest bin the column covers, or between the two nearest where bins are
    // wider than columns.
    float levelAt (const SpectrumAnalyser& spectrum, float t, float width) noexcept
    {
        // Needs at least two levels and a width above 0; paintSpectrum() returns early without
        // them.
        const auto& levels = spectrum.levels();
        const auto last = (float) levels.size() - 1.0f;
        // The inverse of xOnAxis(), as a fractional bin number.
        const auto bin = [&spectrum] (float u) { return 20.0f * std::pow (1100.0f, u) / (float) spectrum.binHz(); };
        const auto halfColumn = 0.5f / width;
        const auto from = juce::jlimit (0.0f, last, bin (t - halfColumn));
        const auto to = juce::jlimit (0.0f, last, bin (t + halfColumn));

        // Only whole bins inside the column count. A column from 100.2 to 103.9 takes the loudest
        // of bins 101 to 103, so a narrow peak is not skipped. One from 4.2 to 4.6 holds none
        // (first 5, end 4) and is interpolated, as is a column with a single bin.
        const auto first = (int) std::ceil (from), end = (int) std::floor (to);
        if (end > first)
            return *std::max_element (levels.begin() + first, levels.begin() + end + 1);

        const auto k = juce::jlimit (0.0f, last, bin (t));
        // Held one below the last bin so that k0 + 1 exists. With five levels and k = 4, k0 is 3
        // and the fraction 1, which yields the last level itself.
        const auto k0 = juce::jmin ((int) k, (int) last - 1);
        const auto frac = k - (float) k0;
        return levels[(size_t) k0] + (levels[(size_t) k0 + 1] - levels[(size_t) k0]) * frac;
    }

    // The spectrum's line across the plot, a point a unit.
    juce::Path spectrumLine (const SpectrumAnalyser& spectrum, juce::Rectangle<float> plot)
    {
        juce::Path line;
        const auto width = plot.getWidth();
        const auto columns = juce::jmax (1, (int) std::ceil (width));
        // Turns a level into a height: floorDb lands on the plot's bottom and 0 on its top.
        const auto span = -SpectrumAnalyser::floorDb;
        line.preallocateSpace (3 * (columns + 4));
        for (int c = 0; c <= columns; ++c)
        {
            // The last point is pulled back to the right edge: a width of 368.5 has 369 columns,
            // and its final point lies at 368.5.
            const auto x = juce::jmin ((float) c, width);
            const auto y = plot.getBottom() - plot.getHeight() * (levelAt (spectrum, x / width, width) + span) / span;
            if (c == 0)
                line.startNewSubPath (plot.getX(), y);
            else
                line.lineTo (plot.getX() + x, y);
        }
        return line;
    }
} // namespace

void BandDisplay::paintSpectrum (juce::Graphics& g)
{
    if (spectrum.atFloor() || plot.isEmpty() || spectrum.levels().size() < 2)
        return;
    // The serial starts at -1 against a trace count of 0, so the first paint builds the paths.
    // Later paints for a hover or a drive change reuse them.
    if (traceShapeSerial != traceSerial || traceShapePlot != plot)
    {
        traceLine = spectrumLine (spectrum, plot);
        // The fill is a closed copy, so that the stroke follows the open line alone and not the
        // plot's sides and bottom.
        traceShape = traceLine;
        traceShape.lineTo (plot.getBottomRight());
        traceShape.lineTo (plot.getBottomLeft());
        traceShape.closeSubPath();
        traceShapeSerial = traceSerial;
        traceShapePlot = plot;
    }

    // A faint glow under a brighter line, all of it inside the plot.
    juce::Graphics::ScopedSaveState saved (g);
    // When the trace changes, changedAreas() asks for little more than the plot; a level above 0
    // drawn past the top would stay behind as old pixels.
    g.reduceClipRegion (plot.getSmallestIntegerContainer());
    g.setGradientFill (juce::ColourGradient (displayAlpha (ui::phosphor, 0x30), 0.0f, plot.getY(),
                                             displayAlpha (ui::phosphor, 0x08), 0.0f, plot.getBottom(), false));
    g.fillPath (traceShape);
    g.setColour (displayAlpha (ui::phosphor, 0x8C));
    g.strokePath (traceLine, juce::PathStrokeType (1.0f));
}

// Filled in once by prepareLayers() and only read afterwards: several displays may paint from the
// same set, so it is held as const.
struct BandDisplay::Layers
{
    RecordedFills caseLayers, grid, rim;
    RadialPixels screenShades; // the glow under everything on the screen, the vignette over it
    LayerSprite glass;         // specks, scan lines, the vignette and the reflection, over the trace
    std::vector<PreparedText> gridLabels;
    PreparedText unitLabel;
};

namespace
{
    // Holds all that the layers' picture depends on. Anything new that alters a layer has to join
    // the key, or displays that differ in it would share one set.
    struct LayersKey
    {
        int width, height;
        float pixelScale;

        bool operator== (const LayersKey& o) const
        {
            return width == o.width && height == o.height && juce::exactlyEqual (pixelScale, o.pixelScale);
        }
    };

    SharedCache<LayersKey, BandDisplay::Layers, OneSlot>& sharedLayerSets()
    {
        // Made on first use and shared by every display in the process.
        static SharedCache<LayersKey, BandDisplay::Layers, OneSlot> cache;
        return cache;
    }
} // namespace

int BandDisplay::layerSetsHeld() { return sharedLayerSets().held(); }

void BandDisplay::prepareLayers (float pixelScale)
{
    // Remembered so that prepareFor() comes here again only for another scale or after resized()
    // has set it to 0.
    layersScale = pixelScale;
    const Frame f ((float) getWidth(), (float) getHeight());

    // Kept while the processors keep the face background, so a later editor need not make them.
    layers = sharedLayerSets().obtain (LayersKey { getWidth(), getHeight(), pixelScale }, OneSlot {}, [&] {
        Layers l;
        // These outlines belong to this display, yet suit a shared set because resized() derives
        // them from the size alone.
        l.caseLayers = caseLayer (f, pixelScale, caseShadow, caseFace);
        l.grid = gridLayer (f, pixelScale);
        l.gridLabels = gridLabelsFor (f);
        l.unitLabel = unitLabelFor (f);
        l.rim = rimLayer (f, pixelScale);

        // The phosphor's glow and the vignette over everything on the screen: two radial
        // gradients about the screen's centre, made as images once for the size.
        const auto& screen = f.screen;
        // The order of the two gradients is their index in draw(): 0 is the glow, used by
        // paintScreenUnder(), and 1 the vignette, used for the glass below.
        if (! screen.isEmpty())
            l.screenShades.render (
                { { juce::Colour (0xFF0F2A18), screen.getCentre(), juce::Colour (0xFF020704), { 20.0f, 10.0f }, true },
                  { juce::Colours::transparentBlack,
                    screen.getCentre(),
                    displayAlpha (juce::Colours::black, 0x8C),
                    { 20.0f, 10.0f },
                    true } },
                screen, pixelScale, screen);

        // Both recordings serve only to make the sprite and are not kept. The shades must be
        // rendered before it, since the vignette is drawn between the two.
        const auto glassUnder = glassUnderLayer (f, pixelScale);
        const auto glassOver = glassOverLayer (f, pixelScale);
        l.glass = LayerSprite::make (screen, pixelScale, [&] (juce::Graphics& g) {
            g.reduceClipRegion (screenShape);
            glassUnder.replay (g);
            l.screenShades.draw (g, 1, screen);
            glassOver.replay (g);
        });
        return l;
    });
}

void BandDisplay::paintSplit (juce::Graphics& g, juce::Rectangle<float> plot, const Shown& v)
{
    // The zones follow the bands in order to darken them, and the edges come last so that lines
    // and read-out stay bright over the dark.
    paintBands (g, plot, v);
    paintCutZones (g, plot, v);
    paintEdges (g, plot, v);
}

void BandDisplay::prepareFor (juce::Graphics& g)
{
    // Everything but the spectrum, the bands and the edges depends only on the size and the
    // device's pixel scale.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Before the first paint and after a resize the stored scale is 0, which no device scale
    // equals, so the layers are fetched then too.
    if (! juce::exactlyEqual (layersScale, pixelScale))
        prepareLayers (pixelScale);
    // The mouse code measures against this plot, so edgeAt() finds nothing until a first paint has
    // set it.
    plot = plotArea (screenArea ((float) getWidth(), (float) getHeight()));
}

void BandDisplay::paintUnderlay (juce::Graphics& g)
{
    // Called here as well as in paint(), so the underlay can be painted before the display itself
    // has been.
    prepareFor (g);
    paintScreenUnder (g);
}

void BandDisplay::paintScreenUnder (juce::Graphics& g)
{
    // The case surrounds the screen, so it has to be drawn before the clip to `screenShape`.
    layers->caseLayers.replay (g, true);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (screenShape);
    layers->screenShades.draw (g, 0, screenArea ((float) getWidth(), (float) getHeight()));
    layers->grid.replay (g);
    g.setColour (displayAlpha (ui::phosphor, 0x73));
    for (const auto& label : layers->gridLabels)
        label.draw (g);
    g.setColour (displayAlpha (ui::phosphor, 0x66));
    layers->unitLabel.draw (g);
}

void BandDisplay::paint (juce::Graphics& g)
{
    // Every value is read once. A paint of the whole display shows exactly what it read; a
    // partial one that read values no repaint had accounted for leaves the picture mixed.
    const auto v = current();
    // Suppose a repaint was asked for one edge and a band's drive moves before the paint: the clip
    // shows the new drive, the rest the old. `stale` then makes the next repaintChanges() ask for
    // the whole display.
    if (! painted || g.getClipBounds().contains (getLocalBounds()))
    {
        accountedFor = v;
        stale = false;
    }
    else if (! (v == accountedFor))
        stale = true;
    // Set only after the test above, which treats a first paint as whole whatever its clip.
    painted = true;

    prepareFor (g);
    if (! underlayOnBackground)
        paintScreenUnder (g);

    {
        // The clip ends with this block; the rim must be drawn without it, as half its stroke lies
        // outside the screen.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (screenShape);

        paintSpectrum (g);
        paintSplit (g, plot, v);

        layers->glass.draw (g);
    }

    layers->rim.replay (g);
}
} // namespace zr
