/*
 * Checks the look-and-feel by drawing its parts on transparent pictures and reading the pixels
 * back. The helpers at the top build a slider or button, render it through the look-and-feel and
 * offer ways to sample, count and compare; the tests then work out where a mark should fall from
 * the same angles and radii. The pictures start empty, so alpha tells drawn from bare ground.
 * Palette, noise and font values are compared directly, without drawing.
 */
#include "face/AnalogLookAndFeel.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

// Knob drawing helpers live in the look-and-feel's source file.
namespace zr
{
// Namespace and parameter types must agree with the definitions, since a mismatch shows up only
// when linking.
void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float offset);
juce::Path flutedCircle (float radius, int flutes, float depth, float rotation);
void scuffs (juce::Graphics& g, juce::Point<float> centre, float radius, unsigned int seed, int count);
} // namespace zr

namespace
{
using pixeltest::samePixels;
using pixeltest::differingPixels;
constexpr float pi = 3.14159265f;
// Angles run clockwise from straight up. The bar sweep goes from 225 to 495 degrees, which is 270
// degrees from lower left over the top to lower right.
constexpr float barStart = 1.25f * pi, barEnd = 2.75f * pi;
// The selector sweep is 300 to 420 degrees, so 120 degrees centred on the top.
constexpr float selStart = 5.0f * pi / 3.0f, selEnd = 7.0f * pi / 3.0f;

// The last argument clears the picture to transparent; the tests rely on this when they take any
// alpha above 0 as ink.
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// An image is a shared handle to its pixels, so what is drawn through the graphics context shows
// in the returned picture.
juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    auto img = blank (w, h);
    juce::Graphics g (img);
    draw (g);
    return img;
}



// Bounding box of every pixel with any coverage.
juce::Rectangle<int> inkBounds (const juce::Image& img)
{
    // The corners start inverted, so the first inked pixel sets all four. If none is found, x1 is
    // still -1 and the result is an empty rectangle.
    int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                x0 = std::min (x0, x), y0 = std::min (y0, y), x1 = std::max (x1, x), y1 = std::max (y1, y);
    // x1 and y1 are the last inked column and row, hence the + 1 for width and height.
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Sine goes to x and minus cosine to y because angle 0 points up and y grows downwards: a quarter
// turn at distance d gives (c.x + d, c.y).
juce::Point<float> polar (juce::Point<float> c, float d, float a) { return { c.x + d * std::sin (a), c.y - d * std::cos (a) }; }

// Coordinates are truncated to the pixel that holds the point. A point beyond the picture reads as
// transparent.
juce::Colour at (const juce::Image& img, juce::Point<float> p) { return img.getPixelAt ((int) p.x, (int) p.y); }

// The tolerance applies to each channel by itself, alpha included, so an opaque and a bare pixel
// do not match even if both are black.
bool near (juce::Colour a, juce::Colour b, int tol)
{
    return std::abs (a.getRed() - b.getRed()) <= tol && std::abs (a.getGreen() - b.getGreen()) <= tol
           && std::abs (a.getBlue() - b.getBlue()) <= tol && std::abs (a.getAlpha() - b.getAlpha()) <= tol;
}

// A slider as the knob widget sets one up, with an optional style word.
struct TestSlider
{
    juce::Slider slider;

    // Leaving out the style leaves the property unset, which is a different case from an empty
    // word. The name matters too, as some styles derive their scuffs from it.
    TestSlider (std::optional<juce::String> style, const juce::String& name = "knobUnderTest", double max = 1.0,
                double value = 0.5)
    {
        slider.setName (name);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // A maximum above 1 gets whole steps and any other a continuous range, so a selector with
        // two positions has to set its range again.
        slider.setRange (0.0, max, max > 1.0 ? 1.0 : 0.0);
        slider.setValue (value, juce::dontSendNotification);
        if (style)
            slider.getProperties().set ("knob", *style);
    }
};

// The position is passed separately from the slider's own value. A test that depends on both has
// to keep them in agreement itself.
juce::Image knobImage (zr::AnalogLookAndFeel& lnf, juce::Slider& s, int w, int h, float pos, float start = barStart,
                       float end = barEnd)
{
    return render (w, h, [&] (juce::Graphics& g) { lnf.drawRotarySlider (g, 0, 0, w, h, pos, start, end, s); });
}

// `text` drawn alone in `colour` must be found in `img` pixel for pixel (the numerals sit on
// bare ground, so nothing else shares their pixels).
::testing::AssertionResult showsText (const juce::Image& img, const juce::String& text, juce::Font font,
                                      juce::Rectangle<float> box, juce::Colour colour, int tol)
{
    // The reference uses the same picture size and box, so glyphs fall on the same fractions of a
    // pixel and can be compared one to one.
    const auto ref = render (img.getWidth(), img.getHeight(), [&] (juce::Graphics& g) {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centred, true);
    });
    int covered = 0, wrong = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (ref.getPixelAt (x, y).getAlpha() > 0)
            {
                ++covered;
                // Alpha is compared as well, so this works only where nothing else has been drawn
                // under the text.
                if (! near (img.getPixelAt (x, y), ref.getPixelAt (x, y), tol))
                    ++wrong;
            }
    // A reference that is blank, for instance because its box lies outside the picture, would
    // otherwise match anything.
    if (covered < 4)
        return ::testing::AssertionFailure() << "reference text \"" << text << "\" covers no pixel";
    if (wrong > 0)
        return ::testing::AssertionFailure() << wrong << " of " << covered << " pixels of \"" << text << "\" differ";
    return ::testing::AssertionSuccess();
}

