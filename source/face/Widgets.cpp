#include "face/Widgets.h"

#include "face/RadialPixels.h"
#include "face/ValueEntry.h"
#include <bit>
#include <cstring>

namespace zr
{
//==============================================================================
// Knob

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // Ctrl-click or the menu button types a value instead of dragging.
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        dragging = false;
        if (isEnabled() && onTextEntryRequest != nullptr)
            onTextEntryRequest();
        return;
    }

    // An Alt-click returns to the default in the base class and starts no drag.
    dragging = isEnabled() && e.mods.withoutMouseButtons() != juce::ModifierKeys (juce::ModifierKeys::altModifier);
    juce::Slider::mouseDown (e);
    dragProportion = valueToProportionOfLength (getValue());
    lastDragPosition = e.position;
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Right and up both turn the knob clockwise.
    const auto travel = (double) ((e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y));
    lastDragPosition = e.position;
    const auto pixels = getMouseDragSensitivity() / (e.mods.isShiftDown() ? fineFactor : 1.0);
    dragProportion = juce::jlimit (0.0, 1.0, dragProportion + travel / pixels);
    setValue (snapValue (proportionOfLengthToValue (dragProportion), absoluteDrag), juce::sendNotificationSync);
}

void KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isShiftDown())
        return juce::Slider::mouseWheelMove (e, wheel);

    auto fine = wheel;
    fine.deltaX *= (float) fineFactor;
    fine.deltaY *= (float) fineFactor;
    juce::Slider::mouseWheelMove (e, fine);
}

void KnobSlider::nudge (double proportion)
{
    const auto from = getValue();
    auto to = proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (from) + proportion));
    const auto step = getInterval();
    if (step > 0.0 && std::abs (to - from) < step)
        to = from + (proportion < 0.0 ? -step : step);
    to = juce::jlimit (getMinimum(), getMaximum(), snapValue (to, notDragging));

    if (! juce::exactlyEqual (to, from))
    {
        ScopedDragNotification gesture (*this);
        setValue (to, juce::sendNotificationSync);
    }
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    // One hundredth of the travel per arrow, a tenth per page; Shift divides both by ten.
    const double fine = mods.isShiftDown() ? fineFactor : 1.0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        nudge (0.01 * fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        nudge (-0.01 * fine);
    else if (code == juce::KeyPress::pageUpKey)
        nudge (0.1 * fine);
    else if (code == juce::KeyPress::pageDownKey)
        nudge (-0.1 * fine);
    else if (code == juce::KeyPress::returnKey && onTextEntryRequest != nullptr)
        onTextEntryRequest();
    else
        return false; // Tab and the rest go to the face

    return true;
}

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String caption,
            const juce::String& style)
    : captionEn (std::move (caption)), param (state.getParameter (paramID))
{
    jassert (param != nullptr);
    const bool selector = (style == "selector");

    slider.setName (paramID);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseDragSensitivity (selector ? 110 : 280);
    slider.getProperties().set ("knob", style);
    // Selectors sweep ten to two o'clock; every other knob half past seven to half past four.
    if (selector)
        slider.setRotaryParameters (5.2359877f, 7.3303833f, true);
    else
        slider.setRotaryParameters (3.9269910f, 8.6393805f, true);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramID, slider);
    slider.setDoubleClickReturnValue (true, param->convertFrom0to1 (param->getDefaultValue()));
    // Typed values (also from accessibility tools) read in the units the face shows.
    slider.valueFromTextFunction = [this] (const juce::String& text) {
        return (double) parseValueText (*param, text).value_or ((float) slider.getValue());
    };

    // The read-out follows the pointer over the slider as well as over the strip.
    slider.addMouseListener (this, false);
    slider.onValueChange = [this] { repaint(); };
    slider.onDragEnd = [this] { repaint(); };
    slider.onTextEntryRequest = [this] { showTextEntry(); };

    // The same tip over the dial and over the caption strip; screen readers get the name.
    const auto name = param->getName (64);
    setTooltip (name + "  (double-click to reset)");
    slider.setTooltip (getTooltip());
    slider.setTitle (name);
    slider.setWantsKeyboardFocus (true);
}

Knob::~Knob() = default;

void Knob::mouseEnter (const juce::MouseEvent&) { repaint(); }
void Knob::mouseExit (const juce::MouseEvent&) { repaint(); }
void Knob::focusOfChildComponentChanged (FocusChangeType) { repaint(); }

void Knob::resized()
{
    slider.setBounds (0, 0, getWidth(), std::max (getHeight(), stripHeight) - stripHeight);
    if (entry != nullptr)
        entry->setBounds (readoutBox ((float) getWidth(), (float) getHeight()).getSmallestIntegerContainer());
}

juce::Rectangle<float> Knob::readoutBox (float w, float h)
{
    const float strip = std::min (h, (float) stripHeight);
    const float b = std::min (84.0f, w - 4.0f);
    return { (w - b) / 2.0f, (h - strip) + (strip - 18.0f) / 2.0f, b, 18.0f };
}

