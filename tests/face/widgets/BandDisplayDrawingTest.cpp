#include "face/widgets/BandDisplayTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace zr::banddisplaytest;

namespace
{
using pixeltest::differingPixels;

int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// Mean brightness over a block of pixels.
double meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (image.getPixelAt (x, y));
    return sum / (double) (area.getWidth() * area.getHeight());
}
} // namespace

TEST (BandDisplay, PlotAndAxisOfTheFaceDisplay)
{
    Rig rig;
    EXPECT_TRUE (rig.display->plot.isEmpty());
    EXPECT_EQ (rig.display->plot.getX(), 0.0f);
    EXPECT_EQ (rig.display->dragEdge, -1);
    EXPECT_EQ (rig.display->hoverEdge, -1);

    rig.render();
    EXPECT_EQ (rig.display->plot, juce::Rectangle<float> (36.0f, 34.0f, 518.0f, 90.0f));

    for (double hz : { 20.0, 25.0, 136.0, 1000.0, 4046.0, 22000.0 })
        EXPECT_NEAR (rig.display->xOf ((float) hz), faceX (hz), 1.0e-3) << hz;
    EXPECT_NEAR (faceX (1000.0), 325.36, 0.01);

    // The pointer's inverse mapping, clamped to the plot.
    for (int px : { -40, 0, 36, 100, 325, 553, 554, 600 })
        EXPECT_NEAR (rig.display->frequencyAt ((float) px), faceHz (px), faceHz (px) * 2.0e-5) << px;
}

TEST (BandDisplay, PlotFollowsTheDisplaySize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> plot;
    };
    const Case cases[] = {
        { 590, 156, { 36.0f, 34.0f, 518.0f, 90.0f } },
        { 200, 100, { 36.0f, 34.0f, 128.0f, 34.0f } },
        { 100, 60, { 36.0f, 34.0f, 28.0f, 0.0f } }, // screen 40 tall: no room for a plot
        { 30, 10, { 36.0f, 34.0f, 0.0f, 0.0f } },   // no screen at all
    };

    for (auto& c : cases)
    {
        Rig rig (c.w, c.h);
        rig.render();
        EXPECT_EQ (rig.display->plot, c.plot) << c.w << "x" << c.h;
    }
}

// The engine sorts the crossovers: band 1 is always the lowest band, whichever crossover
// parameter is the lowest. A display with crossed crossovers must draw exactly what it draws
// for the same frequencies set in order.
TEST (BandDisplay, CrossedCrossoversDrawTheBandsTheEnginePlays)
{
    struct Case
    {
        std::array<float, 3> crossed, sorted;
    };
    const Case cases[] {
        { { 136.0f, 3000.0f, 1610.0f }, { 136.0f, 1610.0f, 3000.0f } }, // crossover 2 typed past crossover 3
        { { 2000.0f, 400.0f, 4046.0f }, { 400.0f, 2000.0f, 4046.0f } },
        { { 2900.0f, 500.0f, 300.0f }, { 300.0f, 500.0f, 2900.0f } }, // wholly reversed
    };
    const juce::String xovers[] { zr::id::xover1, zr::id::xover2, zr::id::xover3 };
    auto render = [&] (const std::array<float, 3>& at) {
        Rig rig;
        for (int n = 1; n <= 4; ++n)
        {
            rig.set (zr::id::band ("drive", n), -18.0f + 11.0f * (float) n);
            rig.set (zr::id::band ("shape", n), (float) (n - 1));
        }
        rig.set (zr::id::band ("mute", 3), 1.0f);
        for (size_t k = 0; k < 3; ++k)
            rig.set (xovers[k], at[k]);
        return rig.render();
    };
    for (const auto& c : cases)
        EXPECT_EQ (differingPixels (render (c.crossed), render (c.sorted)), 0) << c.crossed[1] << " / " << c.crossed[2];

    // The reported case, looked at directly: band 3 lies between 1.61 and 3 kHz, so its drive
    // shows there and nowhere else.
    Rig rig;
    rig.set (zr::id::xover2, 3000.0f);
    rig.set (zr::id::xover3, 1610.0f);
    rig.set (zr::id::band ("drive", 3), -24.0f);
    const auto low = rig.render();
    rig.set (zr::id::band ("drive", 3), 24.0f);
    const auto high = rig.render();
    int inside = 0, outside = 0;
    for (int y = 0; y < low.getHeight(); ++y)
        for (int x = 0; x < low.getWidth(); ++x)
            if (low.getPixelAt (x, y) != high.getPixelAt (x, y))
                ++((x >= faceX (1610.0) - 1.0 && x <= faceX (3000.0) + 1.0) ? inside : outside);
    EXPECT_GT (inside, 300);
    EXPECT_EQ (outside, 0);
}

