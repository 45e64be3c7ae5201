#include "face/widgets/VUMeter.h"

#include "face/LayerSprite.h"
#include "face/Palette.h"
#include "face/SharedCache.h"
#include "face/texture/SurfaceDetails.h"
#include "face/widgets/WidgetDrawing.h"

#include <utility>

namespace zr
{
namespace
{
    constexpr float halfSweep = 0.6457718f;   // the scale spans +-37 degrees
    constexpr float zeroDbAngle = 0.2398311f; // where the red zone begins

    constexpr int levels[] { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 }; // the numbered marks

    juce::Point<float> onRay (juce::Point<float> pivot, float radius, float angle)
    {
        return pivot + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
    }

    // The needle's shadow falls this far right and down of it.
    const juce::Point<float> needleShadowOffset { 2.5f, 2.0f };
    constexpr float needleThickness = 1.4f;

    // A radial gradient given in device pixels and mapped back by the fill's own transform:
    // under a plain scale the renderer then works the gradient out in device pixels instead of
    // taking every pixel back through the inverse transform. The picture is the same.
    juce::FillType radialFill (juce::ColourGradient gradient, float pixelScale)
    {
        gradient.point1 *= pixelScale;
        gradient.point2 *= pixelScale;
        juce::FillType fill (gradient);
        fill.transform = juce::AffineTransform::scale (1.0f / pixelScale);
        return fill;
    }
} // namespace

juce::Line<float> VUMeter::needleLine (float position) const noexcept
{
    const auto p = pivot();
    const auto R = scaleRadius();
    const auto theta = angleOf (position);
    return { onRay (p, 0.3f * R, theta), onRay (p, 1.15f * R, theta) };
}

VUMeter::VUMeter (juce::String n, juce::String c, bool isCracked)
    : name (std::move (n)), caption (std::move (c)), cracked (isCracked)
{
    setInterceptsMouseClicks (false, false);
}

VUMeter::~VUMeter() = default;

float VUMeter::positionOf (float db) noexcept { return (std::pow (10.0f, db / 20.0f) - 0.1f) / 1.3125399f; }

float VUMeter::angleOf (float position) noexcept { return (2.0f * position - 1.0f) * halfSweep; }

juce::Rectangle<float> VUMeter::dialWindow() const noexcept
{
    return { 18.0f, 15.0f, juce::jmax ((float) getWidth() - 36.0f, 0.0f),
             juce::jmax ((float) getHeight() - 30.0f, 0.0f) };
}

juce::Point<float> VUMeter::pivot() const noexcept
{
    const auto d = dialWindow();
    return { 18.0f + 0.5f * d.getWidth(), 15.0f + 1.3f * d.getHeight() };
}

float VUMeter::scaleRadius() const noexcept { return 0.96f * dialWindow().getHeight(); }

std::vector<MeterNumerals::Numeral> VUMeter::numerals() const
{
    const auto p = pivot();
    const auto radius = scaleRadius() + 0.19f * dialWindow().getHeight();
    std::vector<MeterNumerals::Numeral> result;
    for (const auto level : levels)
        result.push_back ({ level > 0 ? "+" + juce::String (level) : juce::String (level),
                            onRay (p, radius, angleOf (positionOf ((float) level))) });
    return result;
}

juce::Font VUMeter::numeralFont() const { return ui::font (0.13f * dialWindow().getHeight(), true); }

MeterNumerals::Layout VUMeter::layoutNumerals (const juce::Font& font) const
{
    // Clear of the window frame's inner edge.
    const auto inner = dialWindow().reduced (2.5f, 0.0f);
    return MeterNumerals::layout (font, numerals(), { inner.getX(), inner.getRight() });
}

void VUMeter::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto dial = dialWindow();
    const auto hole = dial.getWidth() > 4.0f && dial.getHeight() > 4.0f ? dial.reduced (2.0f)
                                                                        : juce::Rectangle<float>();
    caseShadow = outlineWithHole ({ 1.5f, 3.0f, w, h }, 5.0f, hole, 0.0f);
    caseFace = outlineWithHole ({ 0.0f, 0.0f, w, h }, 5.0f, hole, 0.0f);
    layersScale = 0.0f; // the layers are made again for the new size
}