void Knob::paint (juce::Graphics& g)
{
    if (slider.hasKeyboardFocus (false))
        paintFocusMark (g);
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

void Knob::paintFocusMark (juce::Graphics& g)
{
    // A short amber rule under the caption, with a faint glow, like a lit index line.
    const auto box = readoutBox ((float) getWidth(), (float) getHeight());
    const juce::Line<float> rule { box.getX() + 6.0f, box.getBottom() + 2.0f, box.getRight() - 6.0f, box.getBottom() + 2.0f };
    g.setColour (ui::amber.withAlpha ((juce::uint8) 0x38));
    g.drawLine (rule, 4.0f);
    g.setColour (ui::amber.withAlpha ((juce::uint8) 0xD9));
    g.drawLine (rule, 1.5f);
}

void Knob::showTextEntry()
{
    if (entry == nullptr)
    {
        entry = std::make_unique<juce::TextEditor> ("value entry");
        entry->setJustification (juce::Justification::centred);
        entry->setFont (ui::mono (12.5f, true));
        entry->setIndents (2, 1);
        entry->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0C0B09));
        entry->setColour (juce::TextEditor::textColourId, ui::amber);
        entry->setColour (juce::TextEditor::highlightColourId, ui::amber.withAlpha ((juce::uint8) 0x59));
        entry->setColour (juce::TextEditor::highlightedTextColourId, ui::silk);
        entry->setColour (juce::TextEditor::outlineColourId, ui::amber.withAlpha ((juce::uint8) 0x80));
        entry->setColour (juce::TextEditor::focusedOutlineColourId, ui::amber);
        entry->setColour (juce::CaretComponent::caretColourId, ui::amber);
        entry->setTitle (param->getName (64));
        entry->onReturnKey = [this] {
            const auto text = entry->getText();
            closeTextEntry();
            applyText (text);
        };
        entry->onEscapeKey = [this] { closeTextEntry(); };
        entry->onFocusLost = [this] { closeTextEntry(); };
        addChildComponent (*entry);
    }

    entry->setBounds (readoutBox ((float) getWidth(), (float) getHeight()).getSmallestIntegerContainer());
    entry->setText (param->getCurrentValueAsText(), false);
    entry->selectAll();
    entry->setVisible (true);
    entry->toFront (false);
    if (isShowing())
        entry->grabKeyboardFocus();
}

void Knob::closeTextEntry()
{
    if (entry == nullptr || ! entry->isVisible())
        return;
    const bool hadFocus = entry->hasKeyboardFocus (false);
    entry->setVisible (false);
    if (hadFocus && slider.isShowing())
        slider.grabKeyboardFocus();
    repaint();
}

bool Knob::applyText (const juce::String& text)
{
    const auto value = parseValueText (*param, text);
    if (! value.has_value())
        return false;

    // One host gesture, as if the knob had been turned there.
    juce::Slider::ScopedDragNotification gesture (slider);
    slider.setValue (*value, juce::sendNotificationSync);
    return true;
}

//==============================================================================
// ToggleSwitch

ToggleSwitch::ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID)
    : juce::Button (paramID)
{
    setClickingTogglesState (true);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, paramID, *this);
    if (auto* p = state.getParameter (paramID))
    {
        setTooltip (p->getName (64));
        setTitle (p->getName (64)); // screen readers say the name, not the ID
    }
}

float ToggleSwitch::unitFor (float w, float h) noexcept
{
    // The tip reaches 1.88 R from the centre (1.6 R to its middle, 0.28 R its half height) plus
    // its outline; the lever's shadow falls to 1.6 R + 3 below it when off. Both keep a pixel
    // clear of the edge.
    const float fitTip = (0.5f * h - 1.5f) / 1.88f;
    const float fitShadow = (0.5f * h - 4.5f) / 1.6f;
    return std::max (0.0f, std::min ({ 0.5f * std::min (0.6f * h, w), fitTip, fitShadow }));
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float R = unitFor (w, h);
    const bool up = getToggleState();
    const float tipY = up ? cy - 1.6f * R : cy + 1.6f * R;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.fillEllipse (cx - 0.8f * R + 0.8f, cy - 0.8f * R + 1.6f, 1.6f * R, 1.6f * R);

    g.setGradientFill ({ juce::Colour (0xFFA29E94), cx - R, cy - R, juce::Colour (0xFF3D3A35), cx + R, cy + R, false });
    g.fillEllipse (cx - 0.8f * R, cy - 0.8f * R, 1.6f * R, 1.6f * R);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    for (int i = 0; i < 24; ++i)
    {
        const float a = ((float) i / 24.0f) * juce::MathConstants<float>::twoPi;
        const juce::Point<float> d { std::cos (a), std::sin (a) };
        g.drawLine ({ cx + 0.66f * R * d.x, cy + 0.66f * R * d.y, cx + 0.8f * R * d.x, cy + 0.8f * R * d.y }, 0.6f);
    }

    g.setColour (juce::Colour (0xFF1C1A17));
    g.fillEllipse (cx - 0.34f * R, cy - 0.34f * R, 0.68f * R, 0.68f * R);

    juce::Path lever;
    lever.startNewSubPath (cx - 0.2f * R, cy);
    lever.lineTo (cx - 0.28f * R, tipY);
    lever.lineTo (cx + 0.28f * R, tipY);
    lever.lineTo (cx + 0.2f * R, cy);
    lever.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, up ? 1.0f : 3.0f));

    g.setGradientFill ({ juce::Colour (0xFF57544E), cx - 0.28f * R, 0.0f, juce::Colour (0xFFB9B5AA), cx + 0.06f * R, 0.0f, false });
    g.fillPath (lever);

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

    // Keyboard focus: a thin amber ring round the nut.
    if (hasKeyboardFocus (false))
    {
        g.setColour (ui::amber.withAlpha ((juce::uint8) 0xB3));
        g.drawEllipse (cx - 0.95f * R, cy - 0.95f * R, 1.9f * R, 1.9f * R, 1.2f);
    }
}

//==============================================================================
// Lamp

Lamp::Lamp (juce::Colour c) : colour (c) { setInterceptsMouseClicks (false, false); }

Lamp::~Lamp() = default;

void Lamp::setOn (bool v)
{
    if (v == on)
        return;
    on = v;
    repaint();
}

void Lamp::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float r = 0.3f * std::min (w, h);
    const juce::Rectangle<float> lens (cx - r, cy - r, 2.0f * r, 2.0f * r);
    auto circle = [&] (float rho) { return juce::Rectangle<float> (cx - rho, cy - rho, 2.0f * rho, 2.0f * rho); };

    if (on)
    {
        g.setGradientFill ({ colour.withAlpha ((juce::uint8) 0x80), cx, cy, colour.withAlpha ((juce::uint8) 0), cx + 1.7f * r, cy, true });
        g.fillEllipse (circle (1.7f * r));
    }

    g.setGradientFill ({ juce::Colour (0xFF7D786E), cx - r, cy - 1.3f * r, juce::Colour (0xFF201E1B), cx + r, cy + 1.3f * r, false });
    g.fillEllipse (circle (1.3f * r));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawEllipse (circle (1.3f * r), 0.7f);

    const auto inner = on ? colour.brighter (0.8f) : colour.darker (2.4f);
    const auto outer = on ? colour.darker (0.2f) : colour.darker (3.2f);
    g.setGradientFill ({ inner, cx - 0.2f * r, cy - 0.2f * r, outer, cx + r, cy + r, true });
    g.fillEllipse (lens);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x2E));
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
juce::String Nixie::unitsText (int v) { return juce::String (v % 10); }

