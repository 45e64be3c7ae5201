/*
 * Draws four panel controls from vector shapes scaled to their bounds and ties two of them to
 * plugin parameters. Knob and ToggleSwitch hand value traffic to a tree attachment: a user move
 * goes through it to the parameter, and a parameter change comes back through it to the slider or
 * button. Lamp and Nixie hold plain state, let mouse clicks pass through and only paint what they
 * were last given. Each paint method layers from back to front, so the order of its drawing calls
 * is part of the picture.
 */
#include "Widgets.h"

namespace zr
{
//==============================================================================
// Knob

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String caption,
            const juce::String& style)
    : captionEn (std::move (caption)), param (state.getParameter (paramID))
{
    // The ID must name a parameter in the tree, because the pointer is dereferenced later in this
    // constructor and whenever the read-out is painted.
    jassert (param != nullptr);
    const bool selector = (style == "selector");

    slider.setName (paramID);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The number is the drag distance in pixels that covers the whole range, so a selector crosses
    // its few positions in 110 pixels while other knobs get finer control over 280.
    slider.setMouseDragSensitivity (selector ? 110 : 280);
    slider.getProperties().set ("knob", style);
    // Selectors sweep ten to two o'clock; every other knob half past seven to half past four.
    if (selector)
        slider.setRotaryParameters (5.2359877f, 7.3303833f, true);
    else
        slider.setRotaryParameters (3.9269910f, 8.6393805f, true);
    addAndMakeVisible (slider);

    // Creating the attachment gives the slider the parameter's range and current value. The reset
    // value set next is in that range's real units, hence the conversion from the normalised 0 to
    // 1 default.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()));

    // The read-out follows the pointer over the slider as well as over the strip.
    slider.addMouseListener (this, false);
    // The read-out is painted by this component, outside the slider's bounds, so the slider
    // redrawing itself would leave the old text standing.
    slider.onValueChange = [this] { repaint(); };
    // A drag may end with the pointer already away from the knob; this repaint lets the read-out
    // disappear then.
    slider.onDragEnd = [this] { repaint(); };

    setTooltip (param->getName (64) + "  (double-click to reset)");
}

Knob::~Knob() = default;

// Both hover handlers also receive the slider's events through the listener registered in the
// constructor. They only request a repaint; paint decides whether the read-out shows.
void Knob::mouseEnter (const juce::MouseEvent&) { repaint(); }
void Knob::mouseExit (const juce::MouseEvent&) { repaint(); }

void Knob::resized()
{
    // The strip at the bottom is kept free for the read-out. Taking the maximum first makes the
    // slider height zero, not negative, when the component is shorter than the strip.
    slider.setBounds (0, 0, getWidth(), std::max (getHeight(), stripHeight) - stripHeight);
}

juce::Rectangle<float> Knob::readoutBox (float w, float h)
{
    // The box is centred in the bottom strip, 84 pixels wide at most and otherwise leaving 2
    // pixels each side: a width of 100 gives x 8 and width 84, a width of 60 gives x 2 and width
    // 56.
    const float strip = std::min (h, (float) stripHeight);
    const float b = std::min (84.0f, w - 4.0f);
    return { (w - b) / 2.0f, (h - strip) + (strip - 18.0f) / 2.0f, b, 18.0f };
}

void Knob::paint (juce::Graphics& g)
{
    // The test asks the slider, not this component, and stays true during a drag that has left the
    // bounds.
    if (slider.isMouseOverOrDragging())
        paintReadout (g);
}

void Knob::paintReadout (juce::Graphics& g)
{
    const auto box = readoutBox ((float) getWidth(), (float) getHeight());
    g.setColour (juce::Colour (0xFF0C0B09));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    g.setColour (ui::amber);
    g.setFont (ui::mono (12.5f, true));
    g.drawText (param->getCurrentValueAsText(), box, juce::Justification::centred, false);
}

//==============================================================================
// ToggleSwitch

