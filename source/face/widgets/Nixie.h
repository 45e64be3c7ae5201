#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "face/widgets/Underlay.h"

namespace zr
{
// A two-tube nixie read-out of the last two decimal digits of `value`. Ignores the mouse.
class Nixie : public juce::Component, public Underlay
{
public:
    Nixie();
    ~Nixie() override;

    void paint (juce::Graphics&) override;
    // The case and both tubes with their mesh and unlit digits.
    void paintUnderlay (juce::Graphics&) override;

    // The digits shown by the left (tens) and right (units) tube for a value, as text.
    static juce::String tensText (int value);
    static juce::String unitsText (int value);

    // Set by the owner, followed by a repaint when it changes.
    int value = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nixie)
};
} // namespace zr
