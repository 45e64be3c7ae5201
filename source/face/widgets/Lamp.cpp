/*
 * Draws a round lamp, lit or dark, that can also act as a push button. Painting asks pictureAt for
 * a ready picture: the lamp's own pair is tried first, then a cache shared across the process,
 * which is handed paintLamp as the way to make one. A press just runs the action; the lit state
 * changes through setOn.
 */
#include "face/widgets/Lamp.h"

#include "face/SharedCache.h"

namespace zr
{
// Clicks pass through to whatever lies behind until makeSwitch turns them on.
Lamp::Lamp (juce::Colour c) : colour (c) { setInterceptsMouseClicks (false, false); }

Lamp::~Lamp() = default;

void Lamp::makeSwitch (std::function<void()> action)
{
    onPress = std::move (action);
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Lamp::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag, a menu click or a release outside the lamp does nothing.
    if (onPress && e.mouseWasClicked() && ! e.mods.isPopupMenu() && getLocalBounds().contains (e.getPosition()))
        onPress();
}

bool Lamp::keyPressed (const juce::KeyPress& key)
{
    // Without an action the key is left unhandled and travels on to the parent.
    if (onPress && (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey))
    {
        onPress();
        return true;
    }
    return false;
}

void Lamp::setOn (bool v)
{
    if (v == on)
        return;
    on = v;
    repaint();
}

namespace
{
    // Holds everything the drawing depends on, so lamps with equal keys can share one picture.
    struct PictureKey
    {
        int width, height;
        juce::Colour colour;
        bool on;
        float pixelScale;

        bool operator== (const PictureKey& o) const
        {
            return width == o.width && height == o.height && colour == o.colour && on == o.on
                   && juce::exactlyEqual (pixelScale, o.pixelScale);
        }
    };

    // A lamp's picture kept with the background: one per size, colour and state.
    struct PictureSlot
    {
        // Leaves out the scale: one lamp drawn at 1.0 and then at 2.0 has two keys but the same
        // slot.
        int width, height;
        juce::Colour colour;
        bool on;

        bool operator== (const PictureSlot&) const = default;
    };

    SharedCache<PictureKey, LayerSprite, PictureSlot>& pictures()
    {
        static SharedCache<PictureKey, LayerSprite, PictureSlot> cache;
        return cache;
    }
} // namespace

int Lamp::picturesHeld() { return pictures().held(); }

void Lamp::paint (juce::Graphics& g) { pictureAt (g.getInternalContext().getPhysicalPixelScaleFactor()).draw (g); }

const LayerSprite& Lamp::pictureAt (float pixelScale)
{
    // A lamp shows one of two pictures, made once per size, colour, state and scale for every
    // lamp of the process, and kept with the face background for later editors.
    auto& shown = held[on ? 1 : 0];
    // The state is already settled by the index. After a change of size or scale just the entry in
    // use is replaced; the other one is renewed when the lamp next switches.
    if (shown.picture != nullptr && shown.width == getWidth() && shown.height == getHeight()
        && juce::exactlyEqual (shown.scale, pixelScale))
        return *shown.picture;

    const PictureKey key { getWidth(), getHeight(), colour, on, pixelScale };
    auto picture = pictures().obtain (key, PictureSlot { key.width, key.height, colour, on }, [&] {
        return LayerSprite::make (getLocalBounds().toFloat(), pixelScale, [&] (juce::Graphics& g) {
            // The glow is slightly wider than the lamp: at 20 by 20 its radius is 10.2 against a
            // half-width of 10.
            g.reduceClipRegion (getLocalBounds());
            paintLamp (g);
        });
    });
    shown = { std::move (picture), key.width, key.height, pixelScale };
    return *shown.picture;
}

void Lamp::paintLamp (juce::Graphics& g) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    // All the parts scale from this lens radius. At 20 by 20 it is 6, the bezel's radius 7.8 and
    // the glow's 10.2.
    const float r = 0.3f * std::min (w, h);
    const juce::Rectangle<float> lens (cx - r, cy - r, 2.0f * r, 2.0f * r);
    auto circle = [&] (float rho) { return juce::Rectangle<float> (cx - rho, cy - rho, 2.0f * rho, 2.0f * rho); };

    if (on)
    {
        // Fades to the same colour at zero alpha exactly at the ellipse's edge, so the glow has no
        // visible rim.
        g.setGradientFill ({ colour.withAlpha ((juce::uint8) 0x80), cx, cy, colour.withAlpha ((juce::uint8) 0),
                             cx + 1.7f * r, cy, true });
        g.fillEllipse (circle (1.7f * r));
    }

    g.setGradientFill (
        { juce::Colour (0xFF7D786E), cx - r, cy - 1.3f * r, juce::Colour (0xFF201E1B), cx + r, cy + 1.3f * r, false });
    // A full disc; the lens painted over it leaves a ring from r to 1.3 r.
    g.fillEllipse (circle (1.3f * r));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawEllipse (circle (1.3f * r), 0.7f);

    const auto inner = on ? colour.brighter (0.8f) : colour.darker (2.4f);
    const auto outer = on ? colour.darker (0.2f) : colour.darker (3.2f);
    // Centred a little up and to the left, on the same side as the highlight drawn last.
    g.setGradientFill ({ inner, cx - 0.2f * r, cy - 0.2f * r, outer, cx + r, cy + r, true });
    g.fillEllipse (lens);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
    // Each ring is inset by k times r, so with r at 6 the radii are 4.2, 2.82, 1.44 and 0.06, the
    // last little more than a dot.
    for (auto k : { 0.3f, 0.53f, 0.76f, 0.99f })
        g.drawEllipse (lens.reduced (k * r), 0.5f);

    // A brown tint, strongest at the bottom of the lens and gone 0.3 r above its centre.
    g.setGradientFill (
        { juce::Colour (0x593A2A14), cx, cy + r, juce::Colours::transparentBlack, cx, cy - 0.3f * r, false });
    g.fillEllipse (lens);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
    g.fillEllipse (juce::Rectangle<float> (0.5f * r, 0.35f * r).withCentre ({ cx - 0.35f * r, cy - 0.45f * r }));
}
} // namespace zr
