// Worn lettering.
#include "face/Texture.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using pixeltest::differingPixels;
using namespace zr::tex;

const juce::Font captionFont() { return zr::ui::font (15.34f, true); }

juce::Image canvas (int w, int h, juce::Colour fill)
{
    juce::Image img (juce::Image::ARGB, w, h, true);
    juce::Graphics g (img);
    g.fillAll (fill);
    return img;
}

// The print before any wear: the text at three times the size, as the mask starts out.
juce::Image unworn (const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
{
    // Rounded and floored at one pixel, the sides come out as the mask's own do, so the two images
    // can be compared pixel by pixel: 100 by 17.6 gives 300 by 53.
    juce::Image img (juce::Image::ARGB, std::max (1, juce::roundToInt (area.getWidth() * 3.0f)),
                     std::max (1, juce::roundToInt (area.getHeight() * 3.0f)), true);
    juce::Graphics g (img);
    // The scale sits in the transform, so the font and the rectangle below stay in face units and
    // the glyphs still come out three times as large.
    g.addTransform (juce::AffineTransform::scale (3.0f));
    g.setFont (captionFont());
    g.setColour (colour);
    // The text is laid out from the origin: the area's position never reaches this image, while in
    // the mask it does choose the wear.
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, area.getWidth(), area.getHeight()),
                juce::Justification::centred, false);
    return img;
}

TEST (TextureWornText, NothingForAnEmptyTextOrArea)
{
    const auto fill = juce::Colour (0xFF405060);
    struct Case
    {
        const char* text;
        juce::Rectangle<float> area;
    };
    // One reason to print nothing per row: no text, no width, no height, a negative width, and a
    // height that is not a number. The last one is false in every ordered comparison, so a test
    // for "zero or less" alone would let it through.
    const Case cases[] {
        { "", { 10.0f, 10.0f, 80.0f, 20.0f } },
        { "POWER", { 10.0f, 10.0f, 0.0f, 20.0f } },
        { "POWER", { 10.0f, 10.0f, 80.0f, 0.0f } },
        { "POWER", { 10.0f, 10.0f, -5.0f, 20.0f } },
        { "POWER", { 10.0f, 10.0f, 80.0f, std::nanf ("") } },
    };
    // Both shadow settings are run because a shadow is drawn besides the print, and it too must
    // leave every pixel of the ground alone.
    for (const auto& c : cases)
        for (bool shadow : { false, true })
        {
            auto img = canvas (100, 40, fill);
            {
                juce::Graphics g (img);
                g.setColour (juce::Colours::white);
                wornText (g, c.text, c.area, captionFont(), juce::Colours::white, juce::Justification::centred, 0.3f,
                          shadow);
            }
            EXPECT_EQ (differingPixels (img, canvas (100, 40, fill)), 0) << "\"" << c.text << "\" shadow " << shadow;
            // The mask builder refuses the same input by itself, answering with an invalid image
            // rather than a blank one.
            EXPECT_FALSE (detail::wornMask (c.text, c.area, captionFont(), juce::Colours::white,
                                            juce::Justification::centred, 0.3f)
                              .isValid());
        }

    // The same call with a real text and area does print.
    auto img = canvas (100, 40, fill);
    {
        juce::Graphics g (img);
        wornText (g, "POWER", { 10.0f, 10.0f, 80.0f, 20.0f }, captionFont(), juce::Colours::white,
                  juce::Justification::centred, 0.3f, true);
    }
    // Without this check the cases above would also pass if the function never drew anything.
    EXPECT_GT (differingPixels (img, canvas (100, 40, fill)), 50);
}

TEST (TextureWornText, MaskSizeIsThreeTimesTheAreaAtLeastOnePixel)
{
    struct Case
    {
        juce::Rectangle<float> area;
        int w, h;
    };
    // Three times each side, rounded to the nearest: 0.2 gives 0.6 and so 1, 17.6 gives 52.8 and
    // so 53, 20.8 gives 62.4 and so 62, 9.1 gives 27.3 and so 27. The position plays no part in
    // the size.
    for (auto c : { Case { { 3.0f, 4.0f, 0.2f, 0.2f }, 1, 1 }, Case { { 0.0f, 0.0f, 100.0f, 17.6f }, 300, 53 },
                    Case { { 5.5f, 1.0f, 20.8f, 9.1f }, 62, 27 } })
    {
        const auto mask = detail::wornMask ("OTK", c.area, captionFont(), juce::Colours::white,
                                            juce::Justification::centred, 0.3f);
        ASSERT_TRUE (mask.isValid());
        EXPECT_EQ (mask.getWidth(), c.w);
        EXPECT_EQ (mask.getHeight(), c.h);
    }
}

