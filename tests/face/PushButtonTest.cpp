#include "face/AnalogLookAndFeel.h"
#include "support/LookAndFeelTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
using lnftest::countPixels;
using lnftest::inkBounds;
using lnftest::near;
using lnftest::render;
using pixeltest::samePixels;

juce::Image buttonImage (zr::AnalogLookAndFeel& lnf, const juce::String& text, int w, int h, bool over, bool down,
                         bool withText = false)
{
    juce::TextButton b (text);
    b.setSize (w, h);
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
    return countPixels (img, { x, 0, 1, img.getHeight() }, [] (juce::Colour c) { return c.getAlpha() > 128; });
}
} // namespace

TEST (PushButton, ArrowDirectionFromText)
{
    zr::AnalogLookAndFeel lnf;
    const int w = 40, h = 50;
    const float s = 0.16f * h;
    const int leftCol = (int) (w / 2.0f - 0.5f * s), rightCol = (int) (w / 2.0f + 0.5f * s);
    const auto right = buttonImage (lnf, ">", w, h, false, false, true);
    struct Case
    {
        const char* text;
        bool left;
    };
    const Case cases[] { { "<", true }, { ">", false },  { "next", false },
                         { "", false }, { "<<", false }, { " <", false } };
    for (const auto& k : cases)
    {
        const auto img = buttonImage (lnf, k.text, w, h, false, false, true);
        EXPECT_GT (columnHeight (img, leftCol) + columnHeight (img, rightCol), 0) << k.text;
        if (k.left)
        {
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
    EXPECT_TRUE (
        samePixels (buttonImage (lnf, "<", w, h, true, false, true), buttonImage (lnf, "<", w, h, false, false, true)));
    const auto up = buttonImage (lnf, "<", w, h, false, false, true);
    const auto down = buttonImage (lnf, "<", w, h, false, true, true);
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y + 1)) << x << "," << y;
}

TEST (PushButton, CapSinksAndDarkensWhenPressed)
{
    zr::AnalogLookAndFeel lnf;
    const int w = 120, h = 120; // R = 59 about (60, 60): cap 43.66 up, 41.3 pressed (centred 1 lower)
    const float cx = 60.0f, cy = 60.0f;
    auto draw = [&] (bool over, bool down) {
        juce::TextButton b ("<");
        b.setSize (w, h);
        return render (w + 6, h + 6,
                       [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, b, juce::Colours::red, over, down); });
    };
    const auto up = draw (false, false), down = draw (false, true), hover = draw (true, false),
               both = draw (true, true);
    auto bright = [] (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getBrightness(); };

    // Column 17 lies inside the raised cap and outside the pressed one.
    EXPECT_LT (bright (up, 17, 60), 0.25f);
    EXPECT_GT (bright (down, 17, 60), 0.3f);
    // The pressed cap is darker.
    EXPECT_LT (bright (down, 60, 60) + 0.03f, bright (up, 60, 60));
    // ...and one unit lower: its top edge at 19.7 leaves row 19 mostly bezel; it covers row 101 fully.
    EXPECT_LT (bright (up, 60, 19), 0.25f);
    EXPECT_GT (bright (down, 60, 19), 0.3f);
    EXPECT_LT (bright (down, 60, 101), 0.2f);
    EXPECT_GT (bright (up, 60, 104), 0.2f);
    // Hover: a faint light disc over the cap only, centred on the button even when pressed.
    EXPECT_GT (bright (hover, 60, 60), bright (up, 60, 60));
    EXPECT_EQ (hover.getPixelAt (60, 8), up.getPixelAt (60, 8));
    EXPECT_GT (bright (both, 60, 19), bright (down, 60, 19));
    // Shadow below right, nothing above the bezel.
    EXPECT_NEAR (up.getPixelAt ((int) (cx + 0.8f), (int) (cy + 59.0f + 0.5f)).getAlpha(), 0x80, 3);
    EXPECT_EQ (up.getPixelAt ((int) cx, 0).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (w + 2, (int) cy).getAlpha(), 0);
    // The background colour argument is ignored.
    EXPECT_EQ (countPixels (up, up.getBounds(), [] (juce::Colour c) { return c.getRed() > c.getGreen() + 40; }), 0);
}

TEST (PushButton, TinyButtonsDrawNothing)
{
    zr::AnalogLookAndFeel lnf;
    for (auto [w, h] : { std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 0, 5 }, std::pair { 1, 30 } })
    {
        const auto img = buttonImage (lnf, "<", w, h, true, true);
        EXPECT_TRUE (inkBounds (img).isEmpty()) << w << "x" << h;
    }
}