void Nixie::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float tw = (w - 12.0f) * 0.5f, th = h - 8.0f;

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
        for (float y = T.getY() + 2.0f; y < T.getBottom(); y += 3.0f)
            g.drawHorizontalLine ((int) y, T.getX() + 3.0f, T.getRight() - 3.0f);
        for (float x = T.getX() + 2.0f; x < T.getRight(); x += 3.0f)
            g.drawVerticalLine ((int) x, T.getY() + 3.0f, T.getBottom() - 3.0f);

        g.setColour (juce::Colour (0x297A6A58));
        g.strokePath (outline ("8", T), juce::PathStrokeType (0.7f));
        g.strokePath (outline ("0", T), juce::PathStrokeType (0.7f));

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
        g.fillRoundedRectangle (T.getX() + 2.0f, T.getY() + 6.0f, std::max (0.4f * tw - 4.0f, 0.0f), std::max (th - 12.0f, 0.0f), 4.0f);
    }
}

//==============================================================================
// BandDisplay

namespace
{
    // ln(1100): the axis spans 20 Hz to 22 kHz.
    constexpr float axisDecades = 7.0030656f;
    constexpr float neighbourGap = 1.06f; // edges keep this ratio from their neighbours
    constexpr float grabDistance = 9.0f;

    juce::Colour displayAlpha (juce::Colour c, juce::uint8 alpha) { return c.withAlpha (alpha); }

    // Where a frequency lies across a plot: the log axis from 20 Hz to 22 kHz.
    float xOnAxis (juce::Rectangle<float> plot, float hz) noexcept
    {
        return plot.getX() + plot.getWidth() * std::log (hz / 20.0f) / axisDecades;
    }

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

namespace
{
    // Asks for a repaint of the rows `areas` cover, across the whole width of the widget. The
    // renderer's pixels depend a little on where the clip's rows start and end: it blends the
    // first pixel of a run of equal coverage by a slightly different rule than the rest, and
    // it puts path edges that run past the clip's right side one sub-pixel inside it. Rows
    // clipped only at the widget's own sides, as a whole paint clips them, come out exactly
    // as a whole paint draws them; pixels are worked out row by row, so the rows left out do
    // not matter.
    void repaintRows (juce::Component& c, const juce::RectangleList<float>& areas)
    {
        for (const auto& area : areas)
            c.repaint (juce::Rectangle<float> (0.0f, area.getY(), (float) c.getWidth(), area.getHeight())
                           .getSmallestIntegerContainer());
    }
} // namespace

BandDisplay::BandDisplay (juce::AudioProcessorValueTreeState& s)
    : state (s)
{
    setWantsKeyboardFocus (true);
    setTitle ("Band split");
    setTooltip ("Band edges: drag, or turn the wheel (Shift for fine); double-click resets");
    for (size_t e = 0; e < edgeValues.size(); ++e)
        edgeValues[e] = state.getRawParameterValue (id::edges[e]);
    inputValue = state.getRawParameterValue (id::input);
    for (int n = 1; n <= 4; ++n)
        bandValues[(size_t) n - 1] = { state.getRawParameterValue (id::band ("drive", n)),
                                       state.getRawParameterValue (id::band ("bmix", n)),
                                       state.getRawParameterValue (id::band ("mute", n)),
                                       state.getRawParameterValue (id::band ("solo", n)),
                                       state.getRawParameterValue (id::band ("shape", n)) };
}

BandDisplay::~BandDisplay()
{
    // A display closed in the middle of a drag still releases the host's touch on the edge.
    endGesture();
}


float BandDisplay::xOf (float hz) const noexcept
{
    return xOnAxis (plot, hz);
}

float BandDisplay::frequencyAt (float x) const noexcept
{
    // Without a plot there is no axis; the bottom of the range is the safe answer.
    const auto t = plot.getWidth() > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - plot.getX()) / plot.getWidth()) : 0.0f;
    return 20.0f * std::pow (1100.0f, t);
}

int BandDisplay::edgeAt (float x) const
{
    // Before the first paint (or on a display too small for a plot) every edge would sit on
    // the same spot; nothing can be grabbed there.
    if (plot.getWidth() <= 0.0f)
        return -1;

    int best = -1;
    float bestDistance = grabDistance;

    for (int e = 0; e < 5; ++e)
    {
        const auto d = std::abs (xOf (edgeValue (e)) - x);
        if (d < bestDistance)
        {
            best = e;
            bestDistance = d;
        }
    }

    return best;
}

juce::String BandDisplay::edgeLabel (int edge, float hz)
{
    if ((edge == 0 && ! lowCutEngaged (hz)) || (edge == 4 && ! highCutEngaged (hz)))
        return "OFF";
    return formatHz (hz);
}

void BandDisplay::mouseMove (const juce::MouseEvent& e)
{
    const auto h = edgeAt ((float) e.x);

    if (h != hoverEdge)
    {
        hoverEdge = h;
        repaintChanges();
    }

    setMouseCursor (h >= 0 ? juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor) : juce::MouseCursor());
}

void BandDisplay::mouseExit (const juce::MouseEvent&)
{
    hoverEdge = -1;
    repaintChanges();
}

void BandDisplay::endGesture()
{
    if (dragEdge >= 0)
        if (auto* parameter = state.getParameter (id::edges[(size_t) dragEdge]))
            parameter->endChangeGesture();

    dragEdge = -1;
}

void BandDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A press that arrives without the previous release closes the open gesture first,
    // so the host never sees two touches on one drag.
    endGesture();

    dragEdge = edgeAt ((float) e.x);

    if (dragEdge >= 0)
        if (auto* parameter = state.getParameter (id::edges[(size_t) dragEdge]))
            parameter->beginChangeGesture();
}

void BandDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragEdge < 0)
        return;

    const auto i = dragEdge;
    const auto f = limitToNeighbours (i, frequencyAt ((float) e.x));

    if (auto* parameter = state.getParameter (id::edges[(size_t) i]))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (f));

    repaintChanges();
}

void BandDisplay::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

float BandDisplay::limitToNeighbours (int i, float f) const noexcept
{
    if (i > 0)
        f = juce::jmax (f, neighbourGap * edgeValue (i - 1));
    if (i < 4)
        f = juce::jmin (f, edgeValue (i + 1) / neighbourGap);
    return f;
}

void BandDisplay::setEdge (int i, float hz)
{
    auto* parameter = state.getParameter (id::edges[(size_t) i]);
    if (parameter == nullptr)
        return;

    const auto value = parameter->convertTo0to1 (limitToNeighbours (i, hz));
    // A double-click arrives while the press of its second click holds the edge's gesture open.
    const bool ownGesture = dragEdge != i;
    if (ownGesture)
        parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    if (ownGesture)
        parameter->endChangeGesture();
    repaintChanges();
}

void BandDisplay::nudgeEdge (int i, float axisFraction)
{
    const auto t = std::log (edgeValue (i) / 20.0f) / axisDecades + axisFraction;
    setEdge (i, 20.0f * std::pow (1100.0f, juce::jlimit (0.0f, 1.0f, t)));
}

void BandDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto edge = hoverEdge >= 0 ? hoverEdge : edgeAt ((float) e.x);
    if (edge < 0 || dragEdge >= 0)
        return;

    // About a seventieth of the axis per notch; Shift a tenth of that.
    const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                      * (wheel.isReversed ? -1.0f : 1.0f);
    nudgeEdge (edge, amount * 0.075f * (e.mods.isShiftDown() ? 0.1f : 1.0f));
}

void BandDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto edge = edgeAt ((float) e.x);
    if (edge < 0)
        return;
    if (auto* parameter = state.getParameter (id::edges[(size_t) edge]))
        setEdge (edge, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

bool BandDisplay::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto step = key.getModifiers().isShiftDown() ? 0.001f : 0.01f;

    if (code == juce::KeyPress::leftKey)
        nudgeEdge (focusEdge, -step);
    else if (code == juce::KeyPress::rightKey)
        nudgeEdge (focusEdge, step);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        focusEdge = juce::jlimit (0, 4, focusEdge + (code == juce::KeyPress::upKey ? 1 : -1));
        hoverEdge = focusEdge;
        repaintChanges();
    }
    else
        return false;

    return true;
}

void BandDisplay::focusGained (FocusChangeType)
{
    hoverEdge = focusEdge;
    repaintChanges();
}

void BandDisplay::focusLost (FocusChangeType)
{
    hoverEdge = -1;
    repaintChanges();
}

bool BandDisplay::Shown::operator== (const Shown& o) const noexcept
{
    // Bit for bit: any change of a stored value is a change of the picture's inputs.
    static_assert (sizeof (Shown) == sizeof (float) * 26 + sizeof (int) * 2, "no padding to compare");
    return std::memcmp (this, &o, sizeof (Shown)) == 0;
}

BandDisplay::Shown BandDisplay::current() const noexcept
{
    Shown v;
    for (size_t e = 0; e < v.edges.size(); ++e)
        v.edges[e] = load (edgeValues[e]);
    v.input = load (inputValue);
    for (size_t b = 0; b < bandValues.size(); ++b)
    {
        v.drive[b] = load (bandValues[b].drive);
        v.mix[b] = load (bandValues[b].mix);
        v.mute[b] = load (bandValues[b].mute);
        v.solo[b] = load (bandValues[b].solo);
        v.shape[b] = load (bandValues[b].shape);
    }
    v.hover = hoverEdge;
    v.drag = dragEdge;
    return v;
}

bool BandDisplay::needsRepaint() const noexcept { return ! painted || stale || ! (current() == accountedFor); }

void BandDisplay::repaintChanges()
{
    const auto v = current();
    if (! painted || stale)
    {
        repaint();
        accountedFor = v;
        stale = false;
        return;
    }
    if (v == accountedFor)
        return;

    repaintRows (*this, changedAreas (accountedFor, v));
    accountedFor = v;
}

namespace
{
    // The screen inside the case, and the plot inside the screen, for a display size.
    juce::Rectangle<float> screenArea (float w, float h)
    {
        return { 20.0f, 10.0f, juce::jmax (w - 40.0f, 0.0f), juce::jmax (h - 20.0f, 0.0f) };
    }

    juce::Rectangle<float> plotArea (juce::Rectangle<float> screen)
    {
        const auto sw = screen.getWidth(), sh = screen.getHeight();
        return { 36.0f, 34.0f, juce::jmax (sw - 32.0f, 0.0f),
                 juce::jmax (juce::jmax (juce::jmax (sh - 24.0f, 0.0f) - 10.0f, 0.0f) + 22.0f - 34.0f, 0.0f) };
    }

    constexpr int gridFrequencies[] { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
} // namespace

juce::Path outlineWithHole (juce::Rectangle<float> outline, float corner, juce::Rectangle<float> hole, float holeCorner)
{
    juce::Path p;
    p.addRoundedRectangle (outline, corner);
    if (! hole.isEmpty())
    {
        p.addRoundedRectangle (hole, holeCorner);
        p.setUsingNonZeroWinding (false);
    }
    return p;
}

juce::Rectangle<float> BandDisplay::readoutBox (juce::Rectangle<float> plot, float x) noexcept
{
    const auto lx = x < plot.getX() + 33.0f ? plot.getX() + 33.0f : juce::jmin (x, plot.getRight() - 33.0f);
    return { lx - 33.0f, plot.getY() + 7.0f, 66.0f, 14.0f };
}

namespace
{
    bool sameBits (float a, float b) noexcept { return std::bit_cast<uint32_t> (a) == std::bit_cast<uint32_t> (b); }

