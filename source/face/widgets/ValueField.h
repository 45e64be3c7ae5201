#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zr
{
// The small field a knob opens over its read-out for a typed value. Return, or a click
// anywhere outside it, applies the text; Escape closes it unchanged. Text that does not read
// as a value keeps the field open, outlined in alarm red, with the reason in its tip.
class ValueField : public juce::TextEditor
{
public:
    ValueField();
    ~ValueField() override;

    // Applies the text; false when it does not read as a value.
    std::function<bool (const juce::String&)> onApply;
    // Takes the field away: after a value was applied, and on Escape.
    std::function<void()> onClose;
    // The tip of a field holding rejected text.
    juce::String rejectionReason { "Not a value: type a number, optionally with Hz/kHz/dB/%" };

    // Shows the text selected, unmarked.
    void start (const juce::String& text);
    // Applies the text now, as Return does; nothing happens while the field is hidden.
    void apply();
    bool isMarkedRejected() const noexcept { return rejected; }

    static const juce::Colour rejectedOutline;

private:
    void markRejected (bool);
    void visibilityChanged() override;

    // Clicks anywhere in the process while the field shows.
    struct OutsideClicks : juce::MouseListener
    {
        explicit OutsideClicks (ValueField& f) : field (f) {}
        void mouseDown (const juce::MouseEvent&) override;
        ValueField& field;
    };
    OutsideClicks outsideClicks { *this };
    juce::Time openingClick;
    bool listening = false;
    bool rejected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueField)
};
} // namespace zr
