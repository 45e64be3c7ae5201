/*
 * Checks the lamp and the two-digit tube display by drawing them into images in memory and reading
 * pixels back. The drawing tests size a component, set its state, paint it and then look at alpha,
 * colour or whole regions against another picture. Geometry is worked out from the component's
 * size, so the sample points hold for the sizes set here and must be recomputed if those change.
 * Two tests need no picture: one counts repaint requests as a lamp is switched, the other checks
 * the digit texts for given values.
 */
#include "face/Palette.h"
#include "face/Widgets.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pixeltest::samePixels;
using pixeltest::differingPixels;
using pixeltest::RepaintCounter;
// The image starts fully transparent, so an alpha above zero later means the component drew there.
// Calling paint directly needs no window and leaves out child components.
juce::Image paintOf (juce::Component& c)
{
    juce::Image img (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (img);
    c.paint (g);
    return img;
}

// A clipped image still shares its pixels with the source; the copy gives the comparison an image
// of its own that starts at (0, 0).
juce::Image crop (const juce::Image& img, juce::Rectangle<int> area) { return img.getClippedImage (area).createCopy(); }

} // namespace

//==============================================================================
TEST (Lamp, StartsDarkAndIgnoresMouse)
{
    zr::Lamp lamp (zr::ui::amber);
    EXPECT_FALSE (lamp.isOn());
    EXPECT_EQ (lamp.colour, zr::ui::amber);
    bool self = true, children = true;
    lamp.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (Lamp, BezelAndHaloGeometry)
{
    // A 24 x 24 lamp: lens radius 7.2, bezel 9.36, halo 12.24 (clipped by the bounds).
    zr::Lamp lamp (juce::Colour (0xFFB5552C));
    lamp.setBounds (0, 0, 24, 24);
    struct Case
    {
        int x, y;
        bool dark, lit;
        const char* where;
    };
    // Distances are from (12, 12) to the pixel's middle. Pixel (20, 12) is about 8.5 away, inside
    // the bezel; (22, 12) is about 10.5 away, past 9.36 but within 12.24, so it shows when lit and
    // stays clear when dark. The corner (0, 0) is about 16.3 away, clear in both states.
    const Case cases[] {
        { 12, 12, true, true, "lens" },         { 20, 12, true, true, "bezel inside 9.36" },
        { 3, 12, true, true, "bezel left" },    { 22, 12, false, true, "halo only" },
        { 12, 0, false, true, "halo top" },     { 0, 0, false, false, "corner beyond halo" },
        { 23, 23, false, false, "far corner" },
    };
    for (bool on : { false, true })
    {
        lamp.setOn (on);
        const auto img = paintOf (lamp);
        for (const auto& c : cases)
            EXPECT_EQ (img.getPixelAt (c.x, c.y).getAlpha() > 0, on ? c.lit : c.dark) << c.where << " on=" << on;
    }
}

TEST (Lamp, NonSquareSizedBySmallerSideAndCentred)
{
    for (bool on : { false, true })
    {
        zr::Lamp square (zr::ui::amber), wide (zr::ui::amber), tall (zr::ui::amber);
        square.setBounds (0, 0, 24, 24);
        // The spare length is 60 - 24 = 36, half of it on each side, which gives the offset of 18
        // used in the crops below.
        wide.setBounds (0, 0, 60, 24);
        tall.setBounds (0, 0, 24, 60);
        for (auto* l : { &square, &wide, &tall })
            l->setOn (on);
        const auto ref = paintOf (square);
        const auto w = paintOf (wide), t = paintOf (tall);
        // The same picture shifted by 18 (but for rounding of a unit here and there).
        EXPECT_LE (differingPixels (crop (w, { 18, 0, 24, 24 }), ref, 2), 2) << on;
        EXPECT_LE (differingPixels (crop (t, { 0, 18, 24, 24 }), ref, 2), 2) << on;
        // Column 10 is well left of the centred picture, which begins near 18, so a lamp stretched
        // or aligned to the left would leave colour here. The next line is the same test turned on
        // its side.
        EXPECT_EQ (w.getPixelAt (10, 12).getAlpha(), 0);
        EXPECT_EQ (t.getPixelAt (12, 10).getAlpha(), 0);
    }
}

TEST (Lamp, LitLensBrighterSameHue)
{
    for (auto colour : { zr::ui::amber, juce::Colour (0xFF4F8A83), juce::Colour (0xFFB2311F) })
    {
        zr::Lamp lamp (colour);
        lamp.setBounds (0, 0, 40, 40);
        const auto dark = paintOf (lamp);
        lamp.setOn (true);
        const auto lit = paintOf (lamp);
        // Sample off the highlight and the rings: lower right of the lens.
        const auto d = dark.getPixelAt (23, 23), l = lit.getPixelAt (23, 23);
        EXPECT_GT (l.getBrightness(), d.getBrightness() + 0.3f) << colour.toString();
        EXPECT_NEAR (l.getHue(), colour.getHue(), 0.05f) << colour.toString();
        EXPECT_NEAR (d.getHue(), colour.getHue(), 0.05f) << colour.toString();
    }
}

TEST (Lamp, RepaintsOnlyOnChange)
{
    zr::Lamp lamp (zr::ui::amber);
    // A hidden component drops its repaint requests, so without this the count would stay at zero.
    lamp.setVisible (true);
    lamp.setBounds (0, 0, 24, 24);
    int repaints = 0;
    lamp.setCachedComponentImage (new RepaintCounter (repaints));
    // Counting starts from here, so that nothing from setting up the lamp is included in the
    // totals.
    repaints = 0;
    struct Step
    {
        bool v;
        int total;
    };
    // The totals are cumulative. The first step sets the state the lamp already has and must cost
    // nothing; the repeated true steps stay at 1, and each real change adds one.
    const Step steps[] { { false, 0 }, { true, 1 }, { true, 1 }, { true, 1 }, { false, 2 }, { false, 2 }, { true, 3 } };
    for (const auto& s : steps)
    {
        lamp.setOn (s.v);
        EXPECT_EQ (lamp.isOn(), s.v);
        EXPECT_EQ (repaints, s.total);
    }
    // The lamp owns the counter, which counts into a local declared after the lamp and so
    // destroyed before it. Removing the counter here keeps it from outliving that integer.
    lamp.setCachedComponentImage (nullptr);
}

//==============================================================================
TEST (Nixie, DigitsShown)
{
    struct Case
    {
        int value;
        const char* tens;
        const char* units;
    };
    // Just the last two digits are shown: 123 gives 2 and 3, and 100 gives 0 and 0. Negative
    // values follow C++ division, which truncates towards zero: -42 / 10 is -4 and -42 % 10 is -2,
    // so both texts carry the sign, while -3 has a plain 0 for its tens.
    const Case cases[] { { 0, "0", "0" },  { 7, "0", "7" },   { 16, "1", "6" },  { 123, "2", "3" },
                         { 99, "9", "9" }, { 100, "0", "0" }, { -3, "0", "-3" }, { -42, "-4", "-2" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (zr::Nixie::tensText (c.value), c.tens) << c.value;
        EXPECT_EQ (zr::Nixie::unitsText (c.value), c.units) << c.value;
    }

    zr::Nixie n;
    EXPECT_EQ (n.value, 1);
    bool self = true, children = true;
    n.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (Nixie, EachTubeDrawsItsOwnDigit)
{
    zr::Nixie n;
    n.setBounds (0, 0, 60, 44); // tubes (4, 4, 24, 36) and (32, 4, 24, 36)
    auto picture = [&] (int v) {
        n.value = v;
        return paintOf (n);
    };
    const juce::Rectangle<int> left { 0, 0, 30, 44 }, right { 30, 0, 30, 44 };
    struct Case
    {
        int a, b;
        bool sameLeft, sameRight;
    };
    // The flags follow from the digits. 7 and 8 share a leading 0 and differ on the right; 16 and
    // 116 look alike because hundreds are dropped; 3 and -3 differ on the right, so the sign must
    // be visible in the picture.
    const Case cases[] {
        { 7, 8, true, false },  { 16, 26, false, true }, { 16, 116, true, true },  { 23, 123, true, true },
        { 3, -3, true, false }, { 0, 100, true, true },  { 45, 54, false, false }, { 1, 1, true, true },
    };
    for (const auto& c : cases)
    {
        const auto a = picture (c.a), b = picture (c.b);
        EXPECT_EQ (samePixels (crop (a, left), crop (b, left)), c.sameLeft) << c.a << " vs " << c.b;
        EXPECT_EQ (samePixels (crop (a, right), crop (b, right)), c.sameRight) << c.a << " vs " << c.b;
    }
    // The same digit in either tube is the same picture, one tube pitch apart.
    const auto twos = picture (22);
    // The pitch is 32 - 4 = 28: a tube width of 24 plus the gap of 4.
    EXPECT_TRUE (samePixels (crop (twos, { 4, 0, 24, 44 }), crop (twos, { 32, 0, 24, 44 })));
}

TEST (Nixie, HousingMarginsAndGap)
{
    zr::Nixie n;
    n.value = 11;
    n.setBounds (0, 0, 60, 44);
    const auto img = paintOf (n);
    const juce::uint32 housing = 0xFF0D0C0A;
    // The tubes cover x from 4 to 28 and from 32 to 56, and y from 4 to 40. These points lie in
    // the side margins, the gap and the strips above and below, where the exact colour must
    // survive with no glow spilling over it.
    for (auto [x, y] : { std::pair { 1, 22 }, std::pair { 2, 22 }, std::pair { 29, 22 }, std::pair { 30, 22 },
                         std::pair { 58, 22 }, std::pair { 30, 2 }, std::pair { 16, 1 }, std::pair { 16, 42 } })
        EXPECT_EQ (img.getPixelAt (x, y).getARGB(), housing) << x << "," << y;
    // Rounded outer corners leave the very corner clear.
    EXPECT_LT (img.getPixelAt (0, 0).getAlpha(), 255);
    // Inside each tube: glass, never the bare housing colour.
    for (auto [x, y] : { std::pair { 16, 22 }, std::pair { 44, 22 }, std::pair { 8, 22 }, std::pair { 52, 30 } })
        EXPECT_NE (img.getPixelAt (x, y).getARGB(), housing) << x << "," << y;

    // Lit digits glow orange on the tube's axis.
    int orange = 0;
    for (int y = 4; y < 40; ++y)
        for (int x = 4; x < 56; ++x)
        {
            const auto c = img.getPixelAt (x, y);
            // The limits on red and green shut out the dark housing, and the limit on blue shuts
            // out white or pale reflections.
            orange += (c.getRed() > 200 && c.getGreen() > 120 && c.getBlue() < 140) ? 1 : 0;
        }
    EXPECT_GT (orange, 20);
}
