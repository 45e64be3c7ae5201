#pragma once

#include "AnalogLookAndFeel.h"
#include "PluginProcessor.h"
#include "Texture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr
{
//==============================================================================
// Knob

//==============================================================================
// ToggleSwitch

//==============================================================================
// Lamp

//==============================================================================
// Nixie

//==============================================================================
// BandDisplay

// The phosphor screen that shows the four-band split on a logarithmic 20 Hz - 22 kHz axis
// and lets the five band edges be dragged. It keeps no copy of any parameter: every paint
// and every mouse event reads the current raw values from the tree.
class BandDisplay : public juce::Component
{
public:
    explicit BandDisplay (juce::AudioProcessorValueTreeState& state);
    ~BandDisplay() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The edge whose line is nearest to x when nearer than 9 pixels (ties go to the lower
    // edge), else -1.
    int edgeAt (float x) const;

    // The axis of the most recent paint: x position of a frequency, and frequency at x.
    float xOf (float hz) const noexcept;
    float frequencyAt (float x) const noexcept;

    // The amber read-out of an edge: "OFF" where the cut filters disengage.
    static juce::String edgeLabel (int edge, float hz);

    juce::AudioProcessorValueTreeState& state;
    int dragEdge = -1;
    int hoverEdge = -1;
    juce::Rectangle<float> plot; // plot area of the most recent paint

private:
    float rawValue (const juce::String& parameterId) const noexcept;
    float edgeValue (int edge) const noexcept;
    void endGesture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};

//==============================================================================
// VUMeter

// A needle level meter. It only draws: the editor's tick moves `needle` (and keeps its
// spring state in `velocity`); every random detail comes from `name` and `caption`.
class VUMeter : public juce::Component
{
public:
    VUMeter (juce::String name, juce::String caption, bool cracked);
    ~VUMeter() override;

    void paint (juce::Graphics& g) override;

    // Scale position of a level in dB: 0 at -20 dB, 1 at +3 dB.
    static float positionOf (float db) noexcept;
    // Needle angle for a scale position, radians clockwise from straight up.
    static float angleOf (float position) noexcept;

    // The dial window, the needle pivot below it and the scale radius for the current size.
    juce::Rectangle<float> dialWindow() const noexcept;
    juce::Point<float> pivot() const noexcept;
    float scaleRadius() const noexcept;

    float needle = 0.0f;
    float velocity = 0.0f;
    juce::String name;
    juce::String caption;
    bool cracked = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};

} // namespace zr