    template <size_t n>
    bool sameBits (const std::array<float, n>& a, const std::array<float, n>& b) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            if (! sameBits (a[i], b[i]))
                return false;
        return true;
    }
} // namespace

juce::RectangleList<float> BandDisplay::changedAreas (const Shown& a, const Shown& b) const
{
    const auto p = plotArea (screenArea ((float) getWidth(), (float) getHeight()));
    const auto x = [&p] (float hz) { return xOnAxis (p, hz); };
    // A unit of room around everything drawn: its edges' antialiasing, at any scale, lies
    // inside once the areas are rounded out to whole pixels.
    constexpr float room = 1.0f;

    juce::RectangleList<float> areas;
    auto add = [&areas] (float left, float right, float top, float bottom) {
        if (right > left && bottom > top)
            areas.add ({ left - room, top - room, right - left + 2.0f * room, bottom - top + 2.0f * room });
    };

    // A band's block, trace and tag lie between its edges, from the tag above the plot to
    // the plot's bottom.
    auto addBand = [&] (const Shown& v, size_t band) {
        add (x (v.edges[band]), x (v.edges[band + 1]), p.getY() - 13.0f, p.getBottom());
    };
    // An edge's line and handle; its read-out when lit.
    auto addEdge = [&] (const Shown& v, int e) {
        const auto xe = x (v.edges[(size_t) e]);
        add (xe - 4.5f, xe + 4.5f, p.getY(), p.getBottom());
        if (e == v.hover || e == v.drag)
        {
            const auto box = readoutBox (p, xe);
            add (box.getX(), box.getRight(), box.getY(), box.getBottom());
        }
    };

    // Whether a band is heard depends on every solo.
    const bool everyBand = ! sameBits (a.input, b.input) || ! sameBits (a.solo, b.solo);
    for (size_t band = 0; band < 4; ++band)
        if (everyBand || ! sameBits (a.edges[band], b.edges[band]) || ! sameBits (a.edges[band + 1], b.edges[band + 1])
            || ! sameBits (a.drive[band], b.drive[band]) || ! sameBits (a.mix[band], b.mix[band])
            || ! sameBits (a.mute[band], b.mute[band]) || ! sameBits (a.shape[band], b.shape[band]))
        {
            addBand (a, band);
            addBand (b, band);
        }

    // A cut zone changes between the old and the new place of its edge.
    for (const size_t e : { (size_t) 0, (size_t) 4 })
        if (! sameBits (a.edges[e], b.edges[e]))
        {
            const auto xA = x (a.edges[e]), xB = x (b.edges[e]);
            add (juce::jmin (xA, xB), juce::jmax (xA, xB), p.getY(), p.getBottom());
        }

    for (int e = 0; e < 5; ++e)
    {
        const auto litA = e == a.hover || e == a.drag, litB = e == b.hover || e == b.drag;
        if (litA != litB || ! sameBits (a.edges[(size_t) e], b.edges[(size_t) e]))
        {
            addEdge (a, e);
            addEdge (b, e);
        }
    }

    // A value that puts something off the plot's axis (not a number) leaves no bound to trust.
    if (! areas.getBounds().isFinite())
        return juce::RectangleList<float> (getLocalBounds().toFloat());
    return areas;
}

void BandDisplay::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto screen = screenArea (w, h);
    const auto hole = screen.getWidth() > 8.0f && screen.getHeight() > 8.0f ? screen.reduced (2.0f) : juce::Rectangle<float>();
    caseShadow = outlineWithHole ({ 1.5f, 3.0f, w, h }, 9.0f, hole, 14.0f);
    caseFace = outlineWithHole ({ 0.0f, 0.0f, w, h }, 9.0f, hole, 14.0f);
    screenShape.clear();
    screenShape.addRoundedRectangle (screen, 16.0f);
    layersScale = 0.0f; // the layers are made again for the new size
}

