#pragma once

#include "face/AnalogLookAndFeel.h"
#include "face/EditorHistory.h"
#include "PluginProcessor.h"
#include "face/Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace zr
{
// Needle target on the meter scale for a linear RMS level: the level raised by 18 dB,
// so -18 dBFS sits on the 0 mark; limited just past both ends of the scale.
float needleTarget (float level) noexcept;

// One tick of the meter's needle: a damped spring (12 rad/s, damping ratio 0.7)
// towards the level's target, eight semi-implicit Euler sub-steps over dt seconds.
void needleStep (float& needle, float& velocity, float level, float dt) noexcept;

//==============================================================================
// The device face, 1120 x 760 units: every control and display at its place,
// bound to the processor, over a background rendered once per processor.
class FacePanel : public juce::Component, public juce::TooltipClient
{
public:
    // One engraved label beside a solo or mute switch.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Justification justification;
        juce::Colour colour;
    };

    explicit FacePanel (ZR4Processor& processor);
    ~FacePanel() override;

    void paint (juce::Graphics& g) override;

    // Advances the needles, the clip hold, the lamps and the program read-out by dt seconds.
    void tick (float dt);

    // Everything on the face that never changes, at two pixels per unit.
    juce::Image renderBackground() const;
    // The same made by this many threads (this one included); the picture does not depend on it.
    juce::Image renderBackground (int threads) const;

    // The tip for a point of the face (face units) where no control of its own answers: the
    // meters, lamps and the program number. Empty elsewhere.
    juce::String tooltipAt (juce::Point<int> p) const;
    juce::String getTooltip() override;
    // Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y from any control on the face.
    bool keyPressed (const juce::KeyPress& key) override;

    // Public so the tools, benches and tests can drive and inspect the face.
    ZR4Processor& processor;
    juce::Image background;
    BandDisplay bandDisplay;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<ToggleSwitch>> switches;
    std::vector<std::unique_ptr<Lamp>> soloLamps;
    std::vector<std::unique_ptr<Lamp>> muteLamps;
    Lamp clipLamp;
    Lamp powerLamp;
    VUMeter inputMeter;
    VUMeter outputMeter;
    Nixie programNixie;
    juce::ComboBox programBox;
    juce::TextButton prevButton;
    juce::TextButton nextButton;
    std::vector<Caption> captions;
    int lastProgram = -1;
    float clipHold = 0.0f;
    // Solo and mute values, looked up once: the tick reads them thirty times a second.
    std::array<std::atomic<float>*, 4> soloValues {};
    std::array<std::atomic<float>*, 4> muteValues {};
    // Undo and redo of the user's changes made on this face.
    EditorHistory history { processor };

    // The background resampled to the device size of the last paint, and the image it came from.
    juce::Image scaledBackground;

private:
    // Titles for screen readers, tips, and the order in which Tab visits the controls.
    void describeForUsers();
    const juce::ImagePixelData* scaledFrom = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FacePanel)
};

//==============================================================================
// The plug-in window: the face scaled to the window width, animated by a 33 ms timer.
class ZR4Editor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit ZR4Editor (ZR4Processor& processor);
    ~ZR4Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One animation tick at the given time (ms, on the hi-res millisecond counter): the
    // step is the time since the previous tick, limited to 1 ms ... 100 ms.
    void tickAt (double nowMs);

    AnalogLookAndFeel lookAndFeel;
    FacePanel face;
    juce::TooltipWindow tooltips;

private:
    void timerCallback() override;

    double lastTickMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR4Editor)
};
} // namespace zr