ToggleSwitch::ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID)
    : juce::Button (paramID)
{
    // The button must flip its own state on a click, since the attachment passes that state on to
    // the parameter.
    setClickingTogglesState (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramID, *this);
    if (auto* p = state.getParameter (paramID))
        setTooltip (p->getName (64));
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    // R is the unit for the switch's parts: 30% of the height, capped at half the width. A 40 by
    // 50 button gives 15, a 20 by 50 one gives 10.
    const float R = 0.5f * std::min (0.6f * h, w);
    const bool up = getToggleState();
    // On is lever up, which is the smaller y.
    const float tipY = up ? cy - 1.6f * R : cy + 1.6f * R;

    // The cast selects the 0 to 255 alpha overload; a bare integer would be ambiguous with the
    // float one.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.fillEllipse (cx - 0.8f * R + 0.8f, cy - 0.8f * R + 1.6f, 1.6f * R, 1.6f * R);

    g.setGradientFill ({ juce::Colour (0xFFA29E94), cx - R, cy - R, juce::Colour (0xFF3D3A35), cx + R, cy + R, false });
    g.fillEllipse (cx - 0.8f * R, cy - 0.8f * R, 1.6f * R, 1.6f * R);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    // Knurling: 24 radial ticks, 15 degrees apart, on the outer rim of the nut.
    for (int i = 0; i < 24; ++i)
    {
        const float a = ((float) i / 24.0f) * juce::MathConstants<float>::twoPi;
        const juce::Point<float> d { std::cos (a), std::sin (a) };
        g.drawLine ({ cx + 0.66f * R * d.x, cy + 0.66f * R * d.y, cx + 0.8f * R * d.x, cy + 0.8f * R * d.y }, 0.6f);
    }

    g.setColour (juce::Colour (0xFF1C1A17));
    g.fillEllipse (cx - 0.34f * R, cy - 0.34f * R, 0.68f * R, 0.68f * R);

    juce::Path lever;
    // The lever starts at the pivot and widens towards the tip, from 0.2 R to 0.28 R either side
    // of the centre line.
    lever.startNewSubPath (cx - 0.2f * R, cy);
    lever.lineTo (cx - 0.28f * R, tipY);
    lever.lineTo (cx + 0.28f * R, tipY);
    lever.lineTo (cx + 0.2f * R, cy);
    lever.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, up ? 1.0f : 3.0f));

    g.setGradientFill ({ juce::Colour (0xFF57544E), cx - 0.28f * R, 0.0f, juce::Colour (0xFFB9B5AA), cx + 0.06f * R, 0.0f, false });
    g.fillPath (lever);

    // Drawn after the lever so that the rounded cap hides its flat end.
    const auto tip = juce::Rectangle<float> (0.7f * R, 0.56f * R).withCentre ({ cx, tipY });
    g.setGradientFill ({ juce::Colour (0xFFC4C0B5), tip.getX(), tip.getY(), juce::Colour (0xFF4A4741), tip.getRight(),
                         tip.getBottom(), false });
    g.fillEllipse (tip);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawEllipse (tip, 0.6f);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0F));
        g.fillEllipse (3.0f, 3.0f, std::max (w - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f));
    }
}

//==============================================================================
// Lamp

Lamp::Lamp (juce::Colour c) : colour (c) { setInterceptsMouseClicks (false, false); }

Lamp::~Lamp() = default;

void Lamp::setOn (bool v)
{
    // Repainting only on a real change makes repeated calls with the same state cheap.
    if (v == on)
        return;
    on = v;
    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    // The other radii derive from this one. In a 20 pixel square the lens is 6, the bezel 7.8 and
    // the halo 10.2; the halo slightly passes the edge, but its gradient has faded to almost
    // nothing there.
    const float r = 0.3f * std::min (w, h);
    const juce::Rectangle<float> lens (cx - r, cy - r, 2.0f * r, 2.0f * r);
    auto circle = [&] (float rho) { return juce::Rectangle<float> (cx - rho, cy - rho, 2.0f * rho, 2.0f * rho); };

    if (on)
    {
        // Both ends use the lamp colour and differ only in alpha, so the halo fades without
        // shifting hue.
        g.setGradientFill ({ colour.withAlpha ((juce::uint8) 0x80), cx, cy, colour.withAlpha ((juce::uint8) 0), cx + 1.7f * r, cy, true });
        g.fillEllipse (circle (1.7f * r));
    }

    g.setGradientFill ({ juce::Colour (0xFF7D786E), cx - r, cy - 1.3f * r, juce::Colour (0xFF201E1B), cx + r, cy + 1.3f * r, false });
    g.fillEllipse (circle (1.3f * r));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawEllipse (circle (1.3f * r), 0.7f);

    // An unlit lens keeps a dark tint of the lamp colour instead of turning grey.
    const auto inner = on ? colour.brighter (0.8f) : colour.darker (2.4f);
    const auto outer = on ? colour.darker (0.2f) : colour.darker (3.2f);
    g.setGradientFill ({ inner, cx - 0.2f * r, cy - 0.2f * r, outer, cx + r, cy + r, true });
    g.fillEllipse (lens);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
    // Lens ridges: each inset leaves a ring of radius (1 - k) r, so 0.7, 0.47, 0.24 and finally a
    // near dot at the centre.
    for (auto k : { 0.3f, 0.53f, 0.76f, 0.99f })
        g.drawEllipse (lens.reduced (k * r), 0.5f);

    g.setGradientFill ({ juce::Colour (0x593A2A14), cx, cy + r, juce::Colours::transparentBlack, cx, cy - 0.3f * r, false });
    g.fillEllipse (lens);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4C));
    g.fillEllipse (juce::Rectangle<float> (0.5f * r, 0.35f * r).withCentre ({ cx - 0.35f * r, cy - 0.45f * r }));
}

