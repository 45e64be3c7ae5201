#pragma once

#include "face/widgets/KnobSlider.h"
#include "face/widgets/KnobStyle.h"
#include "face/widgets/Underlay.h"
#include "face/widgets/ValueField.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace zr
{
// A rotary control bound to one parameter, with a value read-out in the bottom strip
// while the pointer is over it or it is being dragged. The look-and-feel draws the body
// in the style set on the slider.
class Knob : public juce::Component, public juce::SettableTooltipClient, public Underlay
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String captionEn,
          KnobStyle style);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    // The dial's scale, shadow and the parts of its body that do not turn, drawn where the
    // slider draws them; the slider leaves them out while the face carries them.
    void paintUnderlay (juce::Graphics& g) override;
    void setUnderlayOnBackground (bool onBackground) override;

    // Height of the bottom strip that carries the caption or the read-out.
    static constexpr int stripHeight = 26;

    // Where the read-out box sits in a knob of the given size.
    static juce::Rectangle<float> readoutBox (float width, float height);
    // Draws the read-out box with the parameter's value text; `paint` calls it while the
    // pointer is over the knob or it is being dragged.
    void paintReadout (juce::Graphics&);
    // The amber mark under the caption while the knob has the keyboard focus.
    void paintFocusMark (juce::Graphics&);

    // A small text field over the read-out box, holding the current value text selected.
    void showTextEntry();
    bool isShowingTextEntry() const noexcept { return entry != nullptr && entry->isVisible(); }
    // The knob's menu (ParameterMenu) at a point on the screen, or by the knob.
    void showMenu (std::optional<juce::Point<int>> screenPosition);

    // Applies typed text as one host gesture; text that does not read as a value of the
    // parameter changes nothing and gives false.
    bool applyText (const juce::String& text);

    KnobSlider slider;
    // Printed under the knob by the face background, not by the knob.
    juce::String captionEn;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<ValueField> entry; // made on first use
    // Declared last: the binding goes before the slider does.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void closeTextEntry();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zr
