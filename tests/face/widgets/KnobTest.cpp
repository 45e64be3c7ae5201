/*
 * Drives the rotary knob widget without a window, by calling its mouse, key and paint handlers
 * directly and then reading back the parameter, the host's event stream or the painted pixels.
 * Each test builds its own processor, and the knob under test is bound to one of that processor's
 * parameters by id. Values travel both ways through that binding, so a test can push from the host
 * side or from the slider side and check the other. Listeners are attached just around the action
 * under test, which keeps the setup's own parameter changes out of the log. The constants expected
 * here pin down sizes, sweeps and step rules that the widget must keep.
 */
#include "PluginProcessor.h"
#include "face/AnalogLookAndFeel.h"
#include "face/Widgets.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using pixeltest::RepaintCounter;
constexpr float pi = 3.14159265f;

// The image starts fully transparent, so an alpha of 0 after painting means that nothing was drawn
// on that pixel.
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// Press, drag and release share one press point: p is where the pointer is now and down is where
// the button went down. The event counts as dragged as soon as the two differ.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> down, int clicks = 1,
                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // One time stamp serves as both the event time and the press time, so no press appears to have
    // been held.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now,
                             clicks, p != down);
}

// Everything the host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    // The kind is 'b' for a gesture's begin, 'v' for a value change and 'e' for a gesture's end.
    // The value is normalised from 0 to 1 and has meaning for 'v' alone; gesture entries carry 0.
    struct Event
    {
        char kind;
        int index;
        float value;
    };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
    {
        events.push_back ({ 'v', index, v });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index, 0 });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index, 0 });
    }
};

// The id must exist in the processor, because the reference is formed whether or not the check
// passes. The check is an EXPECT since gtest's ASSERT macros need a function returning void.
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
    struct Case
    {
        const char* id;
        zr::KnobStyle style;
        float start, end;
        // Pointer travel in pixels that takes the value from one end of its range to the other.
        int pixels;
    };
    const Case cases[] {
        { "lowCut", zr::KnobStyle::small, 3.9269910f, 8.6393805f, 280 },
        { "input", zr::KnobStyle::bar, 3.9269910f, 8.6393805f, 280 },
        { "drive1", zr::KnobStyle::big, 3.9269910f, 8.6393805f, 280 },
        { "shape2", zr::KnobStyle::selector, 5.2359877f, 7.3303833f, 110 },
    };
    for (const auto& c : cases)
    {
        zr::Knob k (p.apvts, c.id, "CAPTION", c.style);
        const auto rp = k.slider.getRotaryParameters();
        EXPECT_NEAR (rp.startAngleRadians, c.start, 1e-6f) << (int) c.style;
        EXPECT_NEAR (rp.endAngleRadians, c.end, 1e-6f) << (int) c.style;
        EXPECT_TRUE (rp.stopAtEnd) << (int) c.style;
        // Checks the sweep against fractions of pi, separately from the rounded literals in the
        // table, so a mistyped pair of angles would show up here.
        EXPECT_NEAR (rp.endAngleRadians - rp.startAngleRadians,
                     c.style == zr::KnobStyle::selector ? 2.0f * pi / 3.0f : 1.5f * pi, 1e-5f);
        EXPECT_EQ (k.slider.getMouseDragSensitivity(), c.pixels) << (int) c.style;
        EXPECT_EQ (zr::knobStyleOf (k.slider), c.style);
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
    struct Case
    {
        const char* id;
        zr::KnobStyle style;
        // Both from and expectedNormalised are on the 0 to 1 scale. The drag is in pixels, and
        // negative is upwards because screen y grows downwards.
        float from;
        int drag;
        float expectedNormalised;
    };
    // The expected value is from minus drag over the style's sensitivity. For level1 that is 0.5 +
    // 70 / 280 = 0.75, and for shape1 it is 55 / 110 = 0.5, the third of five models.
    const Case cases[] { { "mix", zr::KnobStyle::big, 0.0f, -140, 0.5f },
                         { "level1", zr::KnobStyle::bar, 0.5f, -70, 0.75f },
                         { "input", zr::KnobStyle::small, 1.0f, 280, 0.0f },
                         { "shape1", zr::KnobStyle::selector, 0.0f, -55, 0.5f },
                         { "shape2", zr::KnobStyle::selector, 0.0f, -110, 1.0f } };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        // Set before the knob exists, so the slider has to pick up the parameter's current value
        // when it is bound. A slider left at its own start value would make the drag land
        // elsewhere.
        param.setValueNotifyingHost (c.from);
        zr::Knob k (p.apvts, c.id, "", c.style);
        k.setVisible (true);
        k.setBounds (0, 0, 100, 126);
        const juce::Point<float> start { 50.0f, 50.0f };
        k.slider.mouseDown (mouseAt (k.slider, start, start));
        k.slider.mouseDrag (mouseAt (k.slider, start.translated (0.0f, (float) c.drag), start));
        // The release ends the drag, so its gesture is closed before the knob goes out of scope.
        k.slider.mouseUp (mouseAt (k.slider, start.translated (0.0f, (float) c.drag), start));
        EXPECT_NEAR (param.getValue(), c.expectedNormalised, 0.01f) << c.id;
    }
}