TEST (BandDisplay, EqualCrossoversLeaveNoRoomForTheBandBetween)
{
    // Band 2 lies between the two lowest crossovers; put them on one spot.
    Rig rig;
    rig.set (zr::id::xover1, 500.0f);
    rig.set (zr::id::xover2, 500.0f);
    rig.set (zr::id::band ("drive", 2), 0.0f);
    const auto plain = rig.render();

    // Nothing of band 2 may show: its drive, shape, mute and solo change no pixel.
    rig.set (zr::id::band ("drive", 2), 24.0f);
    rig.set (zr::id::band ("shape", 2), 3.0f);
    rig.set (zr::id::band ("mute", 2), 1.0f);
    EXPECT_EQ (differingPixels (plain, rig.render()), 0);

    // ...whereas band 1's drive does show (the comparison can see a band).
    rig.set (zr::id::band ("drive", 1), 24.0f);
    EXPECT_GT (differingPixels (plain, rig.render()), 100);
}

// The low cut filters band 1 alone: set above the lowest crossover it silences band 1 and
// leaves band 2 as it is. The high cut filters the whole sum: below the highest crossover it
// silences band 4 and darkens everything above it.
TEST (BandDisplay, CutsPastTheirCrossoversAreDrawnWhereTheyAct)
{
    auto bandShows = [] (float lowCut, float highCut, int band) {
        Rig rig;
        rig.set (zr::id::lowCut, lowCut);
        rig.set (zr::id::highCut, highCut);
        rig.set (zr::id::band ("drive", band), -24.0f);
        const auto before = rig.render();
        rig.set (zr::id::band ("drive", band), 24.0f);
        rig.set (zr::id::band ("shape", band), 4.0f);
        return differingPixels (before, rig.render()) > 0;
    };
    EXPECT_TRUE (bandShows (100.0f, 22000.0f, 1));
    EXPECT_FALSE (bandShows (300.0f, 22000.0f, 1));
    EXPECT_TRUE (bandShows (25.0f, 5000.0f, 4));
    EXPECT_FALSE (bandShows (25.0f, 3000.0f, 4));

    // Band 2 between 150 and 210 Hz, clear of the low cut's line at 300 Hz: as bright with the
    // low cut there as with it off.
    const auto band2 = juce::Rectangle<int> ((int) faceX (150.0), 40, (int) faceX (210.0) - (int) faceX (150.0), 80);
    auto patch = [] (float lowCut, float highCut, juce::Rectangle<int> area) {
        Rig rig;
        rig.set (zr::id::lowCut, lowCut);
        rig.set (zr::id::highCut, highCut);
        return rig.render().getClippedImage (area).createCopy();
    };
    EXPECT_EQ (differingPixels (patch (300.0f, 22000.0f, band2), patch (20.0f, 22000.0f, band2)), 0);

    // Band 3 between 3.2 and 3.8 kHz, above a high cut at 3 kHz: darkened.
    const auto band3 = juce::Rectangle<int> ((int) faceX (3200.0), 40, (int) faceX (3800.0) - (int) faceX (3200.0), 80);
    EXPECT_LT (meanBrightness (patch (25.0f, 3000.0f, band3), band3.withZeroOrigin()),
               0.7 * meanBrightness (patch (25.0f, 22000.0f, band3), band3.withZeroOrigin()));
}