bool VUMeter::needsRepaint() const noexcept
{
    if (! painted || stale)
        return true;
    return movedVisibly (shownNeedle, needle);
}

bool VUMeter::movedVisibly (float from, float to) const noexcept
{
    // The tip, at 1.15 R, travels farthest; below a twentieth of a pixel nothing visible moves.
    const auto travel = 1.15f * scaleRadius() * std::abs (angleOf (to) - angleOf (from)) * shownScale;
    return travel > 0.05f;
}

void VUMeter::repaintChanges()
{
    if (! needsRepaint())
        return;
    if (! painted || stale)
        repaint();
    else
    {
        auto areas = needleAreas (shownNeedle);
        areas.add (needleAreas (needle));
        repaintRows (*this, areas);
    }
    shownNeedle = needle;
    stale = false;
}

juce::RectangleList<float> VUMeter::needleAreas (float position) const
{
    const auto line = needleLine (position);
    const auto start = line.getStart(), end = line.getEnd();
    // Half the stroke and a unit of room.
    constexpr float room = 0.5f * needleThickness + 1.0f;

    juce::RectangleList<float> areas;
    constexpr int pieces = 6;
    for (int k = 0; k < pieces; ++k)
    {
        const auto a = start + (end - start) * ((float) k / (float) pieces);
        const auto b = start + (end - start) * ((float) (k + 1) / (float) pieces);
        const auto piece = juce::Rectangle<float> (a, b).getUnion ({ a + needleShadowOffset, b + needleShadowOffset });
        areas.add (piece.expanded (room).getIntersection (dialWindow()));
    }
    if (! areas.getBounds().isFinite())
        return juce::RectangleList<float> (dialWindow());
    return areas;
}

struct VUMeter::Dial
{
    float w, h;
    juce::Rectangle<float> window;
    float W, H, left, top;
    juce::Point<float> p;
    float R;
    uint32_t sName, sCaption;
};

struct VUMeter::Layers
{
    struct Numeral
    {
        juce::Line<float> mark;
        juce::String text;
        PreparedText glyphs;
    };
    RecordedFills caseLayers, underNeedle, majorMarks, minorMarks;
    LayerSprite glass; // everything over the needle
    std::array<Numeral, numLevels> numerals;
    PreparedText unit, captionText, modelText;
};

namespace
{
    // Everything a meter's layers are made from.
    struct LayersKey
    {
        int width, height;
        float pixelScale;
        juce::String name, caption;
        bool cracked;

        bool operator== (const LayersKey& o) const
        {
            return width == o.width && height == o.height && juce::exactlyEqual (pixelScale, o.pixelScale)
                   && name == o.name && caption == o.caption && cracked == o.cracked;
        }
    };

    // A meter's layers kept with the background: one set per name and caption.
    using LayersSlot = std::pair<juce::String, juce::String>;

    SharedCache<LayersKey, VUMeter::Layers, LayersSlot>& sharedLayerSets()
    {
        static SharedCache<LayersKey, VUMeter::Layers, LayersSlot> cache;
        return cache;
    }
} // namespace

