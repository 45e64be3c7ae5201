#pragma once

#include "face/AnalogLookAndFeel.h"
#include "PluginProcessor.h"
#include "face/RadialPixels.h"
#include "face/RecordedFills.h"
#include "face/Texture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace zr
{
//==============================================================================
// Knob

// The knob's slider: drags move the value by the pointer's travel since the last event,
// so holding Shift (a tenth of the speed) can start or stop in the middle of a drag without a
// jump; Shift also slows the wheel. Arrow and Page keys step a focused knob, each step one
// host gesture. Ctrl-click, a right click or Return asks the knob for a typed value.
class KnobSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    // Moves the value by a fraction of its travel as one host gesture; a stepped value moves
    // by at least one step.
    void nudge (double proportion);

    // Speed of fine adjustment relative to normal.
    static constexpr double fineFactor = 0.1;

    std::function<void()> onTextEntryRequest;

private:
    bool dragging = false;
    double dragProportion = 0.0; // unsnapped, so slow drags still move stepped values
    juce::Point<float> lastDragPosition;
};

// A rotary control bound to one parameter, with a value read-out in the bottom strip
// while the pointer is over it or it is being dragged. The look-and-feel draws the body
// from the style word stored in the slider property "knob".
class Knob : public juce::Component, public juce::SettableTooltipClient
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& paramID, juce::String captionEn,
          const juce::String& style);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType) override;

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
    // Applies typed text as one host gesture; text that does not read as a value of the
    // parameter changes nothing and gives false.
    bool applyText (const juce::String& text);

    KnobSlider slider;
    // Printed under the knob by the face background, not by the knob.
    juce::String captionEn;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<juce::TextEditor> entry; // made on first use
    // Declared last: the binding goes before the slider does.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

private:
    void closeTextEntry();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

//==============================================================================
// ToggleSwitch

// A bat-handle toggle switch bound to one boolean parameter: lever up is on.
class ToggleSwitch : public juce::Button
{
public:
    ToggleSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& paramID);
    ~ToggleSwitch() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The unit of the drawing for a switch of the given size: the largest that keeps the lever,
    // its tip and its shadow inside the bounds in both positions.
    static float unitFor (float width, float height) noexcept;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};

//==============================================================================
// Lamp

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

//==============================================================================
// Nixie

// A two-tube nixie read-out of the last two decimal digits of `value`. Ignores the mouse.
class Nixie : public juce::Component
{
public:
    Nixie();
    ~Nixie() override;

    void paint (juce::Graphics&) override;

    // The digits shown by the left (tens) and right (units) tube for a value, as text.
    static juce::String tensText (int value);
    static juce::String unitsText (int value);

    // Set by the owner, followed by a repaint when it changes.
    int value = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Nixie)
};

//==============================================================================
// BandDisplay

// A rounded outline with a rounded hole cut out of it (none when the hole is empty).
juce::Path outlineWithHole (juce::Rectangle<float> outline, float corner, juce::Rectangle<float> hole, float holeCorner);

// The phosphor screen that shows the four-band split on a logarithmic 20 Hz - 22 kHz axis
// and lets the five band edges be dragged. It keeps no copy of any parameter: every paint
// and every mouse event reads the current raw values from the tree.
class BandDisplay : public juce::Component, public juce::SettableTooltipClient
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

    // The wheel moves the hovered edge (Shift for fine), a double-click puts an edge back to
    // its default; Left / Right move the focused edge, Up / Down choose it. Each change is one
    // host gesture.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // Moves an edge along the axis by a fraction of its length, kept clear of its neighbours.
    void nudgeEdge (int edge, float axisFraction);
    // Sets an edge, kept clear of its neighbours; one gesture of its own unless a drag of the
    // same edge holds one open.
    void setEdge (int edge, float hz);

    // The edge the keyboard moves; lit while the display has the focus.
    int focusEdge = 2;

    // The edge whose line is nearest to x when nearer than 9 pixels (ties go to the lower
    // edge), else -1.
    int edgeAt (float x) const;

    // The axis of the most recent paint: x position of a frequency, and frequency at x.
    float xOf (float hz) const noexcept;
    float frequencyAt (float x) const noexcept;

    // The amber read-out of an edge: "OFF" where the cut filters disengage.
    static juce::String edgeLabel (int edge, float hz);

    // True when a value the display draws (an edge, the input gain, a band's drive, mix,
    // shape, solo or mute) or the hover or drag state differs from what the picture shows
    // once the repaints already asked for are done.
    bool needsRepaint() const noexcept;

    // Asks for a repaint of what those differences change: the columns of bands whose values
    // or edges changed, and the edges that moved, lit or went out with their read-outs. The
    // whole display when a paint may have shown values no repaint had accounted for.
    void repaintChanges();

    void resized() override;

    // Everything one paint shows that can change between paints, read once per paint.
    struct Shown
    {
        std::array<float, 5> edges {};
        float input = 0.0f;
        std::array<float, 4> drive {}, mix {}, mute {}, solo {}, shape {};
        int hover = -1, drag = -1;
        bool operator== (const Shown& o) const noexcept;
    };

    // The areas, in this component, whose pixels can differ between pictures of `a` and `b`.
    juce::RectangleList<float> changedAreas (const Shown& a, const Shown& b) const;

    // Where the lit edge's read-out sits for an edge at x, kept on the plot.
    static juce::Rectangle<float> readoutBox (juce::Rectangle<float> plot, float x) noexcept;

    // The band blocks with their traces and tags, the cut zones, and the edges with the lit
    // edge's read-out, on the plot, for the values shown.
    static void paintSplit (juce::Graphics& g, juce::Rectangle<float> plot, const Shown& values);

    juce::AudioProcessorValueTreeState& state;
    int dragEdge = -1;
    int hoverEdge = -1;
    juce::Rectangle<float> plot; // plot area of the most recent paint

