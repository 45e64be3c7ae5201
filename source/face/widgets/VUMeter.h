#pragma once

#include "face/PreparedText.h"
#include "face/RadialPixels.h"
#include "face/RecordedFills.h"
#include "face/widgets/MeterNumerals.h"
#include "face/widgets/Underlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace zr
{
// A needle level meter. It only draws: the editor's tick moves `needle` (and keeps its
// spring state in `velocity`); every random detail comes from `name` and `caption`.
class VUMeter : public juce::Component, public Underlay
{
public:
    VUMeter (juce::String name, juce::String caption, bool cracked);
    ~VUMeter() override;

    void paint (juce::Graphics& g) override;
    // The case, the paper, its marks and its print: everything under the needle.
    void paintUnderlay (juce::Graphics& g) override;
    void resized() override;

    // Scale position of a level in dB: 0 at -20 dB, 1 at +3 dB.
    static float positionOf (float db) noexcept;
    // Needle angle for a scale position, radians clockwise from straight up.
    static float angleOf (float position) noexcept;

    // The dial window, the needle pivot below it and the scale radius for the current size.
    juce::Rectangle<float> dialWindow() const noexcept;
    juce::Point<float> pivot() const noexcept;
    float scaleRadius() const noexcept;
    // The scale's numerals ("-20" ... "+3") at their places on the scale, and the font the
    // meter prints them in at its design size.
    std::vector<MeterNumerals::Numeral> numerals() const;
    juce::Font numeralFont() const;
    // The numerals laid out in a font: one size, neighbours apart, inside the dial window.
    MeterNumerals::Layout layoutNumerals (const juce::Font& font) const;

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

    struct Layers;
    // The layers this meter paints from (null before its first paint), and how many sets the
    // process holds.
    const void* sharedLayers() const noexcept { return layers.get(); }
    static int layerSetsHeld();

private:
    float shownNeedle = 0.0f; // where the picture shows the needle once the repaints asked for are done
    float shownScale = 1.0f;
    bool painted = false, stale = false;
    bool movedVisibly (float fromPosition, float toPosition) const noexcept;
    // The case outlines for the current size, with the dial window left out.
    juce::Path caseShadow, caseFace;

    // Everything but the needle, made for the current size at the device pixel scale
    // `layersScale` (0 until the first paint and after a resize), one layer at a time. Meters
    // of one size, scale, name, caption and crack share theirs, across faces too.
    void prepareLayers (float pixelScale);
    struct Dial; // the window, pivot and scale of the current size, with the seeds
    void prepareCase (Layers&, const Dial&, float pixelScale) const;
    void prepareDialPaper (Layers&, const Dial&, float pixelScale) const;
    void prepareNumerals (Layers&, const Dial&) const;
    static void prepareMajorMarks (Layers&, float pixelScale);
    void preparePrint (Layers&, const Dial&) const;
    static void prepareMinorMarks (Layers&, const Dial&, float pixelScale);
    void prepareGlass (Layers&, const Dial&, float pixelScale) const;
    static constexpr size_t numLevels = 11;
    float layersScale = 0.0f;
    juce::String layersName, layersCaption;
    bool layersCracked = false;
    std::shared_ptr<const Layers> layers;
    RadialPixels dialShade; // made again on every paint
    // The layers for the context's pixel scale, name, caption and crack.
    void prepareFor (juce::Graphics& g);
    void paintUnderNeedle (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
} // namespace zr