// Checks the binding in each direction, and that the slider takes its range and its text from the
// parameter and not from its own defaults.
TEST (Knob, FollowsParameterBothWays)
{
    zr::ZR4Processor p;
    auto& drive = parameter (p, "drive2");
    zr::Knob k (p.apvts, "drive2", "DRIVE", zr::KnobStyle::big);
    EXPECT_DOUBLE_EQ (k.slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (k.slider.getMaximum(), 24.0);
    EXPECT_DOUBLE_EQ (k.slider.getValue(), 0.0);

    drive.setValueNotifyingHost (drive.convertTo0to1 (12.0f));
    // Read straight after the host's change with no message loop running in between, so the slider
    // has to follow within the call itself.
    EXPECT_NEAR (k.slider.getValue(), 12.0, 1e-3);

    // The synchronous notification makes the slider tell its listeners before setValue returns. An
    // asynchronous one would leave the parameter at 12 when the next line reads it.
    k.slider.setValue (-6.5, juce::sendNotificationSync);
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), -6.5f, 1e-3f);

    // The slider shows the parameter's own value text.
    EXPECT_EQ (k.slider.getTextFromValue (k.slider.getValue()), drive.getCurrentValueAsText());

    // A selector's plain values are the model indices 0 to 4, although typed entry further down
    // counts the models from 1 to 5.
    zr::Knob shape (p.apvts, "shape3", "SHAPE", zr::KnobStyle::selector);
    EXPECT_DOUBLE_EQ (shape.slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (shape.slider.getMaximum(), 4.0);
}

// A reset has to reach the host as one complete edit, opened and closed by gesture events, so that
// automation can record it.
TEST (Knob, DoubleClickResetsParameterAndHostHearsIt)
{
    zr::ZR4Processor p;
    HostEar ear;
    struct Case
    {
        const char* id;
        zr::KnobStyle style;
        // Normalised start value, chosen off the default so that the reset has something to
        // change.
        float away;
    };
    const Case cases[] { { "xover2", zr::KnobStyle::small, 0.9f },
                         { "drive1", zr::KnobStyle::big, 0.1f },
                         { "shape4", zr::KnobStyle::selector, 1.0f },
                         { "mix", zr::KnobStyle::big, 0.2f },
                         { "lowCut", zr::KnobStyle::small, 0.7f } };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        param.setValueNotifyingHost (c.away);
        zr::Knob k (p.apvts, c.id, "", c.style);
        // Building the knob must not move the parameter. If it did, the reset below could pass
        // without having done anything.
        ASSERT_NEAR (param.getValue(), c.away, 1e-3f);
        EXPECT_TRUE (k.slider.isDoubleClickReturnEnabled());

        // Attached after the setup and removed straight after the double-click, so the log holds
        // the reset's events alone.
        p.addListener (&ear);
        ear.events.clear();
        const juce::Point<float> centre { 30.0f, 30.0f };
        k.slider.mouseDoubleClick (mouseAt (k.slider, centre, centre, 2));
        p.removeListener (&ear);

        EXPECT_NEAR (param.getValue(), param.getDefaultValue(), 1e-5f) << c.id;
        const int index = param.getParameterIndex();
        // Begin, value and end are the least a reset can send. This is an ASSERT because front,
        // back and the index size() - 2 below need those entries to exist.
        ASSERT_GE (ear.events.size(), 3u) << c.id;
        EXPECT_EQ (ear.events.front().kind, 'b');
        EXPECT_EQ (ear.events.front().index, index);
        EXPECT_EQ (ear.events.back().kind, 'e');
        EXPECT_EQ (ear.events.back().index, index);
        // The entry just before the gesture's end is the last value the host hears. Earlier values
        // inside the gesture are allowed, but this one must be the default.
        const auto& change = ear.events[ear.events.size() - 2];
        EXPECT_EQ (change.kind, 'v');
        EXPECT_EQ (change.index, index);
        EXPECT_NEAR (change.value, param.getDefaultValue(), 1e-5f) << c.id;
    }
}

