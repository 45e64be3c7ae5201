// The band display and the meters draw what the plain layer-by-layer drawing draws, at the scales
// a window shows them and after a change of size or scale: within four levels per channel, as
// their glass is blended from one picture of all its layers (LayerSprite), which rounds the
// faint layers' edges a little apart from drawing them one by one.
#include "support/PixelTestSupport.h"
#include "reference/ReferenceWidgets.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using pixeltest::differingPixels;

// A picture of `w` x `h` units at `scale` device pixels per unit, drawn at `origin` (units) of
// a device whose own origin is a whole pixel, over a fixed backdrop.
juce::Image picture (int w, int h, float scale, juce::Point<float> origin,
                     const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w * scale), juce::roundToInt ((float) h * scale),
                       true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF6A6254));
    g.addTransform (juce::AffineTransform::translation (-origin).scaled (scale));
    g.setOrigin (origin.toInt());
    paint (g);
    return image;
}

struct Placement
{
    float scale;
    juce::Point<float> origin; // where the widget sits on its device, in units
};

// Where the widgets appear: alone at whole scales, and at their places on the face at 1.5.
const Placement placements[] { { 2.0f, {} },
                               { 1.0f, {} },
                               { 1.5f, {} },
                               { 1.5f, { 30.0f, 128.0f } },
                               { 1.5f, { 640.0f, 116.0f } },
                               { 0.7f, { 876.0f, 116.0f } } };

void expectSamePicture (juce::Component& widget, const std::function<void (juce::Graphics&)>& paint,
                        const std::function<void (juce::Graphics&)>& reference, const std::string& what)
{
    for (const auto& p : placements)
    {
        const auto w = widget.getWidth(), h = widget.getHeight();
        const auto shown = picture (w, h, p.scale, p.origin, paint);
        const auto expected = picture (w, h, p.scale, p.origin, reference);
        EXPECT_EQ (differingPixels (shown, expected, 4), 0)
            << what << " at scale " << p.scale << ", origin " << p.origin.toString();
    }
}
} // namespace

TEST (WidgetPicture, MeterMatchesThePlainDrawing)
{
    struct Case
    {
        const char* name;
        bool cracked;
        int w, h;
        float needle;
    };
    const Case cases[] { { "INPUT", false, 216, 148, 0.0f },
                         { "OUTPUT", true, 216, 148, 0.6857f },
                         { "OUTPUT", true, 180, 110, 1.1f },
                         { "INPUT", false, 90, 60, 0.5f },
                         { "INPUT", false, 30, 25, 0.3f } };
    for (const auto& c : cases)
    {
        zr::VUMeter meter (c.name, c.name, c.cracked);
        meter.setSize (c.w, c.h);
        meter.needle = c.needle;
        expectSamePicture (
            meter, [&] (juce::Graphics& g) { meter.paint (g); },
            [&] (juce::Graphics& g) { zr::reference::paintMeter (g, meter); },
            std::string (c.name) + " " + std::to_string (c.w) + "x" + std::to_string (c.h));
    }

    // A resize and a change of the strings make the details again.
    zr::VUMeter meter ("INPUT", "INPUT", false);
    meter.setSize (216, 148);
    for (const auto& p : placements)
        picture (meter.getWidth(), meter.getHeight(), p.scale, p.origin, [&] (juce::Graphics& g) { meter.paint (g); });
    meter.setSize (180, 110);
    meter.name = meter.caption = "OUTPUT";
    meter.cracked = true;
    meter.needle = 0.8f;
    expectSamePicture (
        meter, [&] (juce::Graphics& g) { meter.paint (g); },
        [&] (juce::Graphics& g) { zr::reference::paintMeter (g, meter); }, "after a resize");
}

TEST (WidgetPicture, BandDisplayMatchesThePlainDrawing)
{
    zr::ZR4Processor processor;
    zr::BandDisplay display (processor.apvts);
    display.setSize (590, 156);

    auto set = [&processor] (const juce::String& id, float value) {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] {
        { "defaults", [] {} },
        { "a program with an edge hovered",
          [&] {
              processor.setCurrentProgram (5);
              display.hoverEdge = 2;
          } },
        { "solo, mute and a dragged cut edge",
          [&] {
              set ("solo2", 1.0f);
              set ("mute3", 1.0f);
              set ("drive1", 24.0f);
              display.hoverEdge = -1;
              display.dragEdge = 0;
          } },
        { "crossed edges and low drive",
          [&] {
              processor.setCurrentProgram (14);
              set (zr::id::xover2, 200.0f);
              set (zr::id::input, -24.0f);
              display.dragEdge = 4;
          } },
    };
    for (const auto& c : cases)
    {
        c.change();
        expectSamePicture (
            display, [&] (juce::Graphics& g) { display.paint (g); },
            [&] (juce::Graphics& g) { zr::reference::paintBandDisplay (g, display); }, c.what);
    }

    display.setSize (300, 90);
    expectSamePicture (
        display, [&] (juce::Graphics& g) { display.paint (g); },
        [&] (juce::Graphics& g) { zr::reference::paintBandDisplay (g, display); }, "a smaller display");
}
