#pragma once

#include "face/LayerSprite.h"
#include "face/Palette.h"
#include "face/SharedCache.h"
#include "face/widgets/KnobStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace zr
{
// The worn-instrument look of every standard control on the face: rotary knobs in four
// styles (KnobStyle, set on the slider with setKnobStyle), round
// push buttons with arrows, a paper-label combo box, and dark menus and tooltips.
class AnalogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AnalogLookAndFeel();
    ~AnalogLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // A rotary control is drawn in two layers. The underlay (the scale, the shadow and the parts
    // of the body that do not turn) depends only on the slider's box, style, name and range, so
    // the face can carry it on its background; the live layer (what turns, and what lies on top
    // of it) is drawn over it on every paint. drawRotarySlider draws both, or the live layer
    // alone while the slider property `underlayOnBackground` is true.
    static const juce::Identifier underlayOnBackground;
    // How many dials' hub pictures the process holds (made once per dial and device scale).
    static int hubPicturesHeld();
    void drawRotaryUnderlay (juce::Graphics& g, int x, int y, int width, int height, float rotaryStartAngle,
                             float rotaryEndAngle, juce::Slider& slider);
    void drawRotaryLive (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider);

    // The lever-shaped bar knob on its hub and skirt; `angle` is clockwise from 12 o'clock and
    // `seed` picks the scuff pattern.
    static void drawBar (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, unsigned int seed);

private:
    // Where a rotary control of a slider's box sits, and how it turns.
    struct Dial
    {
        KnobStyle style;
        unsigned int seed;
        float R;
        juce::Point<float> centre;

        Dial (int x, int y, int width, int height, juce::Slider& slider);
    };
    // What lies on a dial's turning parts but never turns (its hub, its scuffs), made once per
    // dial and device scale for every face, held here per slider name while this look is used.
    struct HubKey
    {
        KnobStyle style;
        unsigned int seed;
        float R;
        juce::Point<float> centre;
        float pixelScale;

        bool operator== (const HubKey& o) const;
    };
    struct HeldHub
    {
        HubKey key;
        std::shared_ptr<const LayerSprite> sprite;
    };
    // Kept with the background per slider name.
    static SharedCache<HubKey, LayerSprite, juce::String>& hubSprites();
    const LayerSprite& hubOf (juce::Graphics& g, const Dial& d, const juce::String& name);
    std::map<juce::String, HeldHub> hubs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogLookAndFeel)
};

} // namespace zr