TEST (Knob, TooltipNamesParameterWithHint)
{
    zr::ZR4Processor p;
    struct Case
    {
        const char* id;
        const char* tip;
    };
    // The knobs are built with an empty caption, so the name in the tip has to come from the
    // parameter.
    const Case cases[] { { "drive1", "Band 1 Drive  (double-click to reset)" },
                         { "xover2", "Crossover 2  (double-click to reset)" },
                         { "bmix3", "Band 3 Mix  (double-click to reset)" },
                         { "highCut", "High Cut  (double-click to reset)" } };
    for (const auto& c : cases)
    {
        zr::Knob k (p.apvts, c.id, "", zr::KnobStyle::bar);
        // The same tip over the caption strip (the knob) and over the dial (its slider).
        EXPECT_EQ (k.getTooltip(), c.tip);
        EXPECT_EQ (k.slider.getTooltip(), c.tip);
    }
}

// The slider gets the knob's height less a 26 pixel strip at the bottom, and never less than zero:
// 100 leaves 74, 27 leaves 1, and both 26 and 10 leave 0.
TEST (Knob, SliderLeavesTheReadoutStrip)
{
    zr::ZR4Processor p;
    zr::Knob k (p.apvts, "input", "", zr::KnobStyle::bar);
    struct Case
    {
        int w, h, sliderH;
    };
    const Case cases[] { { 80, 100, 74 }, { 80, 26, 0 }, { 80, 10, 0 }, { 64, 27, 1 }, { 120, 0, 0 } };
    for (const auto& c : cases)
    {
        // The offset of 5, 7 shows that the slider is placed in the knob's own coordinates: its
        // corner stays at 0, 0 wherever the knob sits.
        k.setBounds (5, 7, c.w, c.h);
        EXPECT_EQ (k.slider.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.sliderH)) << c.w << "x" << c.h;
    }
}

TEST (Knob, ReadoutBoxGeometry)
{
    struct Case
    {
        float w, h;
        juce::Rectangle<float> box;
    };
    // The box is 18 high and as wide as the knob less 4, up to 84, and it is centred across. At
    // 200 wide, x is (200 - 84) / 2 = 58. Down the knob it is centred in the bottom 26 pixels, or
    // in the full height if that is less: 74 + 4 = 78 at height 100, and (20 - 18) / 2 = 1 at
    // height 20.
    const Case cases[] { { 60, 100, { 2, 78, 56, 18 } },
                         { 200, 100, { 58, 78, 84, 18 } },
                         { 88, 26, { 2, 4, 84, 18 } },
                         { 100, 20, { 8, 1, 84, 18 } } };
    for (const auto& c : cases)
        EXPECT_EQ (zr::Knob::readoutBox (c.w, c.h), c.box) << c.w << "x" << c.h;
}

TEST (Knob, ReadoutShowsHostTextOnlyWhenAsked)
{
    zr::ZR4Processor p;
    zr::AnalogLookAndFeel lnf;
    auto& edge = parameter (p, "xover1");
    zr::Knob k (p.apvts, "xover1", "X-OVER 1", zr::KnobStyle::small);
    // The look-and-feel is declared before the knob so that it outlives it, and it is detached
    // again at the end of the test.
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

    // Calls the read-out painter directly, so the box is drawn without the pointer being over the
    // knob.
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
    // The rim is one pixel wide and centred on x = 3, so it covers 2.5 to 3.5. Pixel 3 is half rim
    // over the dark fill and therefore opaque, pixel 2 is half rim over nothing, about 128 in
    // alpha, and pixel 1 stays clear.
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
        // Drawn with the same font, box and justification as the read-out but on a clear image, so
        // its opaque pixels are exactly the solid parts of the glyphs.
        auto ref = blank (90, 100);
        juce::Graphics g (ref);
        g.setColour (zr::ui::amber);
        g.setFont (zr::ui::mono (12.5f, true));
        g.drawText (edge.getCurrentValueAsText(), box, juce::Justification::centred, false);
        return ref;
    };
    // Compares just the fully opaque text pixels. The antialiased edges blend with whatever is
    // behind them, which is the dark box in one image and nothing in the other.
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
        // A reference without one solid pixel counts as a mismatch, so text that failed to draw
        // cannot pass.
        return n > 0;
    };
    EXPECT_TRUE (amberMatches (img, hostText()));

    // hostText reads the parameter at each call, so from here it gives the new text. The new
    // read-out must match it and the old image must not, which also proves that the comparison can
    // fail.
    edge.setValueNotifyingHost (0.95f);
    const auto later = readout();
    EXPECT_TRUE (amberMatches (later, hostText()));
    EXPECT_FALSE (amberMatches (img, hostText()));
    // JUCE expects no component to still refer to a look-and-feel when that object is destroyed.
    k.setLookAndFeel (nullptr);
}

