/*
 * Drives the knob widget with made-up mouse events and host-side parameter writes, then checks the
 * slider's setup, what reaches the processor and what is drawn. The events go straight to the
 * handlers of the slider or the knob, so these tests open no window. HostEar records what the
 * processor tells its listeners, and RepaintCounter takes the place of the knob's image cache to
 * count repaints. Each knob is declared after the processor whose parameters it is attached to,
 * and so is destroyed before it.
 */
#include "Widgets.h"
#include "PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using pixeltest::RepaintCounter;
constexpr float pi = 3.14159265f;

// The last argument clears the image to transparent, so alpha above zero means that something was
// painted there.
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// The point down is where the press began and p is where the pointer is now, both relative to c.
// The event counts as a drag as soon as the two differ.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down, int clicks = 1,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                             clicks, p != down);
}

// Everything the host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    // The kind is b for the start of a gesture, v for a value and e for the end. The value is
    // normalised, and 0 for the two gesture kinds.
    struct Event { char kind; int index; float value; };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { events.push_back ({ 'v', index, v }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0 }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0 }); }
};


// The id must exist: a wrong one is reported by name just before the pointer is dereferenced.
juce::RangedAudioParameter& parameter (zr::ZR4Processor& p, const juce::String& id)
{
    auto* param = p.apvts.getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}
} // namespace

TEST (Knob, StyleSetsSweepAndDragSensitivity)
{
    zr::ZR4Processor p;
    // Angles are in radians, clockwise from the top. The common sweep runs from 1.25 pi to 2.75
    // pi, 270 degrees, and the selector's from 5/3 pi to 7/3 pi, 120 degrees. The rows "fancy" and
    // "Selector" show that an unknown style gets the common sweep and that the match is
    // case-sensitive.
    struct Case { const char* id; const char* style; float start, end; int pixels; };
    const Case cases[] {
        { "lowCut", "small", 3.9269910f, 8.6393805f, 280 },   { "input", "bar", 3.9269910f, 8.6393805f, 280 },
        { "drive1", "big", 3.9269910f, 8.6393805f, 280 },     { "shape2", "selector", 5.2359877f, 7.3303833f, 110 },
        { "level3", "fancy", 3.9269910f, 8.6393805f, 280 },   { "mix", "Selector", 3.9269910f, 8.6393805f, 280 },
    };
    for (const auto& c : cases)
    {
        zr::Knob k (p.apvts, c.id, "CAPTION", c.style);
        const auto rp = k.slider.getRotaryParameters();
        EXPECT_NEAR (rp.startAngleRadians, c.start, 1e-6f) << c.style;
        EXPECT_NEAR (rp.endAngleRadians, c.end, 1e-6f) << c.style;
        EXPECT_TRUE (rp.stopAtEnd) << c.style;
        EXPECT_NEAR (rp.endAngleRadians - rp.startAngleRadians, juce::String (c.style) == "selector" ? 2.0f * pi / 3.0f : 1.5f * pi, 1e-5f);
        EXPECT_EQ (k.slider.getMouseDragSensitivity(), c.pixels) << c.style;
        // The style is handed on as given, even when it is not a known one.
        EXPECT_EQ (k.slider.getProperties()["knob"].toString(), c.style);
        EXPECT_EQ (k.slider.getName(), c.id);
        EXPECT_EQ (k.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (k.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (k.captionEn, "CAPTION");
        EXPECT_EQ (k.slider.getParentComponent(), &k);
        EXPECT_TRUE (k.slider.isVisible());
    }
}

TEST (Knob, DragOverSensitivityCoversFullRange)
{
    // Dragging up by half the sensitivity moves the parameter half-way.
    zr::ZR4Processor p;
    // Pixels count downwards, so a negative drag is up and raises the value. The change is the
    // drag divided by the sensitivity: 140 / 280 moves "mix" from 0 to 0.5, 70 / 280 takes
    // "level1" from 0.5 to 0.75, and 55 / 110 brings the selector to the middle of its range.
    struct Case { const char* id; const char* style; float from; int drag; float expectedNormalised; };
    const Case cases[] { { "mix", "big", 0.0f, -140, 0.5f }, { "level1", "bar", 0.5f, -70, 0.75f },
                         { "input", "small", 1.0f, 280, 0.0f }, { "shape1", "selector", 0.0f, -55, 0.5f },
                         { "shape2", "selector", 0.0f, -110, 1.0f } };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        // Set before the knob exists, so the knob must pick up the current value when it is built;
        // the drag starts from there.
        param.setValueNotifyingHost (c.from);
        zr::Knob k (p.apvts, c.id, "", c.style);
        k.setVisible (true);
        k.setBounds (0, 0, 100, 126);
        const juce::Point<float> start { 50.0f, 50.0f };
        k.slider.mouseDown (mouseAt (k.slider, start, start));
        k.slider.mouseDrag (mouseAt (k.slider, start.translated (0.0f, (float) c.drag), start));
        k.slider.mouseUp (mouseAt (k.slider, start.translated (0.0f, (float) c.drag), start));
        EXPECT_NEAR (param.getValue(), c.expectedNormalised, 0.01f) << c.id;
    }
}

TEST (Knob, FollowsParameterBothWays)
{
    zr::ZR4Processor p;
    auto& drive = parameter (p, "drive2");
    zr::Knob k (p.apvts, "drive2", "DRIVE", "big");
    EXPECT_DOUBLE_EQ (k.slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (k.slider.getMaximum(), 24.0);
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 0.0);

    // No message loop runs between this write and the check, so the slider has to follow at once
    // on this thread.
    drive.setValueNotifyingHost (drive.convertTo0to1 (12.0f));
    EXPECT_NEAR (k.slider.getValue(), 12.0, 1e-3);

    // The synchronous notification reaches the parameter before setValue returns; an asynchronous
    // one would still be waiting when the next line reads it.
    k.slider.setValue (-6.5, juce::sendNotificationSync);
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), -6.5f, 1e-3f);

    // The slider shows the parameter's own value text.
    EXPECT_EQ (k.slider.getTextFromValue (k.slider.getValue()), drive.getCurrentValueAsText());

    zr::Knob shape (p.apvts, "shape3", "SHAPE", "selector");
    EXPECT_DOUBLE_EQ (shape.slider.getMinimum(), 0.0);
    // Five shapes, numbered 0 to 4.
    EXPECT_DOUBLE_EQ (shape.slider.getMaximum(), 4.0);
}