void BandDisplay::prepareLayers (float pixelScale)
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    layersScale = pixelScale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto screen = screenArea (w, h);
    const auto sw = screen.getWidth();
    const auto sh = screen.getHeight();
    const auto centre = screen.getCentre();
    const juce::Point<float> corner { 20.0f, 10.0f };
    const auto p = plotArea (screen);
    const auto x = [&p] (float hz) { return xOnAxis (p, hz); };

    // Case, its wear and its screws; the case outlines have the screen's inside cut out (the
    // opaque screen covers it), so only what shows is filled. Then the screen itself.
    caseLayers = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        g.setColour (displayAlpha (Colours::black, 0x80));
        g.fillPath (caseShadow);
        g.setGradientFill (juce::ColourGradient (Colour (0xFF23201D), 0.0f, 0.0f, Colour (0xFF080706), 0.0f, h, false));
        g.fillPath (caseFace);
        tex::scratches (g, { 3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, 14, 991u, 0.45f);
        tex::rustyScrew (g, { 10.0f, 10.0f }, 3.8f, 0.4f, 11u);
        tex::rustyScrew (g, { w - 10.0f, 10.0f }, 3.8f, 1.7f, 12u);
        tex::rustyScrew (g, { 10.0f, h - 10.0f }, 3.8f, 2.6f, 13u);
        tex::rustyScrew (g, { w - 10.0f, h - 10.0f }, 3.8f, 0.9f, 14u);
    });

    // The dashed grid and the level lines (the labels lie outside the plot, clear of them).
    grid = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        juce::RectangleList<float> dashes;
        for (int f : gridFrequencies)
        {
            const auto dx = (float) (int) x ((float) f);
            for (auto y = p.getY(); y < p.getBottom(); y += 4.0f)
                dashes.addWithoutMerging ({ dx, y, 1.0f, 2.0f });
        }
        g.setColour (displayAlpha (ui::phosphor, 0x21));
        g.fillRectList (dashes);

        g.setColour (displayAlpha (ui::phosphor, 0x1A));
        for (int k = 1; k <= 3; ++k)
            g.drawHorizontalLine ((int) (p.getY() + p.getHeight() * (float) k / 4.0f), p.getX(), p.getRight());
    });

    gridLabels.clear();
    for (int f : gridFrequencies)
        gridLabels.emplace_back (ui::mono (11.0f, true), f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k",
                                 juce::Rectangle<float> (x ((float) f) - 15.0f, p.getBottom() + 4.0f, 30.0f, 10.0f),
                                 juce::Justification::centred, true);
    unitLabel = { ui::mono (11.0f, true), "Hz", { p.getRight() - 22.0f, p.getY() - 12.0f, 24.0f, 10.0f },
                  juce::Justification::centredRight, true };

    // Phosphor specks and scan lines.
    glassUnder = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        for (uint32_t i = 0; i < 160; ++i)
        {
            const auto ux = tex::hash01 (4242u, i, 1u);
            const auto uy = tex::hash01 (4242u, i, 2u);
            const auto ua = tex::hash01 (4242u, i, 3u);
            g.setColour (ui::phosphor.withAlpha (0.04f + 0.08f * ua));
            g.fillRect (juce::Rectangle<float> (20.0f + ux * sw, 10.0f + uy * sh, 1.0f, 1.0f));
        }

        juce::RectangleList<float> scanLines;
        if (sw > 0.0f)
            for (auto y = 10.0f; y < 10.0f + sh; y += 2.0f)
                scanLines.addWithoutMerging ({ 20.0f, (float) (int) y, sw, 1.0f });
        g.setColour (displayAlpha (Colours::black, 0x2E));
        g.fillRectList (scanLines);
    });

    // Then the vignette, from the screen's gradients; then reflection and burn.
    glassOver = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        if (! screen.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient (displayAlpha (Colours::white, 0x12), 20.0f, 10.0f,
                                                     Colours::transparentWhite, 20.0f, centre.y, false));
            g.fillRoundedRectangle ({ 30.0f, 13.0f, juce::jmax (sw - 20.0f, 0.0f), juce::jmax (0.42f * sh - 6.0f, 0.0f) },
                                    10.0f);
        }

        g.setColour (Colour (0x1F3B2A12));
        g.fillEllipse (20.0f + sw - 160.0f, 10.0f + sh - 50.0f, 140.0f, 60.0f);
    });

    rim = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        g.setColour (Colours::black);
        g.drawRoundedRectangle (screen, 16.0f, 2.5f);
    });
}

void BandDisplay::paintSplit (juce::Graphics& g, juce::Rectangle<float> plot, const Shown& v)
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    const auto plotBottom = plot.getBottom();
    const auto x = [&plot] (float hz) { return xOnAxis (plot, hz); };

    // Bands: block height follows drive, brightness follows mix, mute and solo.
    bool soloed[4];
    bool noSolo = true;
    for (size_t b = 0; b < 4; ++b)
    {
        soloed[b] = v.solo[b] > 0.5f;
        noSolo = noSolo && ! soloed[b];
    }

    g.setFont (ui::mono (10.5f, true));
    for (size_t b = 0; b < 4; ++b)
    {
        const auto n = (int) b + 1;
        const auto xa = x (v.edges[b]);
        const auto xb = x (v.edges[b + 1]);
        if (xa >= xb)
            continue; // crossed edges leave no band to show

        const auto drive = v.drive[b] + v.input;
        const auto mix = v.mix[b] * 0.01f;
        const auto muted = v.mute[b] > 0.5f;
        const auto audible = ! muted && (soloed[b] || noSolo);
        const auto trace = soloed[b] ? ui::amber : ui::phosphor;
        const auto strength = audible ? 0.1f + 0.22f * mix : 0.03f;
        const auto fh = juce::jlimit (0.04f, 1.0f, 0.5f + drive / 48.0f) * plot.getHeight();
        const auto top = plotBottom - fh;
        const auto left = xa + 1.5f;
        const auto width = (xb - xa) - 3.0f;

        g.setGradientFill (juce::ColourGradient (trace.withAlpha (strength * 1.6f), 0.0f, top,
                                                 trace.withAlpha (strength * 0.25f), 0.0f, plotBottom, false));
        g.fillRect (juce::Rectangle<float> (left, top, width, fh));

        const juce::Line<float> traceLine { left, top, left + width, top };
        g.setColour (displayAlpha (trace, audible ? 0x38 : 0x0D));
        g.drawLine (traceLine, 5.0f);
        g.setColour (displayAlpha (trace, audible ? 0xE6 : 0x40));
        g.drawLine (traceLine, 1.5f);

        const auto shape = (int) v.shape[b];
        auto tag = juce::String (n) + "/" + juce::String (shape + 1);
        if (muted)
            tag << " X";
        else if (soloed[b])
            tag << " S";

        g.setColour (displayAlpha (trace, audible ? 0xD9 : 0x4C));
        g.drawText (tag, juce::Rectangle<float> (xa, plot.getY() - 13.0f, xb - xa, 12.0f),
                    juce::Justification::centred, true);
    }

    // Darkened zones outside the cut edges.
    g.setColour (displayAlpha (Colours::black, 0x80));
    g.fillRect (plot.withRight (x (v.edges[0])));
    g.fillRect (plot.withLeft (x (v.edges[4])));

    // Edge lines, handles and the read-out of the lit one.
    for (int e = 0; e < 5; ++e)
    {
        const auto value = v.edges[(size_t) e];
        const auto xe = x (value);
        const auto lit = e == v.hover || e == v.drag;
        const auto c = lit ? ui::amber : ui::phosphor;
        const juce::Line<float> line { xe, plot.getY(), xe, plotBottom };

        g.setColour (displayAlpha (c, 0x38));
        g.drawLine (line, 4.0f);
        g.setColour (displayAlpha (c, 0xE6));
        g.drawLine (line, 1.2f);

        juce::Path handle;
        handle.addTriangle (xe - 4.5f, plotBottom, xe + 4.5f, plotBottom, xe, plotBottom - 7.0f);
        g.fillPath (handle);

        if (lit)
        {
            const auto box = readoutBox (plot, xe);
            g.setColour (Colour (0xEE020A05));
            g.fillRect (box);
            g.setColour (ui::amber);
            g.setFont (ui::mono (11.0f, true));
            g.drawText (edgeLabel (e, value), box, juce::Justification::centred, true);
        }
    }
}