TEST (BandDisplay, MutedAndUnsoloedBandsAreDrawnDim)
{
    // Band 2 spans 136 - 742 Hz; a patch in the middle of the plot, clear of the edge lines.
    const auto left = (int) faceX (180.0);
    const auto right = (int) faceX (560.0);
    const juce::Rectangle<int> patch { left, 50, right - left, 50 };

    // The block's own light: the patch with a full block minus the patch with the block shrunk
    // to its 4 % minimum (which leaves the patch uncovered).
    auto blockLight = [&] (bool mute, bool solo, bool otherSolo, float mix) {
        Rig rig;
        rig.set (zr::id::band ("mute", 2), mute ? 1.0f : 0.0f);
        rig.set (zr::id::band ("solo", 2), solo ? 1.0f : 0.0f);
        rig.set (zr::id::band ("solo", 3), otherSolo ? 1.0f : 0.0f);
        rig.set (zr::id::band ("bmix", 2), mix);
        rig.set (zr::id::band ("drive", 2), 24.0f);
        const auto full = meanBrightness (rig.render(), patch);
        rig.set (zr::id::band ("drive", 2), -24.0f);
        const auto empty = meanBrightness (rig.render(), patch);
        return full - empty;
    };

    const auto reference = blockLight (false, false, false, 100.0f);
    ASSERT_GT (reference, 40.0);

    struct Case
    {
        bool mute, solo, otherSolo;
        float mix;
        double low, high;
        const char* what;
    };
    const Case cases[] = {
        { false, true, false, 100.0f, 0.6, 1.4, "soloed: bright (amber)" },
        { false, true, true, 100.0f, 0.6, 1.4, "soloed with another: bright" },
        { true, false, false, 100.0f, 0.0, 0.2, "muted: dim" },
        { true, true, false, 100.0f, 0.0, 0.2, "muted wins over solo: dim" },
        { false, false, true, 100.0f, 0.0, 0.2, "another band soloed: dim" },
        { false, false, false, 0.0f, 0.2, 0.45, "mix 0 %: 0.10 against 0.32" },
        { true, false, false, 0.0f, 0.0, 0.2, "muted ignores mix" },
    };

    for (auto& c : cases)
    {
        const auto ratio = blockLight (c.mute, c.solo, c.otherSolo, c.mix) / reference;
        EXPECT_GT (ratio, c.low) << c.what;
        EXPECT_LT (ratio, c.high) << c.what;
        EXPECT_GT (ratio, 0.0) << c.what << " (a dim block is still drawn)";
    }
}

TEST (BandDisplay, BlockHeightFollowsDrivePlusInput)
{
    // Band 3 spans 742 - 4046 Hz; its trace is the brightest row of its centre column.
    const auto column = (int) std::lround ((faceX (742.0) + faceX (4046.0)) / 2.0);

    struct Case
    {
        float drive, input, fraction;
    };
    const Case cases[] = {
        { -24.0f, 0.0f, 0.04f }, { 0.0f, -24.0f, 0.04f }, { -12.0f, -10.08f, 0.04f },
        { 0.0f, 0.0f, 0.5f },    { 6.0f, 0.0f, 0.625f },  { -6.0f, 0.0f, 0.375f },
        { 12.0f, -12.0f, 0.5f }, { 12.0f, 12.0f, 1.0f },  { 24.0f, 24.0f, 1.0f },
    };

    for (auto& c : cases)
    {
        Rig rig;
        rig.set (zr::id::band ("drive", 3), c.drive);
        rig.set (zr::id::input, c.input);
        const auto image = rig.render();

        int brightestRow = -1;
        int best = -1;
        for (int y = 33; y <= 124; ++y)
            if (const auto b = brightness (image.getPixelAt (column, y)); b > best)
            {
                best = b;
                brightestRow = y;
            }

        const auto expectedTop = 124.0f - c.fraction * 90.0f;
        EXPECT_NEAR ((float) brightestRow, expectedTop, 1.5f) << c.drive << " + " << c.input;
    }
}

TEST (BandDisplay, HoveredAndDraggedEdgesAreLitAmberWithAReadOut)
{
    const auto x2 = (int) std::lround (faceX (742.0));
    const auto column = (int) faceX (742.0);
    const juce::Rectangle<int> readOut { x2 - 33, 41, 66, 14 };

    auto isAmber = [] (juce::Colour c) { return c.getRed() > c.getGreen() + 20; };
    auto amberPixels = [&] (const juce::Image& image) {
        int n = 0;
        for (int y = readOut.getY(); y < readOut.getBottom(); ++y)
            for (int x = readOut.getX(); x < readOut.getRight(); ++x)
                n += isAmber (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };

    Rig rig;
    const auto idle = rig.render();
    EXPECT_FALSE (isAmber (idle.getPixelAt (column, 60)));
    EXPECT_EQ (amberPixels (idle), 0);

    rig.display->mouseMove (mouseAt (*rig.display, x2));
    const auto hovered = rig.render();
    EXPECT_TRUE (isAmber (hovered.getPixelAt (column, 60)));
    EXPECT_GT (amberPixels (hovered), 10);

    // While dragging, the edge stays lit through the drag even with no hover.
    rig.display->mouseExit (mouseAt (*rig.display, x2));
    rig.press (x2);
    EXPECT_TRUE (isAmber (rig.render().getPixelAt (column, 60)));
    rig.release (x2);
    // The pressed edge stays lit under the resting pointer; the pointer leaving puts it out.
    rig.display->mouseExit (mouseAt (*rig.display, x2));
    EXPECT_FALSE (isAmber (rig.render().getPixelAt (column, 60)));
}
