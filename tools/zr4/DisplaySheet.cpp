/*
 * Paints the lower part of a contact sheet: three stacked views of the band display, then a row of
 * input meters and a row of output meters. A running `y` starts at the margin and moves down by
 * label, component and gap after each row, while displaySheetHeight adds up the same constants so
 * a caller can reserve the room beforehand. Each picture gets a caption from label and is painted
 * through paintAt without a window. The band views share one processor and one display, so they
 * must be drawn in their written order.
 */
#include "face/Palette.h"
#include "PluginProcessor.h"
#include "Snapshot.h"
#include "face/Widgets.h"

namespace zr::cli
{
namespace
{
    constexpr int margin = 10;
    constexpr int labelHeight = 16;
    constexpr int bandWidth = 590, bandHeight = 156;
    constexpr int meterWidth = 180, meterHeight = 110;
    constexpr int gap = 12;

    // These counts feed only the height sum. The rows themselves are written out in
    // drawDisplaySheet, so adding one there means raising the count here, or the sheet comes out
    // too short.
    constexpr int bandRows = 3;
    constexpr int meterRows = 2;

    // Draws a component at its own size with its top-left corner at `origin`.
    void paintAt (juce::Graphics& g, juce::Component& component, juce::Point<int> origin)
    {
        // Restores the origin and clip on leaving, so the next component is again placed in sheet
        // coordinates.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (origin);
        // Comes after the origin has moved, because the local bounds start at 0,0 in the
        // component's own space.
        g.reduceClipRegion (component.getLocalBounds());
        component.paint (g);
    }

    void label (juce::Graphics& g, const juce::String& text, juce::Point<int> origin, int width)
    {
        g.setColour (ui::silk);
        g.setFont (ui::mono (11.0f, true));
        g.drawText (text, juce::Rectangle<int> (origin.x, origin.y, width, labelHeight - 2),
                    juce::Justification::bottomLeft, true);
    }

    void setParameter (ZR4Processor& processor, const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        // `value` is in the parameter's own units, while the host call expects the normalised 0 to
        // 1 range.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
} // namespace

int displaySheetHeight()
{
    // With the present constants: 10 + 3 * 184 + 2 * 138 + 10 = 848 units.
    return margin + bandRows * (labelHeight + bandHeight + gap) + meterRows * (labelHeight + meterHeight + gap)
           + margin;
}

void drawDisplaySheet (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (ui::paintDark);
    g.fillRect (area);

    auto x = area.getX() + margin;
    auto y = area.getY() + margin;

    // Band display: the default program, a program with a muted and a soloed band, and an
    // edge under the pointer with its read-out.
    {
        ZR4Processor processor;
        BandDisplay display (processor.apvts);
        display.setSize (bandWidth, bandHeight);

        label (g, "BandDisplay  program 0 \"" + processor.getProgramName (0) + "\"", { x, y }, bandWidth);
        paintAt (g, display, { x, y + labelHeight });
        y += labelHeight + bandHeight + gap;

        processor.setCurrentProgram (5);
        setParameter (processor, id::band ("mute", 2), 1.0f);
        setParameter (processor, id::band ("solo", 3), 1.0f);
        label (g, "program 5 \"" + processor.getProgramName (5) + "\", band 2 muted, band 3 soloed", { x, y },
               bandWidth);
        paintAt (g, display, { x, y + labelHeight });
        y += labelHeight + bandHeight + gap;

        processor.setCurrentProgram (0);
        // Set by hand, since no pointer moves over a component that is only painted.
        display.hoverEdge = 2;
        label (g, "program 0, crossover 2 hovered", { x, y }, bandWidth);
        paintAt (g, display, { x, y + labelHeight });
        y += labelHeight + bandHeight + gap;
    }

    // Meters: the input meter and the cracked output meter, needle at rest, at 0 dB and at the
    // top of its travel.
    struct Needle
    {
        float position;
        const char* text;
    };
    const Needle needles[] = { { 0.0f, "needle 0" },
                               { VUMeter::positionOf (0.0f), "needle at 0 dB" },
                               { 1.1f, "needle 1.1" } };

    for (bool output : { false, true })
    {
        const juce::String name = output ? "OUTPUT" : "INPUT";
        VUMeter meter (name, name, output);
        meter.setSize (meterWidth, meterHeight);

        // Each row restarts at the left margin. Columns are 180 + 24 = 204 units apart, so the
        // third meter ends 598 units from the area's left edge.
        auto mx = x;
        for (auto& n : needles)
        {
            meter.needle = n.position;
            label (g, "VUMeter " + name + ", " + n.text, { mx, y }, meterWidth + 2 * gap);
            paintAt (g, meter, { mx, y + labelHeight });
            mx += meterWidth + 2 * gap;
        }
        y += labelHeight + meterHeight + gap;
    }
}
} // namespace zr::cli
