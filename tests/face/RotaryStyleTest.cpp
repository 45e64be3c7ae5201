/*
 * Renders rotary sliders into off-screen images and checks the pixels the look and feel leaves for
 * each knob style. A slider is prepared, drawn at a position the test passes in, and the picture
 * is then sampled at single points, searched for a colour or compared whole with another. Sample
 * points are polar, as factors of a radius that is itself a fraction of half the shorter side, so
 * a change to the drawing's proportions has to be followed in the factors here. The drawing also
 * depends on the slider itself: its style property, its range and value for the selector's
 * detents, and its name for the scuffs.
 */
#include "face/AnalogLookAndFeel.h"
#include "support/LookAndFeelTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using pixeltest::samePixels;
using pixeltest::differingPixels;
using lnftest::at;
using lnftest::countPixels;
using lnftest::inkBounds;
using lnftest::isSilkish;
using lnftest::near;
using lnftest::pi;
using lnftest::polar;
using lnftest::render;
// Angles run clockwise from twelve o'clock, as JUCE passes them to rotary sliders. This is 225 to
// 495 degrees, a sweep of 270, with the middle position at 360, straight up.
constexpr float barStart = 1.25f * pi, barEnd = 2.75f * pi;
// From 300 to 420 degrees, a sweep of 120 that is also centred on the top. Five detents then stand
// 30 degrees apart.
constexpr float selStart = 5.0f * pi / 3.0f, selEnd = 7.0f * pi / 3.0f;

// A slider as the knob widget sets one up, with an optional style.
struct TestSlider
{
    juce::Slider slider;

    // Without a style the property is left unset, which is not the same as setting the bar style,
    // although both must draw alike.
    TestSlider (std::optional<zr::KnobStyle> style, const juce::String& name = "knobUnderTest", double max = 1.0,
                double value = 0.5)
    {
        slider.setName (name);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // A maximum above 1 gives whole steps, so 4.0 makes the positions 0 to 4. A maximum of 1
        // or less gives a continuous slider. The range is set before the value, which would
        // otherwise be clamped to the old one.
        slider.setRange (0.0, max, max > 1.0 ? 1.0 : 0.0);
        slider.setValue (value, juce::dontSendNotification);
        if (style)
            zr::setKnobStyle (slider, *style);
    }
};

juce::Image knobImage (zr::AnalogLookAndFeel& lnf, juce::Slider& s, int w, int h, float pos, float start = barStart,
                       float end = barEnd)
{
    // The position is handed straight to the drawing and is not derived from the slider's value,
    // so a test may set the two apart.
    return render (w, h, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, w, h, pos, start, end, s); });
}

// `text` drawn alone in `colour` must be found in `img` pixel for pixel (the numerals sit on
// bare ground, so nothing else shares their pixels).
::testing::AssertionResult showsText (const juce::Image& img, const juce::String& text, juce::Font font,
                                      juce::Rectangle<float> box, juce::Colour colour, int tol)
{
    // The reference has the same size and the same box as the picture under test, so the glyphs
    // fall on the same fractions of a pixel and their soft edges can be compared too.
    const auto ref = render (img.getWidth(), img.getHeight(), [&] (juce::Graphics& g) {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    });
    int covered = 0, wrong = 0;
    // Only pixels covered by the reference count. Further ink around the text doesn't fail the
    // check, so tests that need empty ground look for it separately.
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (ref.getPixelAt (x, y).getAlpha() > 0)
            {
                ++covered;
                if (! near (img.getPixelAt (x, y), ref.getPixelAt (x, y), tol))
                    ++wrong;
            }
    // A font or box that yields no visible glyph would have no wrong pixels either and would pass,
    // so too little coverage is a failure.
    if (covered < 4)
        return ::testing::AssertionFailure() << "reference text \"" << text << "\" covers no pixel";
    if (wrong > 0)
        return ::testing::AssertionFailure() << wrong << " of " << covered << " pixels of \"" << text << "\" differ";
    return ::testing::AssertionSuccess();
}

bool isAmber (juce::Colour c)
{
    // The lower limit on green keeps a plain red out, the upper limit on blue keeps out
    // near-white, and the alpha limit drops the faint edges of glyphs.
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getBlue() < 120 && c.getGreen() > 120;
}
} // namespace