TEST (Knob, DoubleClickResetsParameterAndHostHearsIt)
{
    zr::ZR4Processor p;
    HostEar ear;
    struct Case { const char* id; const char* style; float away; };
    const Case cases[] { { "xover2", "small", 0.9f }, { "drive1", "big", 0.1f }, { "shape4", "selector", 1.0f },
                         { "mix", "big", 0.2f }, { "lowCut", "small", 0.7f } };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        param.setValueNotifyingHost (c.away);
        zr::Knob k (p.apvts, c.id, "", c.style);
        ASSERT_NEAR (param.getValue(), c.away, 1e-3f);
        EXPECT_TRUE (k.slider.isDoubleClickReturnEnabled());

        // Attached after the parameter was moved away and the knob was built, so the record holds
        // only what the double-click causes.
        p.addListener (&ear);
        ear.events.clear();
        const juce::Point<float> centre { 30.0f, 30.0f };
        k.slider.mouseDoubleClick (mouseAt (k.slider, centre, centre, 2));
        p.removeListener (&ear);

        EXPECT_NEAR (param.getValue(), param.getDefaultValue(), 1e-5f) << c.id;
        const int index = param.getParameterIndex();
        // At least a begin, a value and an end. The host needs the brackets to take the reset for
        // a user's edit, for instance when it records automation.
        ASSERT_GE (ear.events.size(), 3u) << c.id;
        EXPECT_EQ (ear.events.front().kind, 'b');
        EXPECT_EQ (ear.events.front().index, index);
        EXPECT_EQ (ear.events.back().kind, 'e');
        EXPECT_EQ (ear.events.back().index, index);
        // More than one value may lie between the brackets; the one just before the end is what
        // the host is left with.
        const auto& change = ear.events[ear.events.size() - 2];
        EXPECT_EQ (change.kind, 'v');
        EXPECT_EQ (change.index, index);
        EXPECT_NEAR (change.value, param.getDefaultValue(), 1e-5f) << c.id;
    }
}

