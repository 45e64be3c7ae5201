#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zr
{
class FacePanel;

// The face's tips. A tip appears only once the user has moved the pointer onto a control and
// let it rest there for 700 ms (a window that opens under a still pointer shows none), goes
// at a click or a wheel turn until the pointer moves again, and sits beside its control, clear
// of every knob and of the band display, so it never hides what is being worked on.
class FaceTooltipWindow : public juce::TooltipWindow
{
public:
    FaceTooltipWindow (juce::Component& editor, FacePanel& face);
    ~FaceTooltipWindow() override;

    static constexpr int delayMs = 700;

    // One look at the pointer at a time in milliseconds (the timer's, from `clock`).
    void update (double nowMs);
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    // The tip on show, empty when none is.
    const juce::String& shownTip() const noexcept { return shown; }

    // A piece of a control (a field's viewport, a box's label) answers with its control's tip.
    juce::String getTipFor (juce::Component&) override;

    // Where a tip of the given size goes for a control covering `control`: above or below it,
    // as near as it can, within `area` and clear of every rectangle of `keepClear`; where no
    // place is clear, the one that covers least.
    static juce::Rectangle<int> place (int width, int height, juce::Rectangle<int> control,
                                       const std::vector<juce::Rectangle<int>>& keepClear, juce::Rectangle<int> area);

private:
    void timerCallback() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void show (const juce::String& tip, juce::Component& under, juce::Point<float> screenPosition);
    void hide();
    // No tip until the pointer has moved away from where it is now.
    void waitForMove();
    // The area of the face's control under the pointer, and what no tip may cover, in the
    // editor's coordinates.
    juce::Rectangle<int> controlArea (juce::Component& under, juce::Point<float> screenPosition) const;
    std::vector<juce::Rectangle<int>> keepClearAreas() const;

    juce::Component& editor;
    FacePanel& face;
    juce::String shown;
    juce::Point<float> movedFrom, lastPosition;
    bool arrived = false;
    juce::Component* lastUnder = nullptr;
    double restingSince = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceTooltipWindow)
};
} // namespace zr