int countPixels (const juce::Image& img, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& pred)
{
    int n = 0;
    // Boxes near the rim may reach beyond the picture; the part outside is left out of the count.
    area = area.getIntersection (img.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += pred (img.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// Amber 0xFFA53A passes with its blue of 58, while silk 0xF1EBD8 fails with 216.
bool isAmber (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 200 && c.getBlue() < 120 && c.getGreen() > 120; }
// Silk passes even when drawn at alpha 0xD9 (217), and amber fails on blue. The alpha limit keeps
// out faint edges and scuffs.
bool isSilkish (juce::Colour c) { return c.getAlpha() > 150 && c.getBlue() > 170 && c.getRed() > 190; }
} // namespace

//==============================================================================
TEST (Palette, ColoursAndFonts)
{
    EXPECT_EQ (zr::ui::paint.getARGB(), 0xFF5D6A60u);
    EXPECT_EQ (zr::ui::paintDark.getARGB(), 0xFF3C4540u);
    EXPECT_EQ (zr::ui::silk.getARGB(), 0xFFF1EBD8u);
    EXPECT_EQ (zr::ui::ink.getARGB(), 0xFF221D18u);
    EXPECT_EQ (zr::ui::redPaint.getARGB(), 0xFFB2311Fu);
    EXPECT_EQ (zr::ui::phosphor.getARGB(), 0xFF8CF2A0u);
    EXPECT_EQ (zr::ui::amber.getARGB(), 0xFFFFA53Au);
    EXPECT_EQ (zr::ui::bandColours.front().getARGB(), 0xFFB5552Cu);
    EXPECT_EQ (zr::ui::bandColours[1].getARGB(), 0xFFB89A3Au);
    EXPECT_EQ (zr::ui::bandColours[2].getARGB(), 0xFF4F8A83u);
    EXPECT_EQ (zr::ui::bandColours.back().getARGB(), 0xFF9C3A34u);

    // The narrow face is enlarged by 1.08, so a requested 10 becomes 10.8; the monospaced one
    // below keeps the size asked for.
    const auto f = zr::ui::font (10.0f, false);
    EXPECT_EQ (f.getTypefaceName(), "PT Sans Narrow");
    EXPECT_NEAR (f.getHeight(), 10.8f, 1e-5f);
    EXPECT_FALSE (f.isBold());

    const auto m = zr::ui::mono (10.0f, true);
    EXPECT_EQ (m.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (m.getHeight(), 10.0f, 1e-5f);
    EXPECT_TRUE (m.isBold());
    EXPECT_FALSE (m.isItalic());
    EXPECT_FALSE (m.isUnderlined());
}

TEST (Palette, TextTooWideIsSqueezedSidewaysOnlyThen)
{
    // A substitute typeface (here one that does not exist, so the platform picks one) and the
    // designed one: text that fits keeps its font; text that does not is narrowed to the width,
    // keeping its height.
    for (const auto& font : { juce::Font (juce::FontOptions ("No Such Family", 15.0f, juce::Font::bold)),
                              zr::ui::font (15.34f, true) })
    {
        const juce::String text ("HIGH CUT");
        const auto natural = juce::GlyphArrangement::getStringWidth (font, text);
        // A font that measured next to nothing would make the shares below meaningless.
        ASSERT_GT (natural, 10.0f);

        // One spare unit of width means no squeeze, and the font must come back equal to the one
        // passed in.
        EXPECT_EQ (zr::ui::fittedToWidth (font, text, natural + 1.0f), font);
        for (const float share : { 0.9f, 0.6f })
        {
            const auto fitted = zr::ui::fittedToWidth (font, text, share * natural);
            // Two percent of the natural width is allowed, since the scaled text is measured again
            // rather than computed.
            EXPECT_NEAR (juce::GlyphArrangement::getStringWidth (fitted, text), share * natural, 0.02f * natural);
            // Only the width may give way: a lower height or another typeface would also fit the
            // text but change its look.
            EXPECT_FLOAT_EQ (fitted.getHeight(), font.getHeight());
            EXPECT_EQ (fitted.getTypefaceName(), font.getTypefaceName());
        }
    }
}

TEST (Palette, SharedNoiseAndSeeds)
{
    // Reference values worked out by hand from the 32-bit wrap-around arithmetic.
    EXPECT_FLOAT_EQ (zr::tex::hash01 (0, 0, 0), 0.0f);
    // Neighbouring small inputs must land far apart, here at about 0.05 and 0.83.
    EXPECT_NEAR (zr::tex::hash01 (77, 3, 2), 0.05160653898754948f, 1e-7f);
    EXPECT_NEAR (zr::tex::hash01 (1, 2, 3), 0.8296437757994995f, 1e-7f);
    EXPECT_EQ (zr::tex::seedOf (""), 17u);
    EXPECT_EQ (zr::tex::seedOf ("drive1"), 758265288u);
    EXPECT_EQ (zr::tex::seedOf ("xover2"), 2616910999u);

    // The first argument counts down from the largest 32-bit value, so the arithmetic wraps round;
    // the result must stay within 0 to 1, both ends allowed.
    for (juce::uint32 i = 0; i < 2000; ++i)
    {
        const auto v = zr::tex::hash01 (0xFFFFFFFFu - i, i * 7919u, i);
        ASSERT_GE (v, 0.0f);
        ASSERT_LE (v, 1.0f);
    }
}

//==============================================================================
TEST (LookAndFeelColours, TableSetAtConstruction)
{
    const zr::AnalogLookAndFeel lnf;
    struct Case { int id; juce::uint32 argb; const char* what; };
    // The values are literals and not taken from the palette, so a changed palette colour shows up
    // here as well.
    const Case cases[] {
        { juce::PopupMenu::backgroundColourId, 0xFF2B302B, "menu background" },
        { juce::PopupMenu::textColourId, 0xFFF1EBD8, "menu text" },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xD9FFA53A, "menu highlight" },
        { juce::PopupMenu::highlightedTextColourId, 0xFF221D18, "menu highlighted text" },
        { juce::ComboBox::textColourId, 0xFF221D18, "combo text" },
        { juce::ComboBox::arrowColourId, 0xFF221D18, "combo arrow" },
        { juce::TooltipWindow::backgroundColourId, 0xFF2B302B, "tooltip background" },
        { juce::TooltipWindow::textColourId, 0xFFF1EBD8, "tooltip text" },
        { juce::TooltipWindow::outlineColourId, 0xFF111111, "tooltip outline" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << c.what;
}

TEST (LookAndFeelFonts, MenuAndComboFonts)
{
    zr::AnalogLookAndFeel lnf;
    juce::ComboBox box;
    // The menu and the closed box use the same typeface, the box one unit larger and bold.
    const auto menu = lnf.getPopupMenuFont();
    EXPECT_EQ (menu.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (menu.getHeight(), 15.0f, 1e-5f);
    EXPECT_FALSE (menu.isBold());
    const auto combo = lnf.getComboBoxFont (box);
    EXPECT_EQ (combo.getTypefaceName(), "PT Mono");
    EXPECT_NEAR (combo.getHeight(), 16.0f, 1e-5f);
    EXPECT_TRUE (combo.isBold());
}

//==============================================================================
TEST (RotaryStyle, UnknownWordsFallBackToBar)
{
    zr::AnalogLookAndFeel lnf;
    TestSlider bar ("bar");
    const auto reference = knobImage (lnf, bar.slider, 120, 120, 0.3f);
    // If the reference were blank, the comparisons below could pass on blank pictures.
    ASSERT_GT (inkBounds (reference).getWidth(), 0);

    struct Case { std::optional<juce::String> style; const char* what; };
    // The style word must match in full and in case: "Big" and "bars" are treated like no style at
    // all.
    const Case fallbacks[] { { std::nullopt, "no property" }, { juce::String ("knob"), "the word knob" },
                             { juce::String ("Big"), "capitalised Big" }, { juce::String(), "empty" },
                             { juce::String ("bars"), "bars" } };
    for (const auto& c : fallbacks)
    {
        // All these sliders keep the same default name, so their scuffs agree and style is the one
        // thing that could differ.
        TestSlider s (c.style);
        EXPECT_TRUE (samePixels (knobImage (lnf, s.slider, 120, 120, 0.3f), reference)) << c.what;
    }

    // The known words have to look different from the bar, or the fallback check would prove
    // nothing.
    for (const char* style : { "big", "small", "selector" })
    {
        TestSlider s { juce::String (style) };
        EXPECT_FALSE (samePixels (knobImage (lnf, s.slider, 120, 120, 0.3f), reference)) << style;
    }
}

TEST (RotaryStyle, RadiusFromShorterSideAndCentred)
{
    zr::AnalogLookAndFeel lnf;
    for (const char* style : { "bar", "big", "small", "selector" })
    {
        TestSlider s (juce::String (style), "edge", 4.0, 1.0);
        const float pos = 0.25f;
        // One position is drawn in three shapes whose shorter side is 100, so the knob must come
        // out equally large in all of them.
        const auto square = knobImage (lnf, s.slider, 100, 100, pos);
        const auto wide = knobImage (lnf, s.slider, 200, 100, pos);
        const auto tall = knobImage (lnf, s.slider, 100, 200, pos);
        // Whole-pixel offsets: the wide and tall pictures hold the square one, shifted by 50
        // (but for rounding at a few anti-aliased line ends).
        ASSERT_GT (inkBounds (square).getWidth(), 50) << style;
        // The copy gives the cut-out its own pixels starting at (0, 0), which lines it up with the
        // square picture. The shift is (200 - 100) / 2 = 50.
        EXPECT_LE (differingPixels (wide.getClippedImage ({ 50, 0, 100, 100 }).createCopy(), square), 6) << style;
        EXPECT_LE (differingPixels (tall.getClippedImage ({ 0, 50, 100, 100 }).createCopy(), square), 6) << style;
        // The strips on either side must be bare, which shows that the knob did not grow with the
        // longer side.
        EXPECT_EQ (countPixels (wide, { 0, 0, 50, 100 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0) << style;
        EXPECT_EQ (countPixels (wide, { 150, 0, 50, 100 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0) << style;
    }
}

TEST (RotaryStyle, PointerFollowsValueAngle)
{
    // Each style's pointer line is light on a dark body: sample the pointer's middle
    // and the point opposite it.
    zr::AnalogLookAndFeel lnf;
    struct Case { const char* style; float pointerRadius; float bodyRadius; };
    // The radii are shares of half the picture: first the knob's radius, then the place within it.
    // For the bar that is 0.66 x 0.7 x 80, about 37 pixels out on the pointer and about 21 on the
    // body opposite.
    const Case cases[] { { "bar", 0.66f * 0.7f, 0.66f * 0.4f }, { "selector", 0.66f * 0.7f, 0.66f * 0.4f },
                         { "small", 0.56f * 0.6f, 0.56f * 0.5f }, { "big", 0.7f * 0.35f, 0.7f * 0.3f } };
    const int size = 160;
    const juce::Point<float> c { 80.0f, 80.0f };
    for (const auto& k : cases)
        for (float pos : { 0.0f, 0.37f, 0.5f, 1.0f })
        {
            TestSlider s (juce::String (k.style), "ptr", 4.0, 2.0);
            const bool sel = juce::String (k.style) == "selector";
            const float start = sel ? selStart : barStart, end = sel ? selEnd : barEnd;
            const auto img = knobImage (lnf, s.slider, size, size, pos, start, end);
            // Position 0.5 on the bar sweep gives 1.25 pi + 0.75 pi = 2 pi, straight up.
            const float a = start + pos * (end - start);
            const auto onPointer = at (img, polar (c, k.pointerRadius * 80.0f, a));
            const auto opposite = at (img, polar (c, k.bodyRadius * 80.0f, a + pi));
            EXPECT_GT (onPointer.getBrightness(), 0.6f) << k.style << " at " << pos;
            EXPECT_LT (opposite.getBrightness(), 0.3f) << k.style << " at " << pos;
            // Bare ground also has a brightness of 0, so the dark sample has to be opaque to count
            // as the knob's body.
            EXPECT_EQ (opposite.getAlpha(), 255) << k.style << " at " << pos;
        }
}

TEST (RotaryStyle, BigKnobRedIndexAndNumberedScale)
{
    zr::AnalogLookAndFeel lnf;
    TestSlider s ("big");
    const int size = 200;
    const juce::Point<float> c { 100.0f, 100.0f };
    // The knob takes 0.7 of half the picture, so r is 70 pixels and the marks further out still
    // fit.
    const float r = 0.7f * 100.0f;
    for (float pos : { 0.0f, 0.6f, 1.0f })
    {
        const auto img = knobImage (lnf, s.slider, size, size, pos);
        const float a = barStart + pos * (barEnd - barStart);
        const auto index = at (img, polar (c, 0.93f * r, a));
        // Red must lead green by more than 60; a pale or grey mark has nearly equal channels and
        // fails.
        EXPECT_GT (index.getRed(), index.getGreen() + 60) << pos;
        // The index is only on the value angle.
        const auto elsewhere = at (img, polar (c, 0.93f * r, a + 1.0f));
        EXPECT_LT (elsewhere.getRed(), elsewhere.getGreen() + 30) << pos;
    }

    const auto img = knobImage (lnf, s.slider, size, size, 0.5f);
    // The numerals are slightly translucent, so the reference needs the same alpha of 0xE6 to
    // match.
    const auto numeralColour = zr::ui::silk.withAlpha ((juce::uint8) 0xE6);
    const auto font = zr::ui::font (10.5f, true);
    // Mark i sits i twentieths along the sweep, and the box is centred 1.34 x 70 = 93.8 pixels
    // out. Mark 10 is straight up at (100, 6.2), so its box just fits under the top edge.
    auto box = [&] (int i) {
        return juce::Rectangle<float> (18.0f, 12.0f).withCentre (polar (c, 1.34f * r, barStart + (float) i / 20.0f * (barEnd - barStart)));
    };
    // The numeral is half the mark's index: marks 0, 10 and 20 read 0, 5 and 10.
    EXPECT_TRUE (showsText (img, "0", font, box (0), numeralColour, 40));
    EXPECT_TRUE (showsText (img, "5", font, box (10), numeralColour, 40));
    EXPECT_TRUE (showsText (img, "10", font, box (20), numeralColour, 40));
    // Odd marks carry no numeral.
    EXPECT_EQ (countPixels (img, box (1).getSmallestIntegerContainer().reduced (3), isSilkish), 0);
    // Taking 3 pixels off every side keeps ink that merely touches the rim of the box out of the
    // count.
    EXPECT_EQ (countPixels (img, box (19).getSmallestIntegerContainer().reduced (3), isSilkish), 0);

    // Major marks reach the outer radius, minor marks stop short of it.
    auto outerTick = [&] (int i) { return at (img, polar (c, 1.17f * r, barStart + (float) i / 20.0f * (barEnd - barStart))); };
    // At 1.17 x 70 = 81.9 pixels out, a long even mark is met and a short odd one has already
    // ended.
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

    struct Case { double max, value; int detents; int lit; };
    // A maximum of 4 gives five detents, since 0 counts too. A maximum of 0 is the edge case with
    // a single detent, which is also the lit one.
    const Case cases[] { { 4.0, 2.0, 5, 2 }, { 4.0, 0.0, 5, 0 }, { 4.0, 4.0, 5, 4 }, { 0.0, 0.0, 1, 0 }, { 1.0, 1.0, 2, 1 } };
    for (const auto& k : cases)
    {
        TestSlider s ("selector", "shape1", k.max, k.value);
        // The constructor makes ranges up to 1 continuous; a selector needs whole steps, and the
        // value is set again after the range.
        s.slider.setRange (0.0, k.max, 1.0);
        s.slider.setValue (k.value, juce::dontSendNotification);
        // The test avoids 0 / 0 for the range that holds a single value.
        const float pos = k.max > 0.0 ? (float) (k.value / k.max) : 0.0f;
        const auto img = knobImage (lnf, s.slider, size, size, pos, selStart, selEnd);
        // N counts the gaps between detents. It is kept at 1 or more so that a lone detent does
        // not divide by zero and sits at the start of the sweep.
        const int N = std::max (k.detents - 1, 1);
        auto angle = [&] (float t) { return selStart + t * (selEnd - selStart); };
        for (int i = 0; i < k.detents; ++i)
        {
            // With five detents the angles are 300, 330, 360, 390 and 420 degrees, and the
            // numerals are centred 1.38 x 66, about 91 pixels out.
            const auto box = juce::Rectangle<float> (16.0f, 14.0f).withCentre (polar (c, 1.38f * r, angle ((float) i / (float) N)));
            const bool lit = i == k.lit;
            // Positions count from 0 and the printed numerals from 1, so value 2 lights the
            // numeral 3.
            EXPECT_TRUE (showsText (img, juce::String (i + 1), font, box, lit ? zr::ui::amber : dim, 30))
                << "max " << k.max << " position " << i;
            const int amber = countPixels (img, box.getSmallestIntegerContainer(), isAmber);
            // Counting amber separately catches a glow or a second lit numeral that the text match
            // might tolerate.
            EXPECT_EQ (amber > 0, lit) << "max " << k.max << " position " << i;
            // The detent mark itself.
            EXPECT_TRUE (isSilkish (at (img, polar (c, 1.09f * r, angle ((float) i / (float) N))))) << "detent " << i;
        }
        // Nothing beyond the last detent.
        const auto past = juce::Rectangle<float> (16.0f, 14.0f).withCentre (polar (c, 1.38f * r, angle (1.0f + 1.0f / (float) N)));
        // This box lies one step beyond the end: at 450 degrees for five detents, and at 540,
        // straight down, for one or two.
        EXPECT_EQ (countPixels (img, past.getSmallestIntegerContainer(), [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
    }
}

TEST (RotaryStyle, SameNameSameScuffsDifferentNamesDiffer)
{
    zr::AnalogLookAndFeel lnf;
    for (const char* style : { "bar", "big" })
    {
        // a and a2 are different objects with one name, so equal pictures show that the scuffs
        // come from the name and not from the slider itself.
        TestSlider a (juce::String (style), "drive1"), a2 (juce::String (style), "drive1"), b (juce::String (style), "drive2");
        const auto first = knobImage (lnf, a.slider, 120, 120, 0.4f);
        // Drawing the same slider again must repeat the scuffs, otherwise they would flicker with
        // every repaint.
        EXPECT_TRUE (samePixels (first, knobImage (lnf, a.slider, 120, 120, 0.4f))) << style;
        EXPECT_TRUE (samePixels (first, knobImage (lnf, a2.slider, 120, 120, 0.4f))) << style;
        EXPECT_FALSE (samePixels (first, knobImage (lnf, b.slider, 120, 120, 0.4f))) << style;
    }
    // The small knob has no scuffs: its name changes nothing.
    TestSlider s1 ("small", "lowCut"), s2 ("small", "highCut");
    EXPECT_TRUE (samePixels (knobImage (lnf, s1.slider, 120, 120, 0.4f), knobImage (lnf, s2.slider, 120, 120, 0.4f)));
}

//==============================================================================
TEST (KnobHelpers, FlutedCircleOutline)
{
    struct Case { float radius; int flutes; float depth; float rotation; juce::Point<float> first; };
    // The last column is the expected starting point, turned clockwise from the top by the
    // rotation.
    const Case cases[] { { 10.0f, 12, 0.09f, 0.0f, { 0.0f, -10.0f } },
                         { 10.0f, 12, 0.09f, pi / 2.0f, { 10.0f, 0.0f } },
                         { 5.0f, 18, 0.07f, pi, { 0.0f, 5.0f } } };
    for (const auto& k : cases)
    {
        const auto path = zr::flutedCircle (k.radius, k.flutes, k.depth, k.rotation);
        juce::Path::Iterator it (path);
        std::vector<juce::Point<float>> pts;
        int subPaths = 0, closes = 0;
        // The iterator yields one element at a time. Both the start and the lines add a point,
        // while the closing element adds none.
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++subPaths, pts.push_back ({ it.x1, it.y1 });
            else if (it.elementType == juce::Path::Iterator::lineTo)
                pts.push_back ({ it.x1, it.y1 });
            else if (it.elementType == juce::Path::Iterator::closePath)
                ++closes;
            else
                ADD_FAILURE() << "unexpected curve element";
        }
        // Eighteen flutes give 252 steps and 253 points; the extra one returns to the start.
        const int M = 14 * k.flutes;
        ASSERT_EQ ((int) pts.size(), M + 1);
        EXPECT_EQ (subPaths, 1);
        EXPECT_EQ (closes, 1);
        EXPECT_NEAR (pts.front().x, k.first.x, 1e-4f);
        EXPECT_NEAR (pts.front().y, k.first.y, 1e-4f);
        // The end is reached after a full turn computed in floats, so it gets ten times the
        // tolerance of the start.
        EXPECT_NEAR (pts.back().x, pts.front().x, 1e-3f);
        EXPECT_NEAR (pts.back().y, pts.front().y, 1e-3f);

        // Crests every 14 steps at full radius, notches half-way between at (1 - depth) radius.
        for (int i = 0; i <= M; ++i)
        {
            const float rho = pts[(size_t) i].getDistanceFromOrigin();
            // The two bounds hold for all points, so the outline may neither bulge past the crests
            // nor cut below the notches.
            EXPECT_GE (rho, (1.0f - k.depth) * k.radius - 1e-4f);
            EXPECT_LE (rho, k.radius + 1e-4f);
            if (i % 14 == 0)
            {
                EXPECT_NEAR (rho, k.radius, 1e-4f) << "crest " << i;
            }
            if (i % 14 == 7)
            {
                EXPECT_NEAR (rho, (1.0f - k.depth) * k.radius, 1e-3f) << "notch " << i;
            }
        }
    }
}

TEST (KnobHelpers, SoftShadowFallsDownRightInFourSteps)
{
    // Drawn four times magnified so that each 1.6-unit ring spans several pixels.
    const float k = 4.0f;
    const juce::Point<float> c { 50.0f, 50.0f };
    // At scale 4 the 400 pixels show 100 units, enough for the widest disc, which reaches 52 +
    // 26.4 = 78.4 to the right and 55 + 26.4 = 81.4 down.
    const auto img = render (400, 400, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (k));
        zr::softShadow (g, c, 20.0f, 5.0f);
    });
    const juce::Point<float> sc { 52.0f, 55.0f }; // shifted 0.4 x offset right, offset down
    const float radii[] { 26.4f, 24.8f, 23.2f, 21.6f };
    // A single layer is black at alpha 0x14, which is 20 / 255 or about 0.078.
    const float unit = 0x14 / 255.0f;
    int checked[5] {};
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const float d = sc.getDistanceFrom ({ ((float) x + 0.5f) / k, ((float) y + 0.5f) / k });
            int layers = 0;
            bool onEdge = false;
            for (float r : radii)
            {
                // The discs share one centre, so the number that contain the pixel is also the
                // number of layers painted there.
                layers += d < r ? 1 : 0;
                onEdge = onEdge || std::abs (d - r) < 0.8f / k;
            }
            if (onEdge)
                continue;
            const auto p = img.getPixelAt (x, y);
            ASSERT_NEAR (p.getFloatAlpha(), 1.0f - std::pow (1.0f - unit, (float) layers), 0.012f) << x << "," << y;
            if (layers > 0)
            {
                // Brightness is checked just where there is shadow: it must darken by alpha alone,
                // without a tint.
                ASSERT_EQ (p.getBrightness(), 0.0f);
            }
            ++checked[layers];
        }
    // The centre, the three rings and the outside each need more than 200 checked pixels, so no
    // step goes untested.
    for (int layers = 0; layers <= 4; ++layers)
        EXPECT_GT (checked[layers], 200) << layers;
}

TEST (KnobHelpers, ScuffsStayInTheirRingAndFollowTheSeed)
{
    const juce::Point<float> c { 60.0f, 60.0f };
    auto draw = [&] (unsigned int seed, int count) {
        return render (120, 120, [&] (juce::Graphics& g) { zr::scuffs (g, c, 40.0f, seed, count); });
    };
    for (unsigned int seed : { 17u, 1234u, 0xFFFFFFFFu })
    {
        const auto img = draw (seed, 9);
        // Two separate drawings with one seed must agree, so no hidden state may carry over
        // between calls.
        EXPECT_TRUE (samePixels (img, draw (seed, 9)));
        EXPECT_FALSE (samePixels (img, draw (seed + 1, 9)));
        int marked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto p = img.getPixelAt (x, y);
                if (p.getAlpha() == 0)
                    continue;
                ++marked;
                const float d = c.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
                EXPECT_GT (d, 0.3f * 40.0f - 1.5f);
                EXPECT_LT (d, 0.9f * 40.0f + 1.5f);
                // Faint white marks only.
                EXPECT_LE (p.getAlpha(), (int) std::ceil (0.12f * 255.0f));
                EXPECT_EQ (p.getRed(), 255);
            }
        // The limits above hold for an empty picture too, so some ink is required.
        EXPECT_GT (marked, 0);
        // A count is a prefix: the first arc of nine is the single arc.
        const auto one = draw (seed, 1);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (one.getPixelAt (x, y).getAlpha() > 0)
                {
                    // Raising the count must add arcs and not move the earlier ones. Their
                    // strength may differ where arcs cross.
                    ASSERT_GT (img.getPixelAt (x, y).getAlpha(), 0);
                }
    }
}

TEST (KnobHelpers, BarLeverTurnsWithAngle)
{
    const juce::Point<float> c { 60.0f, 60.0f };
    const float r = 40.0f;
    for (float a : { 0.0f, 1.0f, 2.5f, 4.0f, 5.5f })
    {
        const auto img = render (120, 120, [&] (juce::Graphics& g) { zr::AnalogLookAndFeel::drawBar (g, c, r, a, 17u); });
        EXPECT_TRUE (isSilkish (at (img, polar (c, 0.7f * r, a)))) << a;
        // The lever's body carries no index beyond the hub on the other side.
        const auto tail = at (img, polar (c, 0.7f * r, a + pi));
        // Opaque and dark together mean lever body; bare ground would be dark as well but
        // transparent.
        EXPECT_EQ (tail.getAlpha(), 255) << a;
        EXPECT_LT (tail.getBrightness(), 0.25f) << a;
        // Past the lever's tip is bare.
        EXPECT_EQ (at (img, polar (c, 1.1f * r, a + 0.05f)).getAlpha(), 0) << a;
    }
}

//==============================================================================
namespace
{
// Red goes in as the background colour so that a drawing which used it would stand out. Text and
// background are drawn by separate calls, so a picture holds one or the other.
juce::Image buttonImage (zr::AnalogLookAndFeel& lnf, const juce::String& text, int w, int h, bool over, bool down,
                         bool withText = false)
{
    juce::TextButton b (text);
    b.setSize (w, h);
    // The button may have a side of 0, but the picture needs real pixels, so it is at least 4 x 4.
    return render (std::max (w, 4), std::max (h, 4), [&] (juce::Graphics& g) {
        if (withText)
            lnf.drawButtonText (g, b, over, down);
        else
            lnf.drawButtonBackground (g, b, juce::Colours::red, over, down);
    });
}

// Height of the arrow's covered run in one column.
int columnHeight (const juce::Image& img, int x)
{
    // The alpha limit of 128 counts pixels that are mostly covered and ignores soft edges.
    return countPixels (img, { x, 0, 1, img.getHeight() }, [] (juce::Colour c) { return c.getAlpha() > 128; });
}
} // namespace

TEST (PushButton, ArrowDirectionFromText)
{
    zr::AnalogLookAndFeel lnf;
    const int w = 40, h = 50;
    const float s = 0.16f * h;
    // s is 8 here, which puts the columns at x = 16 and x = 24, on either side of the middle.
    const int leftCol = (int) (w / 2.0f - 0.5f * s), rightCol = (int) (w / 2.0f + 0.5f * s);
    const auto right = buttonImage (lnf, ">", w, h, false, false, true);
    struct Case { const char* text; bool left; };
    // The text has to be exactly "<" for a left arrow; doubling it or adding a space gives the
    // right one.
    const Case cases[] { { "<", true }, { ">", false }, { "next", false }, { "", false }, { "<<", false }, { " <", false } };
    for (const auto& k : cases)
    {
        const auto img = buttonImage (lnf, k.text, w, h, false, false, true);
        EXPECT_GT (columnHeight (img, leftCol) + columnHeight (img, rightCol), 0) << k.text;
        if (k.left)
        {
            // An arrow narrows towards its tip, so the column on the side it points to is the
            // shorter one.
            EXPECT_LT (columnHeight (img, leftCol), columnHeight (img, rightCol)) << k.text;
        }
        else
        {
            EXPECT_GT (columnHeight (img, leftCol), columnHeight (img, rightCol)) << k.text;
            // The text is never printed: every right arrow is the same picture.
            EXPECT_TRUE (samePixels (img, right)) << k.text;
        }
        // Arrows are silk.
        EXPECT_TRUE (near (img.getPixelAt (w / 2, h / 2), zr::ui::silk.withAlpha ((juce::uint8) 0xD9), 3)) << k.text;
    }
    // Highlighting leaves the arrow alone; pressing lowers it by one unit.
    EXPECT_TRUE (samePixels (buttonImage (lnf, "<", w, h, true, false, true), buttonImage (lnf, "<", w, h, false, false, true)));
    const auto up = buttonImage (lnf, "<", w, h, false, false, true);
    const auto down = buttonImage (lnf, "<", w, h, false, true, true);
    // Every row of the raised picture must reappear one row lower. The last row has no row below
    // it and is left out.
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y + 1)) << x << "," << y;
}

TEST (PushButton, CapSinksAndDarkensWhenPressed)
{
    zr::AnalogLookAndFeel lnf;
    const int w = 120, h = 120; // R = 59 about (60, 60): cap 43.66 up, 41.3 pressed (centred 1 lower)
    const float cx = 60.0f, cy = 60.0f;
    // The picture is 6 pixels larger than the button both ways, so shadow that falls outside the
    // button's bounds can be read.
    auto draw = [&] (bool over, bool down) {
        juce::TextButton b ("<");
        b.setSize (w, h);
        return render (w + 6, h + 6, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, b, juce::Colours::red, over, down); });
    };
    const auto up = draw (false, false), down = draw (false, true), hover = draw (true, false), both = draw (true, true);
    auto bright = [] (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getBrightness(); };

    // Column 17 lies inside the raised cap and outside the pressed one.
    EXPECT_LT (bright (up, 17, 60), 0.25f);
    // The centre of this pixel is 42.5 from the button's middle, between the pressed radius of
    // 41.3 and the raised one of 43.66, so pressing uncovers the lighter bezel.
    EXPECT_GT (bright (down, 17, 60), 0.3f);
    // The pressed cap is darker.
    EXPECT_LT (bright (down, 60, 60) + 0.03f, bright (up, 60, 60));
    // ...and one unit lower: its top edge at 19.7 leaves row 19 mostly bezel; it covers row 101 fully.
    EXPECT_LT (bright (up, 60, 19), 0.25f);
    EXPECT_GT (bright (down, 60, 19), 0.3f);
    // The pressed cap reaches down to 61 + 41.3 = 102.3, so row 101 lies wholly inside it.
    EXPECT_LT (bright (down, 60, 101), 0.2f);
    EXPECT_GT (bright (up, 60, 104), 0.2f);
    // Hover: a faint light disc over the cap only, centred on the button even when pressed.
    EXPECT_GT (bright (hover, 60, 60), bright (up, 60, 60));
    // At row 8 the pixel is 51.5 above the middle, outside the cap, and hovering must not touch
    // it.
    EXPECT_EQ (hover.getPixelAt (60, 8), up.getPixelAt (60, 8));
    // Row 19 lies above the pressed cap but within the hover disc, which has not moved down with
    // it.
    EXPECT_GT (bright (both, 60, 19), bright (down, 60, 19));
    // Shadow below right, nothing above the bezel.
    EXPECT_NEAR (up.getPixelAt ((int) (cx + 0.8f), (int) (cy + 59.0f + 0.5f)).getAlpha(), 0x80, 3);
    // The bezel's top edge is at 60 - 59 = 1, so row 0 has to be bare.
    EXPECT_EQ (up.getPixelAt ((int) cx, 0).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (w + 2, (int) cy).getAlpha(), 0);
    // The background colour argument is ignored.
    EXPECT_EQ (countPixels (up, up.getBounds(), [] (juce::Colour c) { return c.getRed() > c.getGreen() + 40; }), 0);
}

TEST (PushButton, TinyButtonsDrawNothing)
{
    zr::AnalogLookAndFeel lnf;
    // The button's radius is half the shorter side less 1, so a side of 2 leaves 0 and smaller
    // sides less than nothing. Hover and press are both on, to cover their extra drawing too.
    for (auto [w, h] : { std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 0, 5 }, std::pair { 1, 30 } })
    {
        const auto img = buttonImage (lnf, "<", w, h, true, true);
        EXPECT_TRUE (inkBounds (img).isEmpty()) << w << "x" << h;
    }
}

//==============================================================================
TEST (PaperComboBox, BezelPaperStainsAndArrow)
{
    zr::AnalogLookAndFeel lnf;
    // Each call makes a fresh box, so equal pictures cannot come from anything kept in the
    // component.
    auto draw = [&] (int w, int h) {
        juce::ComboBox box;
        box.setSize (w, h);
        return render (w, h, [&] (juce::Graphics& g) { lnf.drawComboBox (g, w, h, true, 0, 0, w, h, box); });
    };
    const int w = 200, h = 30;
    const auto img = draw (w, h);
    EXPECT_EQ (img.getPixelAt (1, 1).getARGB(), 0xFF1D1C1Au);
    EXPECT_EQ (img.getPixelAt (w - 2, h - 2).getARGB(), 0xFF1D1C1Au);
    // Paper at the corners of the label: the gradient runs from light top left to dark bottom right.
    const auto tl = img.getPixelAt (5, 5), br = img.getPixelAt (w - 25, h - 5);
    // The tolerance of 14 leaves room for the gradient, as neither sample sits at its very end.
    EXPECT_TRUE (near (tl, juce::Colour (0xFFD8C99B), 14));
    EXPECT_TRUE (near (br, juce::Colour (0xFFB7A571), 14));
    // Arrow pointing down in ink.
    EXPECT_LT (img.getPixelAt (w - 15, h / 2).getBrightness(), 0.35f);
    // Both samples share column w - 18: ink above the middle and paper below it means the arrow
    // narrows downwards.
    EXPECT_LT (img.getPixelAt (w - 18, h / 2 - 2).getBrightness(), 0.35f);
    EXPECT_GT (img.getPixelAt (w - 18, h / 2 + 3).getBrightness(), 0.5f);
    // Identical stains on boxes of equal size, regardless of their contents.
    EXPECT_TRUE (samePixels (img, draw (w, h)));
    // A box too small for paper keeps its stains inside the picture.
    for (int side : { 1, 3, 6 })
    {
        // Sides of 1, 3 and 6 leave little or no room inside the bezel; drawing must still succeed
        // and the corner keep the bezel's colour.
        const auto tiny = draw (side, side);
        EXPECT_EQ (tiny.getPixelAt (0, 0).getARGB(), 0xFF1D1C1Au) << side;
    }
}

TEST (PaperComboBox, TextLabelPlacedAndStyled)
{
    zr::AnalogLookAndFeel lnf;
    juce::ComboBox box;
    // This has to be in place before the bounds are set, so that the label is laid out by this
    // look-and-feel.
    box.setLookAndFeel (&lnf);
    box.addItem ("Init", 1);
    box.setBounds (0, 0, 240, 32);
    // The box creates its label itself, so the test looks for it among the children by type.
    juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    // From a box of 240 x 32 the label leaves 8 pixels on the left, 20 on the right for the arrow
    // and 1 above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 212, 30));
    EXPECT_EQ (label->getFont().getTypefaceName(), "PT Mono");
    EXPECT_NEAR (label->getFont().getHeight(), 16.0f, 1e-5f);
    EXPECT_TRUE (label->getFont().isBold());
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    // The box lets go of the look-and-feel before either of them is destroyed.
    box.setLookAndFeel (nullptr);
}

TEST (PopupMenu, FlatFillWithBlackFrame)
{
    zr::AnalogLookAndFeel lnf;
    const auto img = render (80, 60, [&] (juce::Graphics& g) { lnf.drawPopupMenuBackground (g, 80, 60); });
    // The frame is one pixel wide: columns 0 and 79 and row 59 are black, while the samples at 1
    // and at (78, 58) already show the fill.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 79, 30 }, std::pair { 40, 59 }, std::pair { 0, 59 } })
        EXPECT_EQ (img.getPixelAt (x, y).getARGB(), 0xFF000000u) << x << "," << y;
    for (auto [x, y] : { std::pair { 1, 1 }, std::pair { 40, 30 }, std::pair { 78, 58 } })
        EXPECT_EQ (img.getPixelAt (x, y).getARGB(), 0xFF2B302Bu) << x << "," << y;
}
