#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "face/widgets/Underlay.h"

#include <memory>
#include <optional>

namespace zr
{
// A bat-handle toggle switch bound to one boolean parameter: lever up is on. A right click,
// Shift+F10 or the Menu key opens its menu (ParameterMenu) instead of flipping it.
class ToggleSwitch : public juce::Button, public Underlay
{
public:
    ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID);
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // The knurled nut the lever stands in.
    void paintUnderlay (juce::Graphics& g) override;

    // Return and space flip the lever, up and down throw it there: each a click, so the
    // host hears one gesture.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool keyWentDown) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The unit of the drawing for a switch of the given size: the largest that keeps the lever,
    // its tip and its shadow inside the bounds in both positions.
    static float unitFor (float width, float height) noexcept;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    juce::RangedAudioParameter* param = nullptr;
    // The menu at a point on the screen, or by the switch when nothing is given.
    void showMenu (std::optional<juce::Point<int>> screenPosition);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};
} // namespace zr
