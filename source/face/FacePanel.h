#pragma once

#include "face/EditorHistory.h"
#include "face/NeedlePhysics.h"
#include "face/texture/PanelSet.h"
#include "face/widgets/BandDisplay.h"
#include "face/widgets/Knob.h"
#include "face/widgets/KnobStyle.h"
#include "face/widgets/Lamp.h"
#include "face/widgets/Nixie.h"
#include "face/widgets/ToggleSwitch.h"
#include "face/widgets/Underlay.h"
#include "face/widgets/VUMeter.h"
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace zr
{
// The device face, 1120 x 760 units: every control and display at its place,
// bound to the processor, over a background rendered once per process.
class FacePanel : public juce::Component, public juce::TooltipClient
{
public:
    // One engraved label beside a switch.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Justification justification;
        juce::Colour colour;
    };

    // One line of lettering the background prints, as laid out: its box, the font it is set
    // in (squeezed to the box where the installed typeface runs wider), and the plate or panel
    // it stands on (face units). Captions name a control or a group; the rest are the maker's marks.
    struct PrintedLine
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Font font;
        juce::Colour colour;
        juce::Justification justification;
        float wear;
        bool shadow;
        juce::Rectangle<float> surface;
        bool caption;
        float paint; // the print's opacity; 0: the opacity the shadow leaves, as the marks print
    };

    // The face's size in units.
    static constexpr int faceWidth = 1120;
    static constexpr int faceHeight = 760;

    explicit FacePanel (ZR4Processor& processor);
    ~FacePanel() override;

    void paint (juce::Graphics& g) override;

    // Advances the needles, the clip hold, the lamps and the program read-out by dt seconds.
    void tick (float dt);

    // Everything on the face that never changes, at two pixels per unit.
    juce::Image renderBackground() const;
    // The same made by this many threads (this one included); the picture does not depend on it.
    juce::Image renderBackground (int threads) const;
    // Every line the background prints but the inspection stamp's, turned with its ring.
    std::vector<PrintedLine> printedLines() const;
    // The panel textures the background is laid on: backdrop, main panel, lower plate, name
    // plate and legend plate, each with its size, pixel scale and look.
    static std::vector<tex::PanelSet::Request> panelSurfaces();

    // The tip for a point of the face (face units) where no control of its own answers: the
    // meters, lamps and the program number. Empty elsewhere.
    juce::String tooltipAt (juce::Point<int> p) const;
    juce::String getTooltip() override;
    // Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y from any control on the face.
    bool keyPressed (const juce::KeyPress& key) override;

    // True when a paint of the face covers every pixel of it with opaque ones.
    bool isOpaqueWhenPainted() const noexcept;

    // What the tools, benches and tests drive and inspect: every widget of the face and the
    // captions its background engraves. The face alone makes, places and binds them.
    struct Widgets
    {
        BandDisplay& bandDisplay;
        const std::vector<std::unique_ptr<Knob>>& knobs;
        const std::vector<std::unique_ptr<ToggleSwitch>>& switches;
        const std::vector<std::unique_ptr<Lamp>>& soloLamps;
        const std::vector<std::unique_ptr<Lamp>>& muteLamps;
        Lamp& clipLamp;
        Lamp& powerLamp;
        VUMeter& inputMeter;
        VUMeter& outputMeter;
        Nixie& programNixie;
        juce::ComboBox& programBox;
        juce::TextButton& prevButton;
        juce::TextButton& nextButton;
        ToggleSwitch& qualityLever;
        Lamp& qualityLamp;
        const std::vector<Caption>& captions;
        ToggleSwitch& deltaSwitch;
        Lamp& slotALamp;
        Lamp& slotBLamp;
        juce::TextButton& copyButton;
    };
    Widgets widgets() noexcept;

    // The background picture this face shows (the process's one), and its copy at the device
    // size of the last paint (null before the first).
    const juce::Image& backgroundPicture() const noexcept { return background; }
    const std::shared_ptr<const juce::Image>& scaledBackgroundCopy() const noexcept { return scaledBackground; }
    // Off, the background copy carries no underlays and every widget draws all of itself; the
    // pictures are the same. For comparing the two ways; takes effect from the next copy made.
    void setUnderlaysOnBackground (bool on) noexcept { underlaysOnBackground = on; }

    // The program the last tick showed (-1 before the first), and the seconds the clip lamp
    // has left to stay lit.
    int programShown() const noexcept { return lastProgram; }
    float clipHoldSeconds() const noexcept { return clipHold; }
    // Undo and redo of the user's changes made on this face.
    EditorHistory& undoHistory() noexcept { return history; }

    // One row of the layout table in FacePanel.cpp.
    struct Placement;

private:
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
    // The quality mode: a lever (up is High) and the lamp that shows High.
    ToggleSwitch qualityLever;
    Lamp qualityLamp;
    // Delta listen: lever up hears only what the plug-in changes.
    ToggleSwitch deltaSwitch;
    // A/B comparison: the lit lamp's setting plays, a click on the other switches to it, and
    // the button between them copies the one playing onto the other (its arrow points there).
    Lamp slotALamp;
    Lamp slotBLamp;
    juce::TextButton copyButton;
    std::vector<Caption> captions;
    int lastProgram = -1;
    float clipHold = 0.0f;
    // Solo and mute values, looked up once: the tick reads them thirty times a second.
    std::array<std::atomic<float>*, 4> soloValues {};
    std::array<std::atomic<float>*, 4> muteValues {};
    std::atomic<float>* qualityValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    EditorHistory history { processor, processor.gestures() };

    // The background resampled to the device size of the last paint, shared with the other
    // faces of that size (SharedBackground). It carries every widget's underlay (Underlay), so
    // the widgets draw only what lies over it; off, the copy is the background alone and every
    // widget draws all of itself (the pictures are the same).
    std::shared_ptr<const juce::Image> scaledBackground;
    bool underlaysOnBackground = true;

    // Adds and places every child from the layout table in FacePanel.cpp, in the table's
    // order (also the order they lie on top of each other); a band's rows once per band. Tab
    // visits the controls in the order of the table's Tab ranks.
    void placeChildren();
    // Places one row, for band `band` (1 to 4) when the row is one of a band's column; returns
    // the child placed, or null for a caption.
    juce::Component* place (const Placement& row, int band);
    // The child a row places, made first where the face keeps it in a list.
    juce::Component& childFor (const Placement& row, int band);
    Knob& addKnob (const Placement& row, const juce::String& paramId);
    // The program list, its arrows and the nixie showing the current program.
    void setUpProgramRow();
    // Titles for screen readers and tips.
    void describeForUsers();
    // Lets the history make one step of each burst of wheel notches on a knob or an edge.
    void groupWheelBursts();
    // The power lamp's action: the bypass flipped as one host gesture, so one undo step.
    void toggleBypass();
    void showBypass();
    // The A/B actions, each one host gesture per parameter it changes and one undo step.
    void switchToSlot (ComparisonSlots::Slot slot);
    void copySlot();
    void showSlots();
    // The background at w x h device pixels, k per unit, with the widgets' underlays on it.
    juce::Image deviceCopy (int w, int h, float k);
    void paintUnderlays (juce::Graphics& g);
    std::vector<Underlay*> underlayWidgets() const;
    // The image and the device pixel scale the resampled copy was made from.
    const juce::ImagePixelData* scaledFrom = nullptr;
    float scaledAt = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FacePanel)
};
} // namespace zr
