#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "face/LayerSprite.h"

#include <functional>
#include <memory>

namespace zr
{
// A round indicator lamp in a metal bezel; glows with a halo when lit. Ignores the mouse,
// unless made a switch: then a click, or Space or Return while it has the keyboard focus,
// calls its action.
class Lamp : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Lamp (juce::Colour colour);
    ~Lamp() override;

    // Repaints only when the state actually changes: the tick calls this every frame.
    void setOn (bool v);
    bool isOn() const noexcept { return on; }

    void paint (juce::Graphics&) override;

    // Makes the lamp a switch that calls `action`; it then takes clicks and the keyboard focus.
    void makeSwitch (std::function<void()> action);
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::Colour colour;

    // How many lamp pictures the process holds.
    static int picturesHeld();

private:
    bool on = false;
    std::function<void()> onPress;
    // The lamp drawn shape by shape, into its picture.
    void paintLamp (juce::Graphics& g) const;
    // The picture of the lamp's state at a device scale.
    const LayerSprite& pictureAt (float pixelScale);
    // The dark and the lit picture this lamp shows, and the size and scale each was made for.
    struct Held
    {
        std::shared_ptr<const LayerSprite> picture;
        int width = 0, height = 0;
        float scale = 0.0f;
    };
    Held held[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace zr
