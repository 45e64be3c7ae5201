/*
 * Takes a typed value, offers it to onApply and, once accepted, asks onClose to take the field
 * away. Return, lost focus and a press outside all lead to apply(), while Escape goes straight to
 * onClose. A refused text stays in place with the rejected outline and tip until the next edit
 * clears them. Call start() at each opening, since it records the press that the global listener
 * must ignore.
 */
#include "face/widgets/ValueField.h"

#include "face/Palette.h"

namespace zr
{
// The red-orange of the panel's alarm lamps.
const juce::Colour ValueField::rejectedOutline { 0xFFFF4A1E };

ValueField::ValueField() : juce::TextEditor ("value entry")
{
    setJustification (juce::Justification::centred);
    setFont (ui::mono (12.5f, true));
    setIndents (2, 1);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0C0B09));
    setColour (juce::TextEditor::textColourId, ui::amber);
    setColour (juce::TextEditor::highlightColourId, ui::amber.withAlpha ((juce::uint8) 0x59));
    setColour (juce::TextEditor::highlightedTextColourId, ui::silk);
    setColour (juce::CaretComponent::caretColourId, ui::amber);
    markRejected (false);

    onReturnKey = [this] { apply(); };
    // Focus taken by another control is a click elsewhere.
    onFocusLost = [this] { apply(); };
    onEscapeKey = [this] {
        if (onClose != nullptr)
            onClose();
    };
    onTextChange = [this] { markRejected (false); };
}

ValueField::~ValueField()
{
    // Desktop keeps a bare pointer to outsideClicks, so a field destroyed while still showing has
    // to unregister it here.
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClicks);
}

void ValueField::start (const juce::String& text)
{
    setText (text, false);
    markRejected (false);
    // A click that opened the field is not a click elsewhere.
    openingClick = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();
    selectAll();
}

void ValueField::apply()
{
    // When onClose hides the field, the focus it loses can call apply() again; this check stops a
    // second apply.
    if (! isVisible())
        return;
    // With no onApply set, any text counts as accepted and the field just closes.
    if (onApply != nullptr && ! onApply (getText()))
        return markRejected (true);
    if (onClose != nullptr)
        onClose();
}

void ValueField::markRejected (bool isRejected)
{
    rejected = isRejected;
    setColour (juce::TextEditor::outlineColourId,
               rejected ? rejectedOutline : ui::amber.withAlpha ((juce::uint8) 0x80));
    setColour (juce::TextEditor::focusedOutlineColourId, rejected ? rejectedOutline : ui::amber);
    setTooltip (rejected ? rejectionReason : juce::String());
    repaint();
}

void ValueField::visibilityChanged()
{
    // Only a showing field listens, so a closed one costs the other clicks nothing.
    juce::TextEditor::visibilityChanged();
    if (isVisible() == listening)
        return;
    listening = isVisible();
    if (listening)
        juce::Desktop::getInstance().addGlobalMouseListener (&outsideClicks);
    else
        juce::Desktop::getInstance().removeGlobalMouseListener (&outsideClicks);
}

void ValueField::OutsideClicks::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the editor's own child components count as inside.
    auto* target = e.eventComponent;
    if (e.mouseDownTime != field.openingClick && target != &field && ! field.isParentOf (target))
        field.apply();
}
} // namespace zr