TEST (Knob, RepaintsOnPointerAndValueChanges)
{
    zr::ZR4Processor p;
    zr::Knob k (p.apvts, "output", "", zr::KnobStyle::bar);
    k.setVisible (true);
    k.setBounds (0, 0, 80, 100);
    int repaints = 0;
    // The component takes ownership of the cached image, hence the bare new. The counter reports
    // into the local variable.
    k.setCachedComponentImage (new RepaintCounter (repaints));
    // Counting starts here, leaving out repaints caused by installing the counter.
    repaints = 0;

    const juce::Point<float> at { 10.0f, 10.0f };
    k.mouseEnter (mouseAt (k, at, at));
    EXPECT_EQ (repaints, 1);
    k.mouseExit (mouseAt (k, at, at));
    EXPECT_EQ (repaints, 2);
    parameter (p, "output").setValueNotifyingHost (0.8f);
    // A lower bound, because one value change may ask for more than one repaint.
    EXPECT_GE (repaints, 3);
    const int before = repaints;
    // The callback is run without a drag, so the value stays put and the single extra repaint
    // comes from the callback alone.
    k.slider.onDragEnd();
    EXPECT_EQ (repaints, before + 1);
    // Deletes the counter while its target is still alive: repaints is declared after the knob and
    // so is destroyed before it.
    k.setCachedComponentImage (nullptr);
}

TEST (Knob, DrawsThroughTheLookAndFeelOnly)
{
    zr::ZR4Processor p;
    zr::AnalogLookAndFeel lnf;
    zr::Knob k (p.apvts, "drive1", "DRIVE", zr::KnobStyle::big);
    k.setLookAndFeel (&lnf);
    k.setBounds (0, 0, 110, 136);
    const auto snap = k.createComponentSnapshot (k.getLocalBounds(), true, 1.0f);
    // The strip is the bottom 26 rows, 110 to 135 of 136. The rest belongs to the dial.
    int inStrip = 0, above = 0;
    for (int y = 0; y < 136; ++y)
        for (int x = 0; x < 110; ++x)
            (y >= 110 ? inStrip : above) += snap.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    // A rough floor that shows a dial was painted at all; its exact look is not tested here.
    EXPECT_GT (above, 1000);
    // Without the pointer the strip stays clear for the printed caption.
    EXPECT_EQ (inStrip, 0);
    k.setLookAndFeel (nullptr);
}

namespace
{
// Unlike mouseAt, this gives the current point as the press point too and never marks the event as
// dragged. The slider must therefore work out the travel from positions it has remembered itself.
// The time can be set because wheel events need distinct stamps.
juce::MouseEvent pointer (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, int64_t ms = 0)
{
    const auto t = juce::Time (ms);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, t, p, t, 1, false);
}

const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Counts the host's gesture pairs and value changes on one parameter.
struct GestureCount : juce::AudioProcessorListener
{
    // The handlers ignore the parameter index, so a stray gesture on a different parameter would
    // be counted as well.
    int begins = 0, ends = 0, values = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
};
} // namespace