TEST (RotaryStyle, UnstyledSlidersAreDrawnAsBars)
{
    zr::AnalogLookAndFeel lnf;
    TestSlider bar (zr::KnobStyle::bar);
    const auto reference = knobImage (lnf, bar.slider, 120, 120, 0.3f);
    // Two blank pictures would be equal as well, so the reference must hold some ink before
    // anything is compared with it.
    ASSERT_GT (inkBounds (reference).getWidth(), 0);

    // No style set, or a stored value that is no style (a slider's properties take any value).
    struct Case
    {
        std::optional<juce::var> stored;
        const char* what;
    };
    const Case fallbacks[] { { std::nullopt, "no property" },
                             { juce::var (-1), "-1" },
                             { juce::var (4), "one past the last style" },
                             { juce::var ("big"), "a style word" } };
    for (const auto& c : fallbacks)
    {
        TestSlider s (std::nullopt);
        // Written directly to the properties, because setKnobStyle() takes a KnobStyle and the
        // point here is a value that is none.
        if (c.stored)
            s.slider.getProperties().set (zr::knobStyleProperty, *c.stored);
        EXPECT_EQ (zr::knobStyleOf (s.slider), zr::KnobStyle::bar) << c.what;
        EXPECT_TRUE (samePixels (knobImage (lnf, s.slider, 120, 120, 0.3f), reference)) << c.what;
    }

    // The counterpart of the loop above: if all styles drew the same picture, the fallbacks would
    // match the bar for no good reason.
    for (const auto style : { zr::KnobStyle::big, zr::KnobStyle::small, zr::KnobStyle::selector })
    {
        TestSlider s { style };
        EXPECT_FALSE (samePixels (knobImage (lnf, s.slider, 120, 120, 0.3f), reference)) << (int) style;
    }
}

