#pragma once

#include "face/PreparedText.h"
#include "face/RadialPixels.h"
#include "face/RecordedFills.h"
#include "face/SpectrumAnalyser.h"
#include "face/widgets/Underlay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

namespace zr
{
// The phosphor screen that shows the four-band split on a logarithmic 20 Hz - 22 kHz axis
// and lets the five band edges be dragged. It keeps no copy of any parameter: every paint
// and every mouse event reads the current raw values from the tree.
class BandDisplay : public juce::Component, public juce::SettableTooltipClient, public Underlay
{
public:
    explicit BandDisplay (juce::AudioProcessorValueTreeState& state);
    ~BandDisplay() override;

    void paint (juce::Graphics& g) override;
    // The case, the screen's glow, the grid and its labels: everything under the spectrum.
    void paintUnderlay (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The wheel moves the hovered edge (Shift for fine), and keeps moving that edge, lit, until
    // the pointer moves or leaves; a double-click puts an edge back to its default; Left / Right
    // move the focused edge, Up / Down choose it. Each change is one host gesture.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // Moves an edge along the axis by a fraction of its length, kept clear of its neighbours.
    void nudgeEdge (int edge, float axisFraction);
    // Sets an edge, kept clear of its neighbours; one gesture of its own unless a drag of the
    // same edge holds one open.
    void setEdge (int edge, float hz);

    // Runs each wheel notch's move of its edge, so the face can tell a turn of the wheel from
    // other changes.
    std::function<void (int edge, const std::function<void()>& turn)> aroundWheelNotch;

    // The edge the keyboard moves (a press on an edge makes it that one); lit while the display
    // has the focus.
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

    // The live spectrum behind the bands. The face's tick feeds it from the processor's feed
    // while the choice is not off; a trace that changed repaints the plot, and one that has
    // fallen to the floor is not drawn at all.
    void showSpectrum (const SpectrumFeed& feed, double sampleRate, float dt);
    SpectrumAnalyser spectrum;
    std::atomic<SpectrumSource>* spectrumChoice = nullptr;

    // A right click on an edge, or Shift+F10 or the Menu key for the focused edge, opens the
    // edge's menu (ParameterMenu) with the spectrum's choices; "Enter value..." asks this,
    // when set, to type the edge's value.
    std::function<void (int edge)> onEnterEdgeValue;
    void showEdgeMenu (int edge, std::optional<juce::Point<int>> screenPosition);

    // Everything one paint shows that can change between paints, read once per paint.
    struct Shown
    {
        std::array<float, 5> edges {};
        float input = 0.0f;
        std::array<float, 4> drive {}, mix {}, mute {}, solo {}, shape {};
        int hover = -1, drag = -1;
        int trace = 0; // counts the spectrum's changes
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
    // The edge the wheel holds, and where the pointer rested when the wheel took it.
    int wheelEdge = -1;
    juce::Point<float> wheelAnchor;
    // True while the pointer itself (not the event that reports it) still rests where the
    // wheel burst began: a report that lags behind a move says nothing of where it is now.
    bool pointerRestsAtWheelAnchor() const;
    juce::Rectangle<float> plot; // plot area of the most recent paint

    struct Layers;
    // The layers this display paints from (null before its first paint), and how many sets
    // the process holds.
    const void* sharedLayers() const noexcept { return layers.get(); }
    static int layerSetsHeld();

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

    int traceSerial = 0;
    // The spectrum's outline on the plot, made again when the trace or the plot changes.
    juce::Path traceLine, traceShape;
    int traceShapeSerial = -1;
    juce::Rectangle<float> traceShapePlot;
    void paintSpectrum (juce::Graphics& g);
    // The plot's own menu: the spectrum's choices.
    void showPlotMenu (juce::Point<int> screenPosition);

    // Outlines that depend only on the size, built in resized().
    juce::Path caseShadow, caseFace, screenShape;

    // Everything but the spectrum, the bands and the edges, made for the current size at the
    // device pixel scale `layersScale` (0 until the first paint and after a resize). Displays
    // of one size and scale share theirs, across faces too.
    void prepareLayers (float pixelScale);
    float layersScale = 0.0f;
    std::shared_ptr<const Layers> layers;
    // The layers for the context's pixel scale, and the plot's place.
    void prepareFor (juce::Graphics& g);
    void paintScreenUnder (juce::Graphics& g);

    static float load (const std::atomic<float>* value) noexcept { return value != nullptr ? value->load() : 0.0f; }
    float edgeValue (int edge) const noexcept { return load (edgeValues[(size_t) edge]); }
    // Keeps an edge clear of its neighbours, lower first, upper last: when the neighbours crowd
    // in, the upper one wins. A neighbour the edge stood crossed with at `from` (the value
    // before this change) does not hold it, so a crossed edge never jumps.
    float limitToNeighbours (int edge, float hz, float from) const noexcept;
    float dragFrom = 0.0f; // the dragged edge's value when the press took it
    // A press on an edge makes it the lit edge and the keyboard's.
    void takeEdge (int edge);
    void endGesture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandDisplay)
};
} // namespace zr