TEST (TextureWornText, NoWearKeepsMostOfThePrint)
{
    const juce::Rectangle<float> area (12.0f, 30.0f, 100.0f, 17.6f);
    const auto before = unworn ("BAND SPLIT", area, juce::Colours::white);
    const auto after = detail::wornMask ("BAND SPLIT", area, captionFont(), juce::Colours::white,
                                         juce::Justification::centred, 0.0f);
    int printed = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
        {
            const int a0 = before.getPixelAt (x, y).getAlpha(), a1 = after.getPixelAt (x, y).getAlpha();
            if (a0 == 0)
            {
                // Wear only takes print away: where the unworn text has no ink, the mask has none
                // either.
                EXPECT_EQ (a1, 0);
                continue;
            }
            ++printed;
            EXPECT_LE (a1, a0);
            // Even at wear 0 a pixel may lose up to 15 % of its alpha. The bound is floored
            // because alpha is a whole number: 255 allows 216, and 1 allows 0.
            EXPECT_GE (a1, std::floor (0.85f * (float) a0));
        }
    // Had the text come out blank, the loop would have compared nothing but empty pixels.
    EXPECT_GT (printed, 500);
}

TEST (TextureWornText, FullWearPitsTheHashedBlocks)
{
    const juce::String text ("TRANSISTOR");
    const juce::Rectangle<float> area (934.0f, 673.0f, 120.0f, 15.0f);
    const auto before = unworn (text, area, juce::Colours::black);
    const auto after = detail::wornMask (text, area, captionFont(), juce::Colours::black, juce::Justification::centred,
                                         1.0f);

    // The noise seed: the caption's seed XOR the place salt 13 x + 7 y = 12142 + 4711.
    const uint32_t noiseSeed = seedOf (text) ^ (uint32_t) (12142 + 4711);
    int printedBlocks = 0, pits = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
        {
            if (before.getPixelAt (x, y).getAlpha() == 0)
                continue;
            // One hash decides a whole block of 2 by 2 mask pixels, so pixels (6, 4) and (7, 5)
            // both ask for block (3, 2). A hash above 0.94 picks roughly 6 % of the blocks.
            const bool pit = hash01 (noiseSeed, (uint32_t) (x / 2), (uint32_t) (y / 2)) > 0.94f;
            if (pit)
            {
                EXPECT_EQ (after.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
            // Counting at the even corner takes each block at most once. A block whose corner
            // pixel carries no ink is left out of both counts.
            if (x % 2 == 0 && y % 2 == 0)
            {
                ++printedBlocks;
                pits += pit ? 1 : 0;
            }
        }
    ASSERT_GT (printedBlocks, 200);
    EXPECT_GT (pits, 0);
    // At about 6 % some 12 of 200 blocks would be pits, well below the limit of 40, so a chance
    // cluster does not fail the test.
    EXPECT_LT (pits, printedBlocks / 5);
}

TEST (TextureWornText, RepeatsInPlaceAndWearsDifferentlyElsewhere)
{
    auto mask = [] (float x) {
        return detail::wornMask ("MASTER", { x, 410.0f, 232.0f, 20.0f }, captionFont(), juce::Colours::white,
                                 juce::Justification::centred, 0.4f);
    };
    EXPECT_EQ (differingPixels (mask (858.0f), mask (858.0f)), 0);
    // One unit to the right adds 13 to the place salt, which gives the noise another seed and
    // moves the wear.
    EXPECT_GT (differingPixels (mask (858.0f), mask (859.0f)), 100);
}

TEST (TextureWornText, ShadowLeavesItsColourAndFontAndSetsThePrintOpacity)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 20.0f);
    const auto clear = juce::Colours::transparentBlack;
    auto font = zr::ui::font (13.0f, false);

    // After a shadow the next fill is the shadow's black at 0x6B and the font is the caption's.
    auto img = canvas (80, 40, clear);
    {
        juce::Graphics g (img);
        g.setColour (juce::Colours::red);
        wornText (g, "DRY", area, font, juce::Colours::white, juce::Justification::centred, 0.1f, true);
        EXPECT_EQ (g.getCurrentFont(), font);
        // No colour is set before this fill, so it shows the one the call left behind. The square
        // lies outside the 60 by 20 text area, where no print can cover it.
        g.fillRect (70, 30, 5, 5);
    }
    // Over a transparent canvas the fill keeps its own colour and alpha, so the pixel reads back
    // exactly.
    EXPECT_EQ (img.getPixelAt (72, 32).getARGB(), 0x6B000000u);

    // Without a shadow g is left as it was.
    auto plain = canvas (80, 40, clear);
    {
        juce::Graphics g (plain);
        g.setColour (juce::Colours::red);
        wornText (g, "DRY", area, font, juce::Colours::white, juce::Justification::centred, 0.1f, false);
        g.fillRect (70, 30, 5, 5);
    }
    EXPECT_EQ (plain.getPixelAt (72, 32).getARGB(), juce::Colours::red.getARGB());

    // The print lands at the current colour's opacity.
    auto strongest = [] (const juce::Image& i) {
        // The scan stops at the text area, which keeps the opaque probe square at (70, 30) out of
        // the maximum.
        int a = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                a = std::max (a, (int) i.getPixelAt (x, y).getAlpha());
        return a;
    };
    auto faint = canvas (80, 40, clear);
    {
        juce::Graphics g (faint);
        g.setColour (juce::Colours::red.withAlpha ((juce::uint8) 0x6B));
        wornText (g, "DRY", area, font, juce::Colours::white, juce::Justification::centred, 0.1f, false);
    }
    const int full = strongest (plain), part = strongest (faint);
    EXPECT_GT (full, 200);
    // An unfaded maximum of 250 would become 250 * 107 / 255 = 104; the margin of 3 covers
    // rounding in the blend.
    EXPECT_NEAR (part, full * 0x6B / 255, 3);
}
} // namespace

