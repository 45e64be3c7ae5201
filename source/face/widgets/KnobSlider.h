#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace zr
{
// The knob's slider: drags move the value by the pointer's travel since the last event,
// so holding Shift (a tenth of the speed) can start or stop in the middle of a drag without a
// jump; Shift also slows the wheel. Arrow and Page keys step a focused knob, each step one
// host gesture. Ctrl-click or Return asks the knob for a typed value; a right click, Shift+F10
// or the Menu key for its menu.
class KnobSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    // Moves the value by a fraction of its travel as one host gesture; a stepped value moves
    // by at least one step.
    void nudge (double proportion);

    // Speed of fine adjustment relative to normal.
    static constexpr double fineFactor = 0.1;

    std::function<void()> onTextEntryRequest;
    // Runs each wheel notch's change, so the face can tell a turn of the wheel from other changes.
    std::function<void (const std::function<void()>& turn)> aroundWheelNotch;
    // Asks for the menu at a point on the screen, or by the knob when nothing is given.
    std::function<void (std::optional<juce::Point<int>>)> onMenuRequest;

private:
    bool dragging = false;
    double dragProportion = 0.0; // unsnapped, so slow drags still move stepped values
    juce::Point<float> lastDragPosition;
};
} // namespace zr
