#include "face/widgets/KnobSlider.h"

#include "face/ParameterMenu.h"

namespace zr
{
void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // The menu button opens the menu, Ctrl-click types a value; neither drags.
    if (e.mods.isPopupMenu())
    {
        dragging = false;
        if (isEnabled() && onMenuRequest != nullptr)
            onMenuRequest (e.getScreenPosition());
        return;
    }
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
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

void KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Two quick right clicks are two menus, not a reset.
    if (! e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick (e);
}

void KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto notch = wheel;
    if (e.mods.isShiftDown())
    {
        notch.deltaX *= (float) fineFactor;
        notch.deltaY *= (float) fineFactor;
    }

    const auto turn = [&] { juce::Slider::mouseWheelMove (e, notch); };
    if (aroundWheelNotch != nullptr)
        aroundWheelNotch (turn);
    else
        turn();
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
    else if (ParameterMenu::isMenuKey (key) && onMenuRequest != nullptr)
        onMenuRequest (std::nullopt);
    else
        return false; // Tab and the rest go to the face

    return true;
}
bool KnobSlider::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown || onMenuRequest == nullptr || ! ParameterMenu::isMenuKeyDown())
        return juce::Slider::keyStateChanged (isKeyDown);
    onMenuRequest (std::nullopt);
    return true;
}
} // namespace zr