TEST (RotaryStyle, RadiusFromShorterSideAndCentred)
{
    zr::AnalogLookAndFeel lnf;
    for (const auto style : { zr::KnobStyle::bar, zr::KnobStyle::big, zr::KnobStyle::small, zr::KnobStyle::selector })
    {
        // One slider serves all three pictures, so its name, and with it any scuffs, can't account
        // for a difference between them.
        TestSlider s (style, "edge", 4.0, 1.0);
        const float pos = 0.25f;
        const auto square = knobImage (lnf, s.slider, 100, 100, pos);
        const auto wide = knobImage (lnf, s.slider, 200, 100, pos);
        const auto tall = knobImage (lnf, s.slider, 100, 200, pos);
        // Whole-pixel offsets: the wide and tall pictures hold the square one, shifted by 50
        // (but for rounding at a few anti-aliased line ends).
        ASSERT_GT (inkBounds (square).getWidth(), 50) << (int) style;
        EXPECT_LE (differingPixels (wide.getClippedImage ({ 50, 0, 100, 100 }).createCopy(), square), 6) << (int) style;
        EXPECT_LE (differingPixels (tall.getClippedImage ({ 0, 50, 100, 100 }).createCopy(), square), 6) << (int) style;
        // The strips on both sides of the wide picture must be untouched, which they wouldn't be
        // if the radius followed the longer side.
        EXPECT_EQ (countPixels (wide, { 0, 0, 50, 100 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0)
            << (int) style;
        EXPECT_EQ (countPixels (wide, { 150, 0, 50, 100 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0)
            << (int) style;
    }
}

TEST (RotaryStyle, PointerFollowsValueAngle)
{
    // Each style's pointer line is light on a dark body: sample the pointer's middle
    // and the point opposite it.
    zr::AnalogLookAndFeel lnf;
    // Both radii are fractions of half the image. For the bar, 0.66 * 0.7 * 80 puts the pointer
    // sample about 37 pixels from the centre, and 0.66 * 0.4 * 80 puts the body sample about 21
    // pixels out on the other side.
    struct Case
    {
        zr::KnobStyle style;
        float pointerRadius;
        float bodyRadius;
    };
    const Case cases[] { { zr::KnobStyle::bar, 0.66f * 0.7f, 0.66f * 0.4f },
                         { zr::KnobStyle::selector, 0.66f * 0.7f, 0.66f * 0.4f },
                         { zr::KnobStyle::small, 0.56f * 0.6f, 0.56f * 0.5f },
                         { zr::KnobStyle::big, 0.7f * 0.35f, 0.7f * 0.3f } };
    const int size = 160;
    const juce::Point<float> c { 80.0f, 80.0f };
    for (const auto& k : cases)
        for (float pos : { 0.0f, 0.37f, 0.5f, 1.0f })
        {
            // The value stays at 2 of 4 while the position varies, so the pointer has to follow
            // the position passed in and not the slider's value.
            TestSlider s (k.style, "ptr", 4.0, 2.0);
            const bool sel = k.style == zr::KnobStyle::selector;
            const float start = sel ? selStart : barStart, end = sel ? selEnd : barEnd;
            const auto img = knobImage (lnf, s.slider, size, size, pos, start, end);
            // For the bar at 0.5 this is 1.25 pi + 0.5 * 1.5 pi = 2 pi, pointing straight up.
            const float a = start + pos * (end - start);
            const auto onPointer = at (img, polar (c, k.pointerRadius * 80.0f, a));
            const auto opposite = at (img, polar (c, k.bodyRadius * 80.0f, a + pi));
            EXPECT_GT (onPointer.getBrightness(), 0.6f) << (int) k.style << " at " << pos;
            EXPECT_LT (opposite.getBrightness(), 0.3f) << (int) k.style << " at " << pos;
            // Transparent ground has a low brightness as well, so full opacity is needed to show
            // that the dark sample really lies on the body.
            EXPECT_EQ (opposite.getAlpha(), 255) << (int) k.style << " at " << pos;
        }
}

TEST (RotaryStyle, BigKnobRedIndexAndNumberedScale)
{
    zr::AnalogLookAndFeel lnf;
    TestSlider s (zr::KnobStyle::big);
    const int size = 200;
    const juce::Point<float> c { 100.0f, 100.0f };
    const float r = 0.7f * 100.0f;
    for (float pos : { 0.0f, 0.6f, 1.0f })
    {
        const auto img = knobImage (lnf, s.slider, size, size, pos);
        const float a = barStart + pos * (barEnd - barStart);
        const auto index = at (img, polar (c, 0.93f * r, a));
        EXPECT_GT (index.getRed(), index.getGreen() + 60) << pos;
        // The index is only on the value angle.
        const auto elsewhere = at (img, polar (c, 0.93f * r, a + 1.0f));
        // One radian is about 57 degrees further round, well clear of the index.
        EXPECT_LT (elsewhere.getRed(), elsewhere.getGreen() + 30) << pos;
    }

    const auto img = knobImage (lnf, s.slider, size, size, 0.5f);
    const auto numeralColour = zr::ui::silk.withAlpha ((juce::uint8) 0xE6);
    const auto font = zr::ui::font (10.5f, true);
    // Twenty steps share 270 degrees, 13.5 for each mark, and the even marks carry half their
    // number: mark 10 is at the top and reads "5". At 1.34 * 70 the boxes are centred about 94
    // pixels from the middle.
    auto box = [&] (int i) {
        return juce::Rectangle<float> (18.0f, 12.0f)
            .withCentre (polar (c, 1.34f * r, barStart + (float) i / 20.0f * (barEnd - barStart)));
    };
    EXPECT_TRUE (showsText (img, "0", font, box (0), numeralColour, 40));
    EXPECT_TRUE (showsText (img, "5", font, box (10), numeralColour, 40));
    EXPECT_TRUE (showsText (img, "10", font, box (20), numeralColour, 40));
    // Odd marks carry no numeral.
    EXPECT_EQ (countPixels (img, box (1).getSmallestIntegerContainer().reduced (3), isSilkish), 0);
    EXPECT_EQ (countPixels (img, box (19).getSmallestIntegerContainer().reduced (3), isSilkish), 0);

    // Major marks reach the outer radius, minor marks stop short of it.
    auto outerTick = [&] (int i) {
        // At 1.17 * 70, about 82 pixels out, only the longer marks still have ink, so this one
        // radius tells the two kinds apart.
        return at (img, polar (c, 1.17f * r, barStart + (float) i / 20.0f * (barEnd - barStart)));
    };
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (isSilkish (outerTick (i)), i % 2 == 0) << "mark " << i;
}

TEST (RotaryStyle, SelectorDetentsNumberedAndLit)
{
    zr::AnalogLookAndFeel lnf;
    const int size = 200;
    const juce::Point<float> c { 100.0f, 100.0f };
    const float r = 0.66f * 100.0f;
    const auto font = zr::ui::font (12.0f, true);
    const auto dim = zr::ui::silk.withAlpha ((juce::uint8) 0xD9);

    // `detents` is the maximum plus one, and `lit` is the index of the detent at the current
    // value. A maximum of 0 leaves a single detent, which is lit.
    struct Case
    {
        double max, value;
        int detents;
        int lit;
    };
    const Case cases[] {
        { 4.0, 2.0, 5, 2 }, { 4.0, 0.0, 5, 0 }, { 4.0, 4.0, 5, 4 }, { 0.0, 0.0, 1, 0 }, { 1.0, 1.0, 2, 1 }
    };
    for (const auto& k : cases)
    {
        TestSlider s (zr::KnobStyle::selector, "shape1", k.max, k.value);
        // TestSlider makes a range of 0 to 1 continuous, so the range is set again with a step of
        // 1 to get two detents in the last case. The value follows again after it.
        s.slider.setRange (0.0, k.max, 1.0);
        s.slider.setValue (k.value, juce::dontSendNotification);
        // With a maximum of 0 the division would be 0 / 0, so the position is taken as 0.
        const float pos = k.max > 0.0 ? (float) (k.value / k.max) : 0.0f;
        const auto img = knobImage (lnf, s.slider, size, size, pos, selStart, selEnd);
        // At least 1, so that a single detent doesn't divide by zero and sits at the start angle.
        // With five detents N is 4, and detent 2 lies at 300 + 2 / 4 * 120 = 360 degrees, the top.
        const int N = std::max (k.detents - 1, 1);
        auto angle = [&] (float t) { return selStart + t * (selEnd - selStart); };
        for (int i = 0; i < k.detents; ++i)
        {
            const auto box =
                juce::Rectangle<float> (16.0f, 14.0f).withCentre (polar (c, 1.38f * r, angle ((float) i / (float) N)));
            const bool lit = i == k.lit;
            EXPECT_TRUE (showsText (img, juce::String (i + 1), font, box, lit ? zr::ui::amber : dim, 30))
                << "max " << k.max << " position " << i;
            // Exactly the detent at the value may show amber. This catches a second lit numeral,
            // which the text comparison might let through within its tolerance.
            const int amber = countPixels (img, box.getSmallestIntegerContainer(), isAmber);
            EXPECT_EQ (amber > 0, lit) << "max " << k.max << " position " << i;
            // The detent mark itself.
            EXPECT_TRUE (isSilkish (at (img, polar (c, 1.09f * r, angle ((float) i / (float) N))))) << "detent " << i;
        }
        // Nothing beyond the last detent.
        const auto past =
            juce::Rectangle<float> (16.0f, 14.0f).withCentre (polar (c, 1.38f * r, angle (1.0f + 1.0f / (float) N)));
        // The box sits one step past the end: at 450 degrees, to the right, for five detents, and
        // at 540, straight down, for one or two. An extra numeral would land there.
        EXPECT_EQ (countPixels (img, past.getSmallestIntegerContainer(),
                                [] (juce::Colour p) { return p.getAlpha() > 0; }),
                   0);
    }
}

TEST (RotaryStyle, SameNameSameScuffsDifferentNamesDiffer)
{
    zr::AnalogLookAndFeel lnf;
    for (const auto style : { zr::KnobStyle::bar, zr::KnobStyle::big })
    {
        // Two separate sliders share a name, so equal pictures show that the scuffs depend on the
        // name and not on the object. Drawing the first slider twice shows that nothing carries
        // over from one paint to the next.
        TestSlider a (style, "drive1"), a2 (style, "drive1"), b (style, "drive2");
        const auto first = knobImage (lnf, a.slider, 120, 120, 0.4f);
        EXPECT_TRUE (samePixels (first, knobImage (lnf, a.slider, 120, 120, 0.4f))) << (int) style;
        EXPECT_TRUE (samePixels (first, knobImage (lnf, a2.slider, 120, 120, 0.4f))) << (int) style;
        EXPECT_FALSE (samePixels (first, knobImage (lnf, b.slider, 120, 120, 0.4f))) << (int) style;
    }
    // The small knob has no scuffs: its name changes nothing.
    TestSlider s1 (zr::KnobStyle::small, "lowCut"), s2 (zr::KnobStyle::small, "highCut");
    EXPECT_TRUE (samePixels (knobImage (lnf, s1.slider, 120, 120, 0.4f), knobImage (lnf, s2.slider, 120, 120, 0.4f)));
}