// Changing speed in the middle of a drag must apply to the movement from then on. Rescaling the
// whole distance since the press would make the value jump when Shift is pressed or released.
TEST (Knob, ShiftDragsAtATenthOfTheSpeedAndNeverJumps)
{
    zr::ZR4Processor p;
    auto& mix = parameter (p, "mix");
    mix.setValueNotifyingHost (0.0f);
    zr::Knob k (p.apvts, "mix", "", zr::KnobStyle::big);
    k.setBounds (0, 0, 100, 126);
    const juce::Point<float> start { 50.0f, 50.0f };

    // 140 pixels up: half the travel at normal speed, a twentieth with Shift held.
    k.slider.mouseDown (pointer (k.slider, start, shiftLeft));
    k.slider.mouseDrag (pointer (k.slider, start.translated (0, -140), shiftLeft));
    // 140 / 280 is half the range, and a tenth of that is 0.05.
    EXPECT_NEAR (mix.getValue(), 0.05f, 0.002f);

    // Letting go of Shift mid-drag carries on from there at normal speed.
    k.slider.mouseDrag (pointer (k.slider, start.translated (0, -210), leftButton));
    // Just the 70 pixels since the last event count at full speed: 70 / 280 = 0.25 on top of 0.05.
    EXPECT_NEAR (mix.getValue(), 0.05f + 0.25f, 0.003f);
    // Pressing it again slows down again; right counts like up.
    k.slider.mouseDrag (pointer (k.slider, start.translated (28, -210), shiftLeft));
    // The 28 pixels to the right add 28 / 280 / 10 = 0.01 to 0.30.
    EXPECT_NEAR (mix.getValue(), 0.31f, 0.003f);
    k.slider.mouseUp (pointer (k.slider, start.translated (28, -210), shiftLeft));

    // A selector still reaches the next model with slow drags: the travel is not lost to rounding.
    auto& shape = parameter (p, "shape1");
    zr::Knob selector (p.apvts, "shape1", "", zr::KnobStyle::selector);
    selector.setBounds (0, 0, 82, 112);
    selector.slider.mouseDown (pointer (selector.slider, start, shiftLeft));
    // Each one-pixel event is worth about 0.0009 of the range, far less than half a model step. If
    // the travel were taken from the rounded value each time, the selector would stay at its first
    // model.
    for (int y = 1; y <= 300; ++y)
        selector.slider.mouseDrag (pointer (selector.slider, start.translated (0, (float) -y), shiftLeft));
    selector.slider.mouseUp (pointer (selector.slider, start.translated (0, -300), shiftLeft));
    // 300 pixels at a tenth of 110 pixels per full travel: 0.27 of it, model 2 of 0..4.
    EXPECT_EQ (shape.convertFrom0to1 (shape.getValue()), 1.0f);
}

TEST (Knob, ShiftWheelMovesATenthAsFar)
{
    zr::ZR4Processor p;
    auto& level = parameter (p, "level2");
    zr::Knob k (p.apvts, "level2", "", zr::KnobStyle::bar);
    k.setBounds (0, 0, 96, 104);
    // Brace initialisation zeroes the remaining fields, so the vertical movement is the sole
    // input.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.2f;

    // Both turns start from the middle of the range, which leaves room to move and makes the two
    // distances comparable.
    auto turn = [&] (juce::ModifierKeys mods, int64_t time) {
        level.setValueNotifyingHost (0.5f);
        k.slider.mouseWheelMove (pointer (k.slider, { 40, 40 }, mods, time), wheel);
        return level.getValue() - 0.5f;
    };
    const auto normal = turn ({}, 1000);
    // The later time stamp matters: JUCE's slider skips a wheel event that carries the same time
    // as the one before it.
    const auto fine = turn (juce::ModifierKeys::shiftModifier, 2000);
    // Also keeps the division below meaningful, since a wheel that did nothing would give a zero
    // divisor.
    EXPECT_GT (normal, 0.01f);
    EXPECT_NEAR (fine / normal, 0.1f, 0.02f);
}