TEST (TextureWornText, AGivenPrintOpacityHoldsWithOrWithoutAShadow)
{
    // Text over a black ground: the brightest print pixel tells the opacity it landed at,
    // the shadow (black) adding nothing there.
    const juce::Rectangle<float> area (0.0f, 0.0f, 60.0f, 20.0f);
    const auto font = zr::ui::font (13.0f, true);
    auto brightest = [&] (bool shadow, float opacity, juce::Colour entry) {
        auto img = canvas (80, 40, juce::Colours::black);
        juce::Graphics g (img);
        // The probe needs a white base here: the shadow's black would not show on the black
        // ground.
        g.setColour (juce::Colours::white);
        g.fillRect (70, 30, 5, 5);
        g.setColour (entry);
        wornText (g, "DRY", area, font, juce::Colours::white, juce::Justification::centred, 0.0f, shadow, opacity);
        // With a shadow g keeps the shadow's colour, as the plain call leaves it.
        if (shadow)
            g.fillRect (70, 30, 5, 5);
        int v = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                v = std::max (v, (int) img.getPixelAt (x, y).getRed());
        return std::pair { v, img.getPixelAt (72, 32) };
    };
    // No wear: the print keeps 85 % to 100 % of its opacity, times the one given.
    for (const float opacity : { 0.8f, 1.0f })
        for (const bool shadow : { false, true })
        {
            // The entry colour is deliberately faint: a print that took its opacity, 0x40, could
            // not get brighter than about 64, far below the lower bound.
            const auto [v, corner] = brightest (shadow, opacity, juce::Colours::red.withAlpha ((juce::uint8) 0x40));
            // At opacity 0.8 the print must lie between 171 (0.85 * 255 * 0.8 = 173, less 2) and
            // 205 (204 plus 1).
            EXPECT_GE (v, (int) (0.85f * 255.0f * opacity) - 2) << opacity << (shadow ? " shadowed" : "");
            EXPECT_LE (v, (int) std::ceil (255.0f * opacity) + 1) << opacity << (shadow ? " shadowed" : "");
            if (shadow) // white under the shadow's black at 0x6B
            {
                // Black at 107 of 255 leaves white at 255 - 107 = 148, which is 0x94 in each
                // channel.
                EXPECT_EQ (corner.getARGB(), 0xFF949494u);
            }
        }
    // Nothing for an empty text, not even the shadow.
    auto img = canvas (80, 40, juce::Colours::white);
    {
        juce::Graphics g (img);
        wornText (g, "", area, font, juce::Colours::black, juce::Justification::centred, 0.0f, true, 1.0f);
    }
    // The middle of the area is where a centred print would fall, and both the print and its
    // shadow would darken the white there.
    EXPECT_EQ (img.getPixelAt (30, 10), juce::Colours::white);
}