void VUMeter::prepareLayers (float pixelScale)
{
    const auto dial = dialWindow();
    const Dial d { (float) getWidth(),   (float) getHeight(), dial,    dial.getWidth(), dial.getHeight(),
                   dial.getX(),          dial.getY(),         pivot(), scaleRadius(),   tex::seedOf (name),
                   tex::seedOf (caption) };

    layersScale = pixelScale;
    layersName = name;
    layersCaption = caption;
    layersCracked = cracked;

    const LayersKey key { getWidth(), getHeight(), pixelScale, name, caption, cracked };
    // Kept while the processors keep the face background, so a later editor need not make them.
    layers = sharedLayerSets().obtain (key, LayersSlot { name, caption }, [&] {
        Layers l;
        prepareCase (l, d, pixelScale);
        prepareDialPaper (l, d, pixelScale);
        prepareNumerals (l, d);
        prepareMajorMarks (l, pixelScale);
        preparePrint (l, d);
        prepareMinorMarks (l, d, pixelScale);
        prepareGlass (l, d, pixelScale);
        return l;
    });
}

int VUMeter::layerSetsHeld() { return sharedLayerSets().held(); }

// Case, wear and screws; the opaque dial covers the window, so the case outlines leave it out.
void VUMeter::prepareCase (Layers& l, const Dial& d, float pixelScale) const
{
    l.caseLayers = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        const auto w = d.w, h = d.h;
        g.setColour (displayAlpha (juce::Colours::black, 0x80));
        g.fillPath (caseShadow);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xFF2A2622), 0.0f, 0.0f, juce::Colour (0xFF0A0908), 0.0f, h, false));
        g.fillPath (caseFace);
        tex::scratches (g, { 4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f) }, 10, d.sCaption,
                        0.5f);
        tex::rustyScrew (g, { 9.0f, 9.0f }, 3.6f, 0.6f, d.sName + 1u);
        tex::rustyScrew (g, { w - 9.0f, 9.0f }, 3.6f, 2.1f, d.sName + 2u);
        tex::rustyScrew (g, { 9.0f, h - 9.0f }, 3.6f, 1.3f, d.sName + 3u);
        tex::rustyScrew (g, { w - 9.0f, h - 9.0f }, 3.6f, 0.2f, d.sName + 4u);
    });
}

// Foxing and the two scale arcs, over the dial's own shade (made on each paint).
void VUMeter::prepareDialPaper (Layers& l, const Dial& d, float pixelScale) const
{
    l.underNeedle = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        for (uint32_t i = 0; i < 60; ++i)
        {
            const auto s = 0.8f + 5.0f * tex::hash01 (d.sName, i, 3u);
            g.setColour (juce::Colour (0x5D3D18u).withAlpha (0.05f + 0.1f * tex::hash01 (d.sName, i, 4u)));
            g.fillEllipse (d.left + tex::hash01 (d.sName, i, 1u) * d.W, d.top + tex::hash01 (d.sName, i, 2u) * d.H, s,
                           s);
        }

        juce::Path arc;
        arc.addCentredArc (d.p.x, d.p.y, d.R, d.R, 0.0f, -halfSweep, zeroDbAngle, true);
        g.setColour (ui::ink);
        g.strokePath (arc, juce::PathStrokeType (1.2f));

        juce::Path redZone;
        redZone.addCentredArc (d.p.x, d.p.y, d.R + 3.0f, d.R + 3.0f, 0.0f, zeroDbAngle, halfSweep, true);
        g.setColour (ui::redPaint);
        g.strokePath (redZone, juce::PathStrokeType (5.0f));
    });
}

// Major marks with their numerals, laid out once in the font they are printed in.
void VUMeter::prepareNumerals (Layers& l, const Dial& d) const
{
    const auto texts = numerals();
    const auto layout = layoutNumerals (numeralFont());
    for (size_t i = 0; i < numLevels; ++i)
    {
        const auto theta = angleOf (positionOf ((float) levels[i]));
        auto& n = l.numerals[i];
        n.mark = { onRay (d.p, d.R, theta), onRay (d.p, d.R + 0.09f * d.H, theta) };
        n.text = texts[i].text;
        if (layout.shown[i])
            n.glyphs = { layout.font, n.text, layout.boxes[i], juce::Justification::centred, true };
    }
}