private:
    // The parameter values, looked up once: every paint reads them.
    struct BandValues
    {
        std::atomic<float>* drive;
        std::atomic<float>* mix;
        std::atomic<float>* mute;
        std::atomic<float>* solo;
        std::atomic<float>* shape;
    };
    std::array<std::atomic<float>*, 5> edgeValues {};
    std::atomic<float>* inputValue = nullptr;
    std::array<BandValues, 4> bandValues {};

    Shown current() const noexcept;
    // What the picture shows once the repaints asked for are done; `stale` when a partial
    // paint drew values it had not accounted for, so only a whole repaint can be trusted.
    Shown accountedFor;
    bool painted = false, stale = false;

    // Outlines that depend only on the size, built in resized().
    juce::Path caseShadow, caseFace, screenShape;

    // Everything but the bands and the edges, made for the current size at the device pixel
    // scale `layersScale` (0 until the first paint and after a resize).
    void prepareLayers (float pixelScale);
    float layersScale = 0.0f;
    RecordedFills caseLayers, grid, glassUnder, glassOver, rim;
    RadialPixels screenShades; // made again on every paint
    std::vector<PreparedText> gridLabels;
    PreparedText unitLabel;

    static float load (const std::atomic<float>* value) noexcept { return value != nullptr ? value->load() : 0.0f; }
    float edgeValue (int edge) const noexcept { return load (edgeValues[(size_t) edge]); }
    // Lower neighbour first, upper last: when the neighbours crowd in, the upper one wins.
    float limitToNeighbours (int edge, float hz) const noexcept;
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
    void resized() override;

    // Scale position of a level in dB: 0 at -20 dB, 1 at +3 dB.
    static float positionOf (float db) noexcept;
    // Needle angle for a scale position, radians clockwise from straight up.
    static float angleOf (float position) noexcept;

    // The dial window, the needle pivot below it and the scale radius for the current size.
    juce::Rectangle<float> dialWindow() const noexcept;
    juce::Point<float> pivot() const noexcept;
    float scaleRadius() const noexcept;
    // Where a scale numeral is printed: centred on its place on the scale, no wider than the
    // text, `room` or the window, and kept inside the window.
    juce::Rectangle<float> numeralBox (const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                                       float room) const;

    // True when the needle has moved more than a small fraction of a device pixel (at the
    // scale of the last paint) from where the picture shows it once the repaints already
    // asked for are done.
    bool needsRepaint() const noexcept;

    // When it has, asks for a repaint of the strips the needle and its shadow cover at the
    // old and the new place; of the whole meter before its first paint, or when a partial
    // paint drew a needle no repaint had accounted for.
    void repaintChanges();

    // The areas the needle and its shadow cover at a scale position: a few short strips
    // along it, which together hold every pixel they touch.
    juce::RectangleList<float> needleAreas (float position) const;

    // The needle's line, from pivot side to tip, at a scale position.
    juce::Line<float> needleLine (float position) const noexcept;

    float needle = 0.0f;
    float velocity = 0.0f;
    juce::String name;
    juce::String caption;
    bool cracked = false;

private:
    float shownNeedle = 0.0f; // where the picture shows the needle once the repaints asked for are done
    float shownScale = 1.0f;
    bool painted = false, stale = false;
    bool movedVisibly (float fromPosition, float toPosition) const noexcept;
    // The case outlines for the current size, with the dial window left out.
    juce::Path caseShadow, caseFace;

    // Everything but the needle, made for the current size at the device pixel scale
    // `layersScale` (0 until the first paint and after a resize).
    void prepareLayers (float pixelScale);
    static constexpr size_t numLevels = 11;
    struct Numeral
    {
        juce::Line<float> mark;
        juce::String text;
        PreparedText glyphs;
    };
    float layersScale = 0.0f;
    juce::String layersName, layersCaption;
    bool layersCracked = false;
    RecordedFills caseLayers, underNeedle, majorMarks, minorMarks, overNeedle;
    RadialPixels dialShade; // made again on every paint
    std::array<Numeral, numLevels> numerals;
    PreparedText unit, captionText, modelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};

} // namespace zr