// Arrow keys move a hundredth of the range and page keys a tenth, and Shift divides either by ten.
// A selector moves one whole model even with Shift, because anything smaller would round away.
TEST (Knob, KeysStepAFocusedKnobOneGestureEach)
{
    zr::ZR4Processor p;
    GestureCount host;
    struct Case
    {
        const char* id;
        float from;
        int key;
        juce::ModifierKeys mods;
        float to; // plain value
    };
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const Case cases[] {
        { "drive1", 0.0f, K::upKey, {}, 0.48f }, // a hundredth of 48 dB
        { "drive1", 0.0f, K::leftKey, {}, -0.48f },
        { "drive1", 0.0f, K::pageUpKey, {}, 4.8f }, // a tenth
        { "drive1", 0.0f, K::pageDownKey, shift, -0.48f },
        { "drive1", 0.0f, K::rightKey, shift, 0.05f }, // 0.048, on the 0.01 grid
        { "drive1", 24.0f, K::upKey, {}, 24.0f },      // already at the top: nothing
        { "shape1", 1.0f, K::upKey, {}, 2.0f },        // a model at a time
        { "shape1", 1.0f, K::downKey, shift, 0.0f },
        { "bmix1", 50.0f, K::downKey, {}, 49.0f },
    };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        param.setValueNotifyingHost (param.convertTo0to1 (c.from));
        zr::Knob k (p.apvts, c.id, "", zr::KnobStyle::bar);
        p.addListener (&host);
        // Assigning a fresh object zeroes the counts in place, so the processor's pointer to the
        // listener stays valid.
        host = {};
        // The key is taken even when the value is already at its end, so it does not travel on to
        // the parent component.
        EXPECT_TRUE (k.slider.keyPressed (K (c.key, c.mods, 0)));
        p.removeListener (&host);
        EXPECT_NEAR (param.convertFrom0to1 (param.getValue()), c.to, 1e-3f) << c.id << " key " << c.key;
        // A key that leaves the value where it was must not open a gesture, or the host would
        // record an empty edit.
        const int expectedGestures = juce::exactlyEqual (c.to, c.from) ? 0 : 1;
        EXPECT_EQ (host.begins, expectedGestures) << c.id;
        EXPECT_EQ (host.ends, expectedGestures) << c.id;
    }

    // Tab and letters are left to the face.
    zr::Knob k (p.apvts, "drive1", "", zr::KnobStyle::big);
    // Returning false lets JUCE offer the key to the parent components.
    EXPECT_FALSE (k.slider.keyPressed (K (K::tabKey)));
    EXPECT_FALSE (k.slider.keyPressed (K ('a')));
}