void VUMeter::prepareMajorMarks (Layers& l, float pixelScale)
{
    l.majorMarks = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        for (size_t i = 0; i < numLevels; ++i)
        {
            g.setColour (levels[i] > 0 ? ui::redPaint : ui::ink);
            g.drawLine (l.numerals[i].mark, 1.3f);
        }
    });
}

// The unit, the caption and the model number printed on the paper.
void VUMeter::preparePrint (Layers& l, const Dial& d) const
{
    const auto W = d.W, H = d.H;
    const juce::Rectangle<float> printArea { 25.0f, 19.0f, juce::jmax (W - 14.0f, 0.0f), juce::jmax (H - 8.0f, 0.0f) };
    l.unit = { ui::font (0.22f * H, true),
               "dB",
               { d.left, d.top + 0.48f * H, W, 0.38f * H },
               juce::Justification::centred,
               true };
    l.captionText = { ui::font (0.14f * H, true), caption, printArea, juce::Justification::bottomLeft, true };
    l.modelText = { ui::font (0.085f * H, false), "M4762  1,5", printArea, juce::Justification::bottomRight, true };
}

// Every half decibel above -7, every whole one below.
void VUMeter::prepareMinorMarks (Layers& l, const Dial& d, float pixelScale)
{
    l.minorMarks = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        g.setColour (displayAlpha (ui::ink, 0xB2));
        for (int k = 0; k <= 46; ++k)
        {
            const auto v = -20.0f + 0.5f * (float) k;
            if (v > -7.0f || k % 2 == 0)
            {
                const auto theta = angleOf (positionOf (v));
                g.drawLine ({ onRay (d.p, d.R, theta), onRay (d.p, d.R + 0.045f * d.H, theta) }, 0.7f);
            }
        }
    });
}

// Shade, dust, glare, crack and sheen over the needle.
void VUMeter::prepareGlass (Layers& l, const Dial& d, float pixelScale) const
{
    const auto overNeedle = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        using juce::Colour;
        namespace Colours = juce::Colours;
        const auto W = d.W, H = d.H, left = d.left, top = d.top;

        // The shade fades out at mid-height: above that it is transparent and changes nothing.
        g.setGradientFill (juce::ColourGradient (Colour (0x473B2A12), left, top + H, Colours::transparentBlack, left,
                                                 top + 0.5f * H, false));
        g.fillRect (d.window.withTop (juce::jmax (top, top + 0.5f * H - 1.0f)));

        for (uint32_t i = 0; i < 90; ++i)
        {
            g.setColour (Colours::white.withAlpha (0.08f + 0.12f * tex::hash01 (d.sName, i, 9u)));
            g.fillEllipse (left + tex::hash01 (d.sName, i, 7u) * W, top + tex::hash01 (d.sName, i, 8u) * H, 0.9f, 0.9f);
        }

        g.setFillType (radialFill ({ displayAlpha (Colours::white, 0x17), left + 0.75f * W, top + 0.35f * H,
                                     Colours::transparentWhite, left + 0.95f * W, top + 0.6f * H, true },
                                   pixelScale));
        g.fillEllipse (left + 0.58f * W, top + 0.1f * H, 0.34f * W, 0.5f * H);

        if (cracked)
        {
            juce::Path crack;
            crack.startNewSubPath (left, top + 0.22f * H);
            crack.lineTo (left + 0.16f * W, top + 0.3f * H);
            crack.lineTo (left + 0.27f * W, top + 0.27f * H);
            crack.lineTo (left + 0.41f * W, top + 0.42f * H);
            crack.startNewSubPath (left + 0.16f * W, top + 0.3f * H);
            crack.lineTo (left + 0.2f * W, top + 0.5f * H);

            g.setColour (displayAlpha (Colours::black, 0x59));
            g.strokePath (crack, juce::PathStrokeType (1.1f), juce::AffineTransform::translation (0.6f, 0.8f));
            g.setColour (displayAlpha (Colours::white, 0x8C));
            g.strokePath (crack, juce::PathStrokeType (0.6f));
        }

        g.setGradientFill (juce::ColourGradient (displayAlpha (Colours::white, 0x1F), left, top,
                                                 Colours::transparentWhite, left + 0.4f * W, top + H, false));
        g.fillRect (juce::Rectangle<float> (left, top, juce::jmax (0.45f * W, 0.0f), H));
    });
    l.glass = LayerSprite::make (d.window, pixelScale, [&] (juce::Graphics& g) {
        g.reduceClipRegion (d.window.getSmallestIntegerContainer());
        overNeedle.replay (g, true);
    });
}