void BandDisplay::paint (juce::Graphics& g)
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    // Every value is read once. A paint of the whole display shows exactly what it read; a
    // partial one that read values no repaint had accounted for leaves the picture mixed.
    const auto v = current();
    if (! painted || g.getClipBounds().contains (getLocalBounds()))
    {
        accountedFor = v;
        stale = false;
    }
    else if (! (v == accountedFor))
        stale = true;
    painted = true;

    // Everything but the bands and the edges depends only on the size and the device's
    // pixel scale.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! juce::exactlyEqual (layersScale, pixelScale))
        prepareLayers (pixelScale);

    caseLayers.replay (g, true);

    const auto screen = screenArea ((float) getWidth(), (float) getHeight());
    plot = plotArea (screen);

    // The phosphor's glow and the vignette over everything on the screen: two radial
    // gradients about the screen's centre, made as images for this paint.
    const auto centre = screen.getCentre();
    const juce::Point<float> corner { 20.0f, 10.0f };
    if (! screen.isEmpty())
        screenShades.render ({ { juce::Colour (0xFF0F2A18), centre, juce::Colour (0xFF020704), corner, true },
                               { Colours::transparentBlack, centre, displayAlpha (Colours::black, 0x8C), corner, true } },
                             screen, pixelScale, g.getClipBounds().toFloat());

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (screenShape);

        if (! screen.isEmpty())
            screenShades.draw (g, 0, screen);
        grid.replay (g);
        g.setColour (displayAlpha (ui::phosphor, 0x73));
        for (const auto& label : gridLabels)
            label.draw (g);
        g.setColour (displayAlpha (ui::phosphor, 0x66));
        unitLabel.draw (g);

        paintSplit (g, plot, v);

        glassUnder.replay (g);
        if (! screen.isEmpty())
            screenShades.draw (g, 1, screen);
        glassOver.replay (g);
    }

    rim.replay (g);
}

//==============================================================================
// VUMeter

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
    return { 18.0f, 15.0f, juce::jmax ((float) getWidth() - 36.0f, 0.0f), juce::jmax ((float) getHeight() - 30.0f, 0.0f) };
}

juce::Point<float> VUMeter::pivot() const noexcept
{
    const auto d = dialWindow();
    return { 18.0f + 0.5f * d.getWidth(), 15.0f + 1.3f * d.getHeight() };
}

float VUMeter::scaleRadius() const noexcept { return 0.96f * dialWindow().getHeight(); }

juce::Rectangle<float> VUMeter::numeralBox (const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                                            float room) const
{
    // The end numerals would run under the window frame: they move inwards just enough to
    // stay whole, clear of the frame's inner edge.
    const auto dial = dialWindow();
    const auto inner = dial.reduced (2.5f, 0.0f);
    const auto width = juce::jmax (0.0f, juce::jmin (juce::GlyphArrangement::getStringWidth (font, text), room,
                                                     inner.getWidth()));
    const auto half = 0.5f * width;
    if (inner.getWidth() > 2.0f * half)
        centre.x = juce::jlimit (inner.getX() + half, inner.getRight() - half, centre.x);
    // A unit of slack each side, so the text never counts as too big for its box.
    return juce::Rectangle<float> (width + 2.0f, 13.0f).withCentre (centre);
}

void VUMeter::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto dial = dialWindow();
    const auto hole = dial.getWidth() > 4.0f && dial.getHeight() > 4.0f ? dial.reduced (2.0f) : juce::Rectangle<float>();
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