//==============================================================================
// Nixie

Nixie::Nixie() { setInterceptsMouseClicks (false, false); }

Nixie::~Nixie() = default;

// Truncating division and remainder: only the last two decimal digits show.
juce::String Nixie::tensText (int v) { return juce::String ((v / 10) % 10); }
// 42 and 142 both show 4 and 2, while 7 shows 0 and 7, because the leading zero is kept.
juce::String Nixie::unitsText (int v) { return juce::String (v % 10); }

void Nixie::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The 12 pixels are two outer margins and the gap, 4 each. A width of 52 gives tubes 20 wide,
    // starting at 4 and 28.
    const float tw = (w - 12.0f) * 0.5f, th = h - 8.0f;

    // Turns a digit into a path so that the same shape can be stroked at several widths and then
    // filled, which plain text drawing cannot do.
    auto outline = [] (const juce::String& text, juce::Rectangle<float> T) {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (ui::font (T.getHeight() * 0.95f, false), text, T.getX(), T.getY() + 1.0f, T.getWidth(),
                              T.getHeight(), juce::Justification::centred, 1, 0.0f);
        juce::Path p;
        glyphs.createPath (p);
        return p;
    };

    g.setColour (juce::Colour (0xFF0D0C0A));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle rounded = juce::PathStrokeType::rounded;

    for (int k = 0; k < 2; ++k)
    {
        const juce::Rectangle<float> T (4.0f + (float) k * (tw + 4.0f), 4.0f, tw, th);
        const auto digit = k == 0 ? tensText (value) : unitsText (value);

        g.setGradientFill ({ juce::Colour (0xFF2A1D14), T.getCentreX(), T.getCentreY(), juce::Colour (0xFF0A0705), T.getX(),
                             T.getY(), true });
        g.fillRoundedRectangle (T, 0.45f * tw);

        g.setColour (juce::Colour (0x2E6B5A48));
        // Anode mesh with a 3 pixel pitch, held 3 pixels inside the tube's edges.
        for (float y = T.getY() + 2.0f; y < T.getBottom(); y += 3.0f)
            g.drawHorizontalLine ((int) y, T.getX() + 3.0f, T.getRight() - 3.0f);
        for (float x = T.getX() + 2.0f; x < T.getRight(); x += 3.0f)
            g.drawVerticalLine ((int) x, T.getY() + 3.0f, T.getBottom() - 3.0f);

        // The unlit cathodes behind the digit, suggested by faint outlines of 8 and 0.
        g.setColour (juce::Colour (0x297A6A58));
        g.strokePath (outline ("8", T), juce::PathStrokeType (0.7f));
        g.strokePath (outline ("0", T), juce::PathStrokeType (0.7f));

        // The glow is built from strokes that get narrower and more opaque, so their overlap is
        // brightest near the digit. They must come before the fill, or they would tint the bright
        // core.
        const auto lit = outline (digit, T);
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

        g.setGradientFill ({ juce::Colours::white.withAlpha ((juce::uint8) 0x29), T.getX(), T.getY(), juce::Colours::transparentWhite,
                             T.getX() + 0.5f * tw, T.getY(), false });
        // The glass reflection lies over everything else in the tube. The clamps keep its size
        // from going negative, which the width would do for tubes under 10 pixels wide.
        g.fillRoundedRectangle (T.getX() + 2.0f, T.getY() + 6.0f, std::max (0.4f * tw - 4.0f, 0.0f), std::max (th - 12.0f, 0.0f), 4.0f);
    }
}

//==============================================================================
// BandDisplay

//==============================================================================
// VUMeter

} // namespace zr