void VUMeter::prepareFor (juce::Graphics& g)
{
    // Everything but the needle depends only on the size, the device's pixel scale and the
    // strings and crack that seed and shape the details.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! juce::exactlyEqual (layersScale, pixelScale) || layersName != name || layersCaption != caption
        || layersCracked != cracked)
        prepareLayers (pixelScale);
}

void VUMeter::paintUnderlay (juce::Graphics& g)
{
    prepareFor (g);
    paintUnderNeedle (g);
}

void VUMeter::paintUnderNeedle (juce::Graphics& g)
{
    layers->caseLayers.replay (g, true);

    // An empty window has nothing to show behind the glass.
    const auto dial = dialWindow();
    if (dial.isEmpty())
        return;

    const auto W = dial.getWidth();
    const auto H = dial.getHeight();
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (dial.getSmallestIntegerContainer());

    // The paper's shade: a radial gradient over the window, made as an image for this paint.
    dialShade.render ({ { juce::Colour (0xFFEADCAD), dial.getX() + 0.5f * W, dial.getY() + 0.3f * H,
                          juce::Colour (0xFFBFA76D), dial.getX(), dial.getBottom(), true } },
                      dial, layersScale, g.getClipBounds().toFloat());
    dialShade.draw (g, 0, dial);
    layers->underNeedle.replay (g, true);

    // The marks first: no numeral comes near a mark.
    layers->majorMarks.replay (g, true);
    for (size_t i = 0; i < numLevels; ++i)
    {
        g.setColour (levels[i] > 0 ? ui::redPaint : ui::ink);
        layers->numerals[i].glyphs.draw (g);
    }

    layers->minorMarks.replay (g);

    g.setColour (ui::ink);
    layers->unit.draw (g);
    layers->captionText.draw (g);
    layers->modelText.draw (g);
}

void VUMeter::paint (juce::Graphics& g)
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    const auto dial = dialWindow();
    const auto W = dial.getWidth();
    const auto H = dial.getHeight();
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // A paint of the whole meter shows exactly the needle it draws; a partial one that draws
    // a needle no repaint had accounted for leaves the picture mixed.
    if (! painted || g.getClipBounds().contains (getLocalBounds()))
    {
        shownNeedle = needle;
        stale = false;
    }
    else if (movedVisibly (shownNeedle, needle))
        stale = true;
    shownScale = pixelScale;
    painted = true;

    prepareFor (g);
    if (! underlayOnBackground)
        paintUnderNeedle (g);

    if (! dial.isEmpty())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (dial.getSmallestIntegerContainer());

        const auto line = needleLine (needle);
        g.setColour (displayAlpha (Colours::black, 0x33));
        g.drawLine ({ line.getStart() + needleShadowOffset, line.getEnd() + needleShadowOffset }, needleThickness);
        g.setColour (Colour (0xFF121110));
        g.drawLine (line, needleThickness);

        layers->glass.draw (g);
    }

    g.setColour (displayAlpha (Colours::black, 0xBF));
    g.drawRect (juce::Rectangle<float> (17.0f, 14.0f, juce::jmax (W + 2.0f, 0.0f), juce::jmax (H + 2.0f, 0.0f)), 2.0f);
}
} // namespace zr
