/*
 * Shows one boolean parameter as a lever and lets mouse and keyboard throw it. Clicks and keys
 * change the button's toggle state; the attachment carries that to the parameter and brings
 * changes from the host back. Menu requests are caught in the key and mouse handlers before the
 * base button acts on them, and end in showMenu. Drawing is split between the fixed nut in
 * paintUnderlay and the moving lever in paintButton, both sized by unitFor so that they match.
 */
#include "face/widgets/ToggleSwitch.h"

#include "face/Palette.h"
#include "face/ParameterMenu.h"

namespace zr
{
ToggleSwitch::ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID)
    : juce::Button (paramID), param (state.getParameter (paramID))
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
    // The smallest limit wins. For 40 x 60 they are 18, 15.16 (tip) and 15.94 (shadow), so the tip
    // decides; at 40 x 30 the shadow does, with 6.56 against 7.18. Below a height of 9 the shadow
    // limit turns negative and the unit becomes 0.
    return std::max (0.0f, std::min ({ 0.5f * std::min (0.6f * h, w), fitTip, fitShadow }));
}

// The attachment, a member of this class, is destroyed before the Button base, so it can still
// take itself off the button's listeners.
ToggleSwitch::~ToggleSwitch() = default;

bool ToggleSwitch::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    if (ParameterMenu::isMenuKey (key))
    {
        showMenu (std::nullopt);
        return true;
    }

    const auto code = key.getKeyCode();
    bool target = ! getToggleState();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        target = code == juce::KeyPress::upKey;
    else if (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey)
        return false;

    // Setting the state with a notification reaches the attachment as a click would. Up on a lever
    // already up sends nothing, yet the key still counts as used and goes no further.
    if (target != getToggleState())
        setToggleState (target, juce::sendNotificationSync);
    return true;
}

bool ToggleSwitch::keyStateChanged (bool keyWentDown)
{
    // Asks which keys are held down instead of taking a key event; releases, a disabled switch and
    // other keys go to the base class, which handles button shortcuts here.
    if (! keyWentDown || ! isEnabled() || ! ParameterMenu::isMenuKeyDown())
        return juce::Button::keyStateChanged (keyWentDown);
    showMenu (std::nullopt);
    return true;
}

void ToggleSwitch::mouseDown (const juce::MouseEvent& e)
{
    // The base class does not see a menu click, so the button does not enter its pressed state; a
    // disabled switch ignores the click altogether.
    if (! e.mods.isPopupMenu())
        return juce::Button::mouseDown (e);
    if (isEnabled())
        showMenu (e.getScreenPosition());
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    // The release of a menu click flips nothing.
    if (! e.mods.isPopupMenu())
        juce::Button::mouseUp (e);
}

void ToggleSwitch::showMenu (std::optional<juce::Point<int>> screenPosition)
{
    // The parameter is null when the state has none with the given ID.
    if (param == nullptr)
        return;
    const ParameterMenu menu (*this, *param);
    if (screenPosition.has_value())
        menu.showAt (*screenPosition);
    else
        menu.showByControl();
}

void ToggleSwitch::paintUnderlay (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float R = unitFor (w, h);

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
}

void ToggleSwitch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float R = unitFor (w, h);
    const bool up = getToggleState();
    // Up is the smaller y. unitFor repeats the 1.6 R used here, the tip's half height of 0.28 R
    // and the shadow's fall of 3 units when off, so a change to one of them must be made there
    // too.
    const float tipY = up ? cy - 1.6f * R : cy + 1.6f * R;

    if (! underlayOnBackground)
        paintUnderlay (g);

    juce::Path lever;
    lever.startNewSubPath (cx - 0.2f * R, cy);
    lever.lineTo (cx - 0.28f * R, tipY);
    lever.lineTo (cx + 0.28f * R, tipY);
    lever.lineTo (cx + 0.2f * R, cy);
    lever.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.fillPath (lever, juce::AffineTransform::translation (2.0f, up ? 1.0f : 3.0f));

    g.setGradientFill (
        { juce::Colour (0xFF57544E), cx - 0.28f * R, 0.0f, juce::Colour (0xFFB9B5AA), cx + 0.06f * R, 0.0f, false });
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
} // namespace zr