// Typed text either yields a value and is applied as one gesture, or is refused and leaves both
// the parameter and the host untouched.
TEST (Knob, TypedValuesInTheUnitsShownAreOneGestureBadTextChangesNothing)
{
    zr::ZR4Processor p;
    GestureCount host;
    struct Case
    {
        const char* id;
        const char* text;
        bool accepted;
        float value; // plain value afterwards
    };
    // Units must suit the parameter, so Hz is refused for a drive, and "off" works for the two cut
    // edges but not for the mix. Too large a frequency is clamped, whereas a model number outside
    // 1 to 5 is refused. Model numbers are typed from 1 and stored from 0, so "4" gives 3.
    const Case cases[] {
        { "xover2", "1.2 kHz", true, 1200.0f },
        { "xover2", "850", true, 850.0f },
        { "xover2", "850 hz", true, 850.0f },
        { "xover2", "2.5k", true, 2500.0f },
        { "xover2", "99 kHz", true, 8000.0f }, // beyond the range: its end
        { "lowCut", "Off", true, 20.0f },
        { "highCut", "off", true, 22000.0f },
        { "drive1", "-3.5 dB", true, -3.5f },
        { "drive1", "+12", true, 12.0f },
        { "bmix2", "40 %", true, 40.0f },
        { "shape1", "4", true, 3.0f },
        { "shape1", "transistor", true, 2.0f },
        { "shape1", "Fold", true, 4.0f },
        { "drive1", "loud", false, 0.0f },
        { "drive1", "12 Hz", false, 0.0f },
        { "drive1", "", false, 0.0f },
        { "drive1", "1.2.3", false, 0.0f },
        { "drive1", "3-4", false, 0.0f },
        { "xover2", "1.2 MHz", false, 742.0f },
        { "shape1", "6", false, 0.0f },
        { "shape1", "0", false, 0.0f },
        { "mix", "off", false, 100.0f },
        // A decimal comma reads as a point.
        { "xover2", "1,2 kHz", true, 1200.0f },
        { "drive1", "-3,5 dB", true, -3.5f },
        { "bmix2", "40,5 %", true, 40.5f },
        { "drive1", "1,2,3", false, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto& param = parameter (p, c.id);
        // Every row starts from the default, which is why the refused rows expect it back: 742 Hz
        // for the crossover, 100 for the mix, 0 for the drive.
        param.setValueNotifyingHost (param.getDefaultValue());
        zr::Knob k (p.apvts, c.id, "", zr::KnobStyle::bar);
        k.setBounds (0, 0, 96, 104);
        p.addListener (&host);
        host = {};
        EXPECT_EQ (k.applyText (c.text), c.accepted) << c.id << " \"" << c.text << "\"";
        p.removeListener (&host);
        EXPECT_NEAR (param.convertFrom0to1 (param.getValue()), c.value, 0.01f) << c.id << " \"" << c.text << "\"";
        // The gesture depends on acceptance alone. Unlike a key press, accepted text is expected
        // to send one whatever the value was before.
        EXPECT_EQ (host.begins, c.accepted ? 1 : 0) << c.text;
        EXPECT_EQ (host.ends, host.begins) << c.text;
    }
}

TEST (Knob, CtrlClickOrReturnOpenTheFieldARightClickAsksForTheMenuEscapeCancelsEnterApplies)
{
    zr::ZR4Processor p;
    auto& drive = parameter (p, "drive3");
    zr::Knob k (p.apvts, "drive3", "DRIVE", zr::KnobStyle::big);
    k.setBounds (0, 0, 128, 152);
    const juce::Point<float> at { 64.0f, 60.0f };
    EXPECT_FALSE (k.isShowingTextEntry());

    struct Opener
    {
        const char* how;
        std::function<void()> open;
    };
    // Both ways in must lead to the same field, so the loop below runs identical checks on each.
    const Opener openers[] {
        { "ctrl-click",
          [&] {
              k.slider.mouseDown (pointer (k.slider, at,
                                           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                               | juce::ModifierKeys::ctrlModifier)));
          } },
        { "Return", [&] { k.slider.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); } },
    };
    for (const auto& o : openers)
    {
        // Reset for each opener, so that the text and the unchanged value are checked against the
        // same 6 dB.
        drive.setValueNotifyingHost (drive.convertTo0to1 (6.0f));
        o.open();
        // An ASSERT, because the lines below dereference the entry field, which has to exist by
        // then.
        ASSERT_TRUE (k.isShowingTextEntry()) << o.how;
        // The field sits over the read-out box and starts with the value as the host shows it.
        EXPECT_EQ (k.entry->getBounds(), zr::Knob::readoutBox (128, 152).getSmallestIntegerContainer());
        EXPECT_EQ (k.entry->getText(), "+6.0 dB");
        // Opening the field is not a drag: the value stays.
        EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), 6.0f, 1e-3f) << o.how;

        // A value different from 6 is typed first, so that an Escape which applied the text would
        // be noticed.
        k.entry->setText ("-9");
        // The field's callback is run directly, which needs no keyboard focus and no window.
        k.entry->onEscapeKey();
        EXPECT_FALSE (k.isShowingTextEntry());
        EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), 6.0f, 1e-3f) << o.how;
    }

    // A right click asks for the menu at the pointer, and neither types nor turns.
    std::vector<std::optional<juce::Point<int>>> menus;
    // Collects each request, so that both the number of menus and their position can be checked.
    k.slider.onMenuRequest = [&] (std::optional<juce::Point<int>> where) { menus.push_back (where); };
    const auto rightClick = pointer (k.slider, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    k.slider.mouseDown (rightClick);
    ASSERT_EQ (menus.size(), 1u);
    // The position is in screen coordinates, not in those of the slider.
    EXPECT_EQ (menus[0], std::optional<juce::Point<int>> (rightClick.getScreenPosition()));
    EXPECT_FALSE (k.isShowingTextEntry());
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), 6.0f, 1e-3f);

    k.slider.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    k.entry->setText ("-9");
    // The same text that Escape threw away is now applied, so the two keys differ in nothing but
    // the outcome.
    k.entry->onReturnKey();
    EXPECT_FALSE (k.isShowingTextEntry());
    EXPECT_NEAR (drive.convertFrom0to1 (drive.getValue()), -9.0f, 1e-3f);

    // A plain click still drags, and a double-click still resets.
    k.slider.mouseDown (pointer (k.slider, at, leftButton));
    EXPECT_FALSE (k.isShowingTextEntry());
    // The press is released before the double-click, so the reset does not arrive in the middle of
    // a drag.
    k.slider.mouseUp (pointer (k.slider, at, leftButton));
    k.slider.mouseDoubleClick (pointer (k.slider, at, leftButton));
    EXPECT_NEAR (drive.getValue(), drive.getDefaultValue(), 1e-5f);
}