TEST (Knob, TooltipNamesParameterWithHint)
{
    zr::ZR4Processor p;
    struct Case { const char* id; const char* tip; };
    const Case cases[] { { "drive1", "Band 1 Drive  (double-click to reset)" },
                         { "xover2", "Crossover 2  (double-click to reset)" },
                         { "bmix3", "Band 3 Mix  (double-click to reset)" },
                         { "highCut", "High Cut  (double-click to reset)" } };
    for (const auto& c : cases)
    {
        zr::Knob k (p.apvts, c.id, "", "bar");
        EXPECT_EQ (k.getTooltip(), c.tip);
        // The tip sits on the knob, and the slider inside it carries none of its own.
        EXPECT_TRUE (k.slider.getTooltip().isEmpty());
    }
}

TEST (Knob, SliderLeavesTheReadoutStrip)
{
    zr::ZR4Processor p;
    zr::Knob k (p.apvts, "input", "", "bar");
    struct Case { int w, h, sliderH; };
    // The bottom 26 pixels are kept for the readout: a height of 100 leaves 74 for the slider and
    // 27 leaves 1. From 26 down the slider's height stays at 0 and does not turn negative. The
    // knob's own offset of 5, 7 must not appear, because child bounds are relative to the parent.
    const Case cases[] { { 80, 100, 74 }, { 80, 26, 0 }, { 80, 10, 0 }, { 64, 27, 1 }, { 120, 0, 0 } };
    for (const auto& c : cases)
    {
        k.setBounds (5, 7, c.w, c.h);
        EXPECT_EQ (k.slider.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.sliderH)) << c.w << "x" << c.h;
    }
}

TEST (Knob, ReadoutBoxGeometry)
{
    struct Case { float w, h; juce::Rectangle<float> box; };
    // The box is centred, 18 high and at most 84 wide, with 2 pixels free on each side when space
    // is short: width 60 gives 56, and width 200 gives 84 starting at (200 - 84) / 2 = 58. Its top
    // is 22 above the bottom edge, so 78 for a height of 100. At height 20 that would be -2, but
    // the top is expected at 1.
    const Case cases[] { { 60, 100, { 2, 78, 56, 18 } }, { 200, 100, { 58, 78, 84, 18 } },
                         { 88, 26, { 2, 4, 84, 18 } },   { 100, 20, { 8, 1, 84, 18 } } };
    for (const auto& c : cases)
        EXPECT_EQ (zr::Knob::readoutBox (c.w, c.h), c.box) << c.w << "x" << c.h;
}

