#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr
{
// A round indicator lamp in a metal bezel; glows with a halo when lit. Ignores the mouse.
class Lamp : public juce::Component
{
public:
    explicit Lamp (juce::Colour colour);
    ~Lamp() override;

    // Repaints only when the state actually changes: the tick calls this every frame.
    void setOn (bool v);
    bool isOn() const noexcept { return on; }

    void paint (juce::Graphics&) override;

    const juce::Colour colour;

private:
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace zr