void VUMeter::prepareLayers (float pixelScale)
{
    using juce::Colour;
    namespace Colours = juce::Colours;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto dial = dialWindow();
    const auto W = dial.getWidth();
    const auto H = dial.getHeight();
    const auto left = dial.getX();
    const auto top = dial.getY();
    const auto p = pivot();
    const auto R = scaleRadius();
    const auto sName = tex::seedOf (name);
    const auto sCaption = tex::seedOf (caption);

    layersScale = pixelScale;
    layersName = name;
    layersCaption = caption;
    layersCracked = cracked;

    // Case, wear and screws; the opaque dial covers the window, so the case outlines leave it out.
    caseLayers = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        g.setColour (displayAlpha (Colours::black, 0x80));
        g.fillPath (caseShadow);
        g.setGradientFill (juce::ColourGradient (Colour (0xFF2A2622), 0.0f, 0.0f, Colour (0xFF0A0908), 0.0f, h, false));
        g.fillPath (caseFace);
        tex::scratches (g, { 4.0f, 4.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 8.0f, 0.0f) }, 10, sCaption, 0.5f);
        tex::rustyScrew (g, { 9.0f, 9.0f }, 3.6f, 0.6f, sName + 1u);
        tex::rustyScrew (g, { w - 9.0f, 9.0f }, 3.6f, 2.1f, sName + 2u);
        tex::rustyScrew (g, { 9.0f, h - 9.0f }, 3.6f, 1.3f, sName + 3u);
        tex::rustyScrew (g, { w - 9.0f, h - 9.0f }, 3.6f, 0.2f, sName + 4u);
    });

    // Foxing and the two scale arcs, over the dial's own shade (made on each paint).
    underNeedle = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        for (uint32_t i = 0; i < 60; ++i)
        {
            const auto s = 0.8f + 5.0f * tex::hash01 (sName, i, 3u);
            g.setColour (Colour (0x5D3D18u).withAlpha (0.05f + 0.1f * tex::hash01 (sName, i, 4u)));
            g.fillEllipse (left + tex::hash01 (sName, i, 1u) * W, top + tex::hash01 (sName, i, 2u) * H, s, s);
        }

        juce::Path arc;
        arc.addCentredArc (p.x, p.y, R, R, 0.0f, -halfSweep, zeroDbAngle, true);
        g.setColour (ui::ink);
        g.strokePath (arc, juce::PathStrokeType (1.2f));

        juce::Path redZone;
        redZone.addCentredArc (p.x, p.y, R + 3.0f, R + 3.0f, 0.0f, zeroDbAngle, halfSweep, true);
        g.setColour (ui::redPaint);
        g.strokePath (redZone, juce::PathStrokeType (5.0f));
    });

    // Major marks with their numerals, measured once: each numeral's box and squeezed font.
    const auto numeralFont = ui::font (0.13f * H, true);
    std::array<juce::Point<float>, numLevels> places;
    for (size_t i = 0; i < numLevels; ++i)
        places[i] = onRay (p, R + 0.19f * H, angleOf (positionOf ((float) levels[i])));

    for (size_t i = 0; i < numLevels; ++i)
    {
        const auto level = levels[i];
        const auto theta = angleOf (positionOf ((float) level));
        auto& n = numerals[i];
        n.mark = { onRay (p, R, theta), onRay (p, R + 0.09f * H, theta) };
        n.text = level > 0 ? "+" + juce::String (level) : juce::String (level);

        // Close numerals (-3 -2 -1) leave each other a little air, however wide the typeface.
        auto room = 26.0f;
        for (const auto k : { i - 1, i + 1 })
            if (k < numLevels) // i - 1 wraps for the first
                room = juce::jmin (room, places[i].getDistanceFrom (places[k]) - 1.5f);

        const auto box = numeralBox (n.text, places[i], numeralFont, room);
        n.glyphs = { ui::fittedToWidth (numeralFont, n.text, box.getWidth() - 2.0f), n.text, box,
                     juce::Justification::centred, true };
    }

    majorMarks = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        for (size_t i = 0; i < numLevels; ++i)
        {
            g.setColour (levels[i] > 0 ? ui::redPaint : ui::ink);
            g.drawLine (numerals[i].mark, 1.3f);
        }
    });

    const juce::Rectangle<float> printArea { 25.0f, 19.0f, juce::jmax (W - 14.0f, 0.0f), juce::jmax (H - 8.0f, 0.0f) };
    unit = { ui::font (0.22f * H, true), "dB", { left, top + 0.48f * H, W, 0.38f * H }, juce::Justification::centred, true };
    captionText = { ui::font (0.14f * H, true), caption, printArea, juce::Justification::bottomLeft, true };
    modelText = { ui::font (0.085f * H, false), "M4762  1,5", printArea, juce::Justification::bottomRight, true };

    // Every half decibel above -7, every whole one below.
    minorMarks = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        g.setColour (displayAlpha (ui::ink, 0xB2));
        for (int k = 0; k <= 46; ++k)
        {
            const auto v = -20.0f + 0.5f * (float) k;
            if (v > -7.0f || k % 2 == 0)
            {
                const auto theta = angleOf (positionOf (v));
                g.drawLine ({ onRay (p, R, theta), onRay (p, R + 0.045f * H, theta) }, 0.7f);
            }
        }
    });

    // Shade, dust, glare, crack and sheen over the needle.
    overNeedle = RecordedFills::record (pixelScale, [&] (juce::Graphics& g) {
        // The shade fades out at mid-height: above that it is transparent and changes nothing.
        g.setGradientFill (juce::ColourGradient (Colour (0x473B2A12), left, top + H, Colours::transparentBlack, left,
                                                 top + 0.5f * H, false));
        g.fillRect (dial.withTop (juce::jmax (top, top + 0.5f * H - 1.0f)));

        for (uint32_t i = 0; i < 90; ++i)
        {
            g.setColour (Colours::white.withAlpha (0.08f + 0.12f * tex::hash01 (sName, i, 9u)));
            g.fillEllipse (left + tex::hash01 (sName, i, 7u) * W, top + tex::hash01 (sName, i, 8u) * H, 0.9f, 0.9f);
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

    // Everything but the needle depends only on the size, the device's pixel scale and the
    // strings and crack that seed and shape the details.
    if (! juce::exactlyEqual (layersScale, pixelScale) || layersName != name || layersCaption != caption || layersCracked != cracked)
        prepareLayers (pixelScale);

    caseLayers.replay (g, true);

    // An empty window has nothing to show behind the glass.
    if (! dial.isEmpty())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (dial.getSmallestIntegerContainer());

        // The paper's shade: a radial gradient over the window, made as an image for this paint.
        dialShade.render ({ { Colour (0xFFEADCAD), dial.getX() + 0.5f * W, dial.getY() + 0.3f * H, Colour (0xFFBFA76D),
                              dial.getX(), dial.getBottom(), true } },
                          dial, pixelScale, g.getClipBounds().toFloat());
        dialShade.draw (g, 0, dial);
        underNeedle.replay (g, true);

        // The marks first: no numeral comes near a mark.
        majorMarks.replay (g, true);
        for (size_t i = 0; i < numLevels; ++i)
        {
            g.setColour (levels[i] > 0 ? ui::redPaint : ui::ink);
            numerals[i].glyphs.draw (g);
        }

        minorMarks.replay (g);

        g.setColour (ui::ink);
        unit.draw (g);
        captionText.draw (g);
        modelText.draw (g);

        const auto line = needleLine (needle);
        g.setColour (displayAlpha (Colours::black, 0x33));
        g.drawLine ({ line.getStart() + needleShadowOffset, line.getEnd() + needleShadowOffset }, needleThickness);
        g.setColour (Colour (0xFF121110));
        g.drawLine (line, needleThickness);

        overNeedle.replay (g, true);
    }

    g.setColour (displayAlpha (Colours::black, 0xBF));
    g.drawRect (juce::Rectangle<float> (17.0f, 14.0f, juce::jmax (W + 2.0f, 0.0f), juce::jmax (H + 2.0f, 0.0f)), 2.0f);
}

} // namespace zr