TEST (Knob, ReadoutShowsHostTextOnlyWhenAsked)
{
    zr::ZR4Processor p;
    zr::AnalogLookAndFeel lnf;
    auto& edge = parameter (p, "xover1");
    zr::Knob k (p.apvts, "xover1", "X-OVER 1", "small");
    k.setLookAndFeel (&lnf);
    k.setBounds (0, 0, 90, 100);

    // With the pointer elsewhere the knob itself paints nothing.
    {
        auto img = blank (90, 100);
        juce::Graphics g (img);
        k.paint (g);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 90; ++x)
                ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 0);
    }

    // Calls paintReadout directly, so the box can be examined without a pointer over the knob.
    auto readout = [&] {
        auto img = blank (90, 100);
        juce::Graphics g (img);
        k.paintReadout (g);
        return img;
    };
    const auto box = zr::Knob::readoutBox (90, 100); // (3, 78, 84, 18)
    const auto img = readout();
    // Dark box with a black rim (half a pixel either side of the edge), nothing outside it.
    EXPECT_EQ (img.getPixelAt (10, 80).getARGB(), 0xFF0C0B09u);
    // The left edge lies at x = 3 and the rim covers 2.5 to 3.5. Pixel 3 is opaque because the
    // filled box lies under its half of the rim, pixel 2 is half covered, hence an alpha near 128,
    // and pixel 1 stays clear.
    EXPECT_EQ (img.getPixelAt ((int) box.getX(), 86).getAlpha(), 255);
    EXPECT_LT (img.getPixelAt ((int) box.getX(), 86).getBrightness(), 0.05f);
    EXPECT_NEAR (img.getPixelAt ((int) box.getX() - 1, 86).getAlpha(), 128, 3);
    EXPECT_EQ (img.getPixelAt ((int) box.getX() - 2, 86).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (45, (int) box.getY() - 2).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (45, (int) box.getBottom() + 1).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt ((int) box.getRight() + 1, 86).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (45, 50).getAlpha(), 0);

    // Amber text: the same pixels as the host's value text drawn in the box.
    auto hostText = [&] {
        // Font, box and justification must equal those of the readout, or the glyphs would land on
        // other pixels.
        auto ref = blank (90, 100);
        juce::Graphics g (ref);
        g.setColour (zr::ui::amber);
        g.setFont (zr::ui::mono (12.5f, true));
        g.drawText (edge.getCurrentValueAsText(), box, juce::Justification::centred, false);
        return ref;
    };
    // Looks only at pixels the reference covers fully. At the soft edges of the glyphs the readout
    // blends with its dark box while the reference blends with nothing, so those would differ even
    // for the same text. Requiring n > 0 keeps an empty reference from counting as a match.
    auto amberMatches = [] (const juce::Image& shown, const juce::Image& ref) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 90; ++x)
                if (ref.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++n;
                    if (shown.getPixelAt (x, y) != zr::ui::amber)
                        return false;
                }
        return n > 0;
    };
    EXPECT_TRUE (amberMatches (img, hostText()));

    edge.setValueNotifyingHost (0.95f);
    const auto later = readout();
    EXPECT_TRUE (amberMatches (later, hostText()));
    // The first picture no longer matches the new text, which shows that the comparison can tell
    // two values apart.
    EXPECT_FALSE (amberMatches (img, hostText()));
    k.setLookAndFeel (nullptr);
}

TEST (Knob, RepaintsOnPointerAndValueChanges)
{
    zr::ZR4Processor p;
    zr::Knob k (p.apvts, "output", "", "bar");
    k.setVisible (true);
    k.setBounds (0, 0, 80, 100);
    int repaints = 0;
    // The knob takes ownership of the counter, hence the bare new. The count is zeroed afterwards
    // because installing it can itself cause a repaint.
    k.setCachedComponentImage (new RepaintCounter (repaints));
    repaints = 0;

    const juce::Point<float> at { 10.0f, 10.0f };
    k.mouseEnter (mouseAt (k, at, at));
    EXPECT_EQ (repaints, 1);
    k.mouseExit (mouseAt (k, at, at));
    EXPECT_EQ (repaints, 2);
    parameter (p, "output").setValueNotifyingHost (0.8f);
    // A value change may cause more than one repaint, so only a lower bound is checked and the
    // count is read afresh before the next exact comparison.
    EXPECT_GE (repaints, 3);
    const int before = repaints;
    // Calls the hook the knob has installed, as the slider does at the end of a drag. An empty
    // std::function would throw here.
    k.slider.onDragEnd();
    EXPECT_EQ (repaints, before + 1);
    // The int was declared after the knob and is destroyed first, so the counter that refers to it
    // is taken out before that.
    k.setCachedComponentImage (nullptr);
}

TEST (Knob, DrawsThroughTheLookAndFeelOnly)
{
    zr::ZR4Processor p;
    zr::AnalogLookAndFeel lnf;
    zr::Knob k (p.apvts, "drive1", "DRIVE", "big");
    k.setLookAndFeel (&lnf);
    k.setBounds (0, 0, 110, 136);
    const auto snap = k.createComponentSnapshot (k.getLocalBounds(), true, 1.0f);
    // The strip starts at row 136 - 26 = 110. Each visible pixel is added to the count for its
    // side of that row.
    int inStrip = 0, above = 0;
    for (int y = 0; y < 136; ++y)
        for (int x = 0; x < 110; ++x)
            (y >= 110 ? inStrip : above) += snap.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    // A loose bound out of 110 x 110 = 12100 pixels: enough to show that a knob was drawn, without
    // fixing its look.
    EXPECT_GT (above, 1000);
    // Without the pointer the strip stays clear for the printed caption.
    EXPECT_EQ (inStrip, 0);
    k.setLookAndFeel (nullptr);
}
