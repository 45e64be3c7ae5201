#include "PluginProcessor.h"
#include "face/Widgets.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace
{
using pixeltest::differingPixels;
// Where a frequency lands on the face's 590 x 156 display, worked out independently of the
// widget: the plot runs from x = 36 over 518 pixels, 20 Hz to 22 kHz on a log scale.
double faceX (double hz) { return 36.0 + 518.0 * std::log (hz / 20.0) / std::log (1100.0); }

// Frequency under an integer pointer column on the same display.
double faceHz (int px) { return 20.0 * std::pow (1100.0, juce::jlimit (0.0, 1.0, (px - 36.0) / 518.0)); }

juce::MouseEvent mouseAt (juce::Component& c, int x, int y = 80)
{
    const juce::Point<float> pos { (float) x, (float) y };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                             juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(),
                             pos, juce::Time(), 1, false);
}

// Records what a host would see: gestures and value changes, in order.
struct HostLog : juce::AudioProcessorListener
{
    std::vector<std::string> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("value " + std::to_string (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
    }

    int count (const std::string& prefix) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.rfind (prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

struct Rig
{
    zr::ZR4Processor processor;
    std::unique_ptr<zr::BandDisplay> display = std::make_unique<zr::BandDisplay> (processor.apvts);

    explicit Rig (int w = 590, int h = 156) { display->setSize (w, h); }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float raw (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    int parameterIndex (const juce::String& id) { return processor.apvts.getParameter (id)->getParameterIndex(); }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true);
        juce::Graphics g (image);
        display->paint (g);
        return image;
    }

    void press (int x) { display->mouseDown (mouseAt (*display, x)); }
    void drag (int x) { display->mouseDrag (mouseAt (*display, x)); }
    void release (int x) { display->mouseUp (mouseAt (*display, x)); }
};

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

TEST (BandDisplay, HitTestTakesTheNearestEdgeWithinNinePixels)
{
    Rig rig;
    rig.set (zr::id::lowCut, 20.0f); // exactly at x = 36
    rig.render();

    EXPECT_EQ (rig.display->edgeAt (36.0f), 0);
    EXPECT_EQ (rig.display->edgeAt (44.9f), 0);
    EXPECT_EQ (rig.display->edgeAt (45.0f), -1);
    EXPECT_EQ (rig.display->edgeAt (27.1f), 0);
    EXPECT_EQ (rig.display->edgeAt (27.0f), -1);

    // Far from every edge.
    EXPECT_EQ (rig.display->edgeAt ((float) faceX (2000.0)), -1);

    // Two close edges: the nearer one wins.
    rig.set (zr::id::xover1, 400.0f);
    rig.set (zr::id::xover2, 440.0f);
    const auto x1 = (float) faceX (400.0);
    const auto x2 = (float) faceX (440.0);
    ASSERT_LT (x2 - x1, 9.0f);
    EXPECT_EQ (rig.display->edgeAt (x2 - 0.5f), 2);
    EXPECT_EQ (rig.display->edgeAt (x1 + 0.5f), 1);
}

TEST (BandDisplay, EqualDistancesGoToTheLowerEdge)
{
    Rig rig;
    rig.set (zr::id::xover1, 500.0f);
    rig.set (zr::id::xover2, 500.0f);
    rig.set (zr::id::xover3, 5000.0f);
    rig.set (zr::id::highCut, 5000.0f);
    rig.render();

    for (float offset : { -4.0f, 0.0f, 3.0f })
    {
        EXPECT_EQ (rig.display->edgeAt ((float) faceX (500.0) + offset), 1) << offset;
        EXPECT_EQ (rig.display->edgeAt ((float) faceX (5000.0) + offset), 3) << offset;
    }
}

TEST (BandDisplay, NothingCanBeGrabbedWithoutAPlot)
{
    // Before the first paint every edge would sit at x = 0 on a zero-width axis.
    Rig rig;
    HostLog log;
    rig.processor.addListener (&log);

    for (int x : { 0, 1, 5 })
        EXPECT_EQ (rig.display->edgeAt ((float) x), -1);

    const auto before = rig.raw (zr::id::lowCut);
    rig.press (0);
    rig.drag (300);
    rig.release (300);
    EXPECT_EQ (rig.raw (zr::id::lowCut), before);
    EXPECT_TRUE (std::isfinite (rig.raw (zr::id::lowCut)));
    EXPECT_TRUE (log.events.empty());

    // A display too narrow for a plot behaves the same after painting.
    Rig narrow (60, 156);
    narrow.render();
    EXPECT_EQ (narrow.display->edgeAt (36.0f), -1);

    rig.processor.removeListener (&log);
}

TEST (BandDisplay, HoverLightsTheEdgeAndSetsTheCursor)
{
    Rig rig;
    rig.render();
    const auto x2 = (int) std::lround (faceX (742.0));

    rig.display->mouseMove (mouseAt (*rig.display, x2 + 3));
    EXPECT_EQ (rig.display->hoverEdge, 2);
    EXPECT_TRUE (rig.display->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    rig.display->mouseMove (mouseAt (*rig.display, x2 + 30));
    EXPECT_EQ (rig.display->hoverEdge, -1);
    EXPECT_TRUE (rig.display->getMouseCursor() == juce::MouseCursor());

    rig.display->mouseMove (mouseAt (*rig.display, x2));
    rig.display->mouseExit (mouseAt (*rig.display, x2));
    EXPECT_EQ (rig.display->hoverEdge, -1);
    // Leaving does not touch the cursor.
    EXPECT_TRUE (rig.display->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

TEST (BandDisplay, DraggingEachEdgeToBothEnds)
{
    // Default program edges: 25, 136, 742, 4046, 22000 Hz.
    struct Case
    {
        int edge;
        float start;
        int toX;
        double expected;
        const char* why;
    };
    const Case cases[] = {
        { 0, 25.0f, 0, 20.0, "bottom of the axis" },
        { 0, 25.0f, 590, 136.0 / 1.06, "below crossover 1" },
        { 1, 136.0f, 0, 30.0, "own range: 1.06 x 25 = 26.5 is below 30" },
        { 1, 136.0f, 590, 742.0 / 1.06, "below crossover 2" },
        { 2, 742.0f, 0, 136.0 * 1.06, "above crossover 1" },
        { 2, 742.0f, 590, 4046.0 / 1.06, "below crossover 3" },
        { 3, 4046.0f, 0, 742.0 * 1.06, "above crossover 2" },
        { 3, 4046.0f, 590, 16000.0, "own range: 22000 / 1.06 is above 16000" },
        { 4, 22000.0f, 0, 4046.0 * 1.06, "above crossover 3" },
        { 4, 22000.0f, 590, 22000.0, "top of the axis" },
        { 2, 742.0f, 325, faceHz (325), "free: the pointer's frequency" },
        { 2, 742.0f, 200, faceHz (200), "free: the pointer's frequency" },
    };

    for (auto& c : cases)
    {
        Rig rig;
        rig.render();
        const auto& id = zr::id::edges[(size_t) c.edge];
        ASSERT_NEAR (rig.raw (id), c.start, 0.01f);

        rig.press ((int) std::lround (faceX (c.start)));
        ASSERT_EQ (rig.display->dragEdge, c.edge) << c.why;
        rig.drag (c.toX);
        rig.release (c.toX);

        EXPECT_NEAR (rig.raw (id), c.expected, c.expected * 1.0e-4) << "edge " << c.edge << ": " << c.why;
        EXPECT_EQ (rig.display->dragEdge, -1);
    }
}

TEST (BandDisplay, CutEdgesAtTheAxisEndsReadOff)
{
    Rig rig;
    rig.render();

    rig.press ((int) std::lround (faceX (25.0)));
    rig.drag (-50);
    rig.release (-50);
    EXPECT_EQ (zr::BandDisplay::edgeLabel (0, rig.raw (zr::id::lowCut)), "OFF");

    rig.press ((int) std::lround (faceX (22000.0)));
    rig.drag (700);
    rig.release (700);
    EXPECT_EQ (zr::BandDisplay::edgeLabel (4, rig.raw (zr::id::highCut)), "OFF");

    struct Case
    {
        int edge;
        float hz;
        const char* text;
    };
    const Case cases[] = {
        { 0, 20.0f, "OFF" },     { 0, 20.5f, "OFF" },        { 0, 21.0f, "21 Hz" },
        { 4, 22000.0f, "OFF" },  { 4, 21900.0f, "OFF" },     { 4, 21899.0f, "21.9 kHz" },
        { 2, 742.0f, "742 Hz" }, { 3, 4046.0f, "4.05 kHz" }, { 1, 20.0f, "20 Hz" }, // only the cut edges switch off
    };
    for (auto& c : cases)
        EXPECT_EQ (zr::BandDisplay::edgeLabel (c.edge, c.hz), c.text) << c.edge << " " << c.hz;
}

TEST (BandDisplay, CrowdedNeighboursLetTheUpperLimitWinAndAreReadAfresh)
{
    Rig rig;
    rig.render();
    rig.set (zr::id::xover1, 700.0f);
    rig.set (zr::id::xover3, 750.0f);

    rig.press ((int) std::lround (faceX (742.0)));
    ASSERT_EQ (rig.display->dragEdge, 2);
    rig.drag (0);
    EXPECT_NEAR (rig.raw (zr::id::xover2), 750.0 / 1.06, 0.05); // not 1.06 x 700

    // The neighbours move during the drag; the next event sees them.
    rig.set (zr::id::xover1, 300.0f);
    rig.set (zr::id::xover3, 3000.0f);
    rig.drag (0);
    EXPECT_NEAR (rig.raw (zr::id::xover2), 318.0, 0.05);
    rig.release (0);
}

TEST (BandDisplay, EveryDragIsOneGesture)
{
    Rig rig;
    rig.render();
    HostLog log;
    rig.processor.addListener (&log);
    const auto xover2 = std::to_string (rig.parameterIndex (zr::id::xover2));
    const auto x2 = (int) std::lround (faceX (742.0));

    rig.press (x2);
    for (int x : { x2 - 10, x2 - 20, x2 - 30 })
        rig.drag (x);
    rig.release (x2 - 30);

    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin " + xover2);
    EXPECT_EQ (log.events.back(), "end " + xover2);
    EXPECT_EQ (log.count ("begin"), 1);
    EXPECT_EQ (log.count ("end"), 1);
    EXPECT_EQ (log.count ("value " + xover2), 3);

    // A release with no drag open, and a press away from every edge, send nothing.
    log.events.clear();
    rig.release (x2);
    const auto before = rig.raw (zr::id::xover2);
    rig.press ((int) std::lround (faceX (2000.0)));
    EXPECT_EQ (rig.display->dragEdge, -1);
    rig.drag (100);
    rig.drag (500);
    rig.release (500);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (rig.raw (zr::id::xover2), before);

    rig.processor.removeListener (&log);
}

TEST (BandDisplay, GesturesStayPairedWhenReleasesGoMissing)
{
    Rig rig;
    rig.render();
    HostLog log;
    rig.processor.addListener (&log);
    const auto lowCut = std::to_string (rig.parameterIndex (zr::id::lowCut));
    const auto xover3 = std::to_string (rig.parameterIndex (zr::id::xover3));

    // A second press without a release in between closes the first gesture.
    rig.press ((int) std::lround (faceX (25.0)));
    rig.press ((int) std::lround (faceX (4046.0)));
    EXPECT_EQ (rig.display->dragEdge, 3);
    rig.release (0);
    EXPECT_EQ (log.events,
               (std::vector<std::string> { "begin " + lowCut, "end " + lowCut, "begin " + xover3, "end " + xover3 }));

    // The display goes away in the middle of a drag.
    log.events.clear();
    rig.press ((int) std::lround (faceX (4046.0)));
    rig.drag (400);
    rig.display.reset();
    EXPECT_EQ (log.count ("begin"), 1);
    EXPECT_EQ (log.count ("end"), 1);
    EXPECT_EQ (log.events.back(), "end " + xover3);

    rig.processor.removeListener (&log);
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

// A handle that sits crossed with another moves from where it is: the first pixel of a drag
// moves it by a pixel, never to the far side of its neighbour.
TEST (BandDisplay, DraggingACrossedHandleMovesItFromWhereItSits)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, float>> set;
        float grabHz;
    };
    const Case cases[] {
        { "crossover 2 above crossover 3", { { zr::id::xover2, 3000.0f }, { zr::id::xover3, 1610.0f } }, 3000.0f },
        { "crossover 3 below crossover 2", { { zr::id::xover2, 3000.0f }, { zr::id::xover3, 1610.0f } }, 1610.0f },
        { "low cut above crossover 1", { { zr::id::lowCut, 300.0f } }, 300.0f },
        { "crossover 1 below the low cut", { { zr::id::lowCut, 300.0f } }, 136.0f },
        { "high cut below crossover 3", { { zr::id::highCut, 2000.0f } }, 2000.0f },
    };
    for (const auto& c : cases)
        for (const int step : { -1, 1 })
        {
            Rig rig;
            for (const auto& [id, hz] : c.set)
                rig.set (id, hz);
            rig.render();
            const auto x = (int) std::lround (faceX (c.grabHz));
            rig.press (x);
            ASSERT_GE (rig.display->dragEdge, 0) << c.what;
            const auto edge = zr::id::edges[(size_t) rig.display->dragEdge];
            ASSERT_NEAR (rig.raw (edge), c.grabHz, 0.01) << c.what;

            rig.drag (x + step);
            EXPECT_NEAR (rig.raw (edge), faceHz (x + step), faceHz (x + step) * 1e-4) << c.what << ", step " << step;
            rig.release (x + step);
        }

    // The crossed neighbour does not hold it, so it can be dragged back through; the other
    // still does: crossover 2 at 3 kHz runs down to 1.06 x crossover 1.
    Rig rig;
    rig.set (zr::id::xover2, 3000.0f);
    rig.set (zr::id::xover3, 1610.0f);
    rig.render();
    rig.press ((int) std::lround (faceX (3000.0)));
    rig.drag ((int) std::lround (faceX (1000.0)));
    EXPECT_NEAR (rig.raw (zr::id::xover2), faceHz ((int) std::lround (faceX (1000.0))), 0.5);
    rig.drag (0);
    EXPECT_NEAR (rig.raw (zr::id::xover2), 136.0 * 1.06, 0.05);
    rig.release (0);

    // Crossed closer than the gap the neighbours keep: still no jump.
    Rig close;
    close.set (zr::id::xover2, 1000.0f);
    close.set (zr::id::xover3, 980.0f);
    close.render();
    const auto x = (int) std::lround (faceX (1000.0));
    close.press (x);
    ASSERT_EQ (close.display->dragEdge, 2);
    for (const int to : { x - 1, x + 1, x + 10 })
    {
        close.drag (to);
        EXPECT_NEAR (close.raw (zr::id::xover2), faceHz (to), 0.5) << to - x;
    }
    close.release (x + 10);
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

namespace
{
// A rendered display whose host events are logged from the start.
struct LoggedRig : Rig
{
    HostLog log;
    LoggedRig()
    {
        render();
        processor.addListener (&log);
    }
    ~LoggedRig() { processor.removeListener (&log); }
};

// Where an edge sits on the face display's axis, as a fraction of its length.
double axisT (double hz) { return std::log (hz / 20.0) / std::log (1100.0); }

juce::MouseEvent wheelEvent (juce::Component& c, int x, juce::ModifierKeys mods)
{
    const juce::Point<float> pos { (float) x, 80.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, juce::Time(), pos, juce::Time(), 1, false);
}
} // namespace

TEST (BandDisplay, WheelMovesTheHoveredEdgeShiftForFineOneGestureEach)
{
    LoggedRig rig;
    auto& log = rig.log;
    const auto xover2 = std::to_string (rig.parameterIndex (zr::id::xover2));
    const auto x2 = (int) std::lround (faceX (742.0));
    rig.display->mouseMove (mouseAt (*rig.display, x2));

    juce::MouseWheelDetails notch {};
    notch.deltaY = 0.2f;
    rig.display->mouseWheelMove (wheelEvent (*rig.display, x2, {}), notch);
    const auto coarse = axisT (rig.raw (zr::id::xover2)) - axisT (742.0);
    EXPECT_NEAR (coarse, 0.2 * 0.075, 1e-3); // up a little over a hundredth of the axis
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin " + xover2, "value " + xover2, "end " + xover2 }));

    const auto before = rig.raw (zr::id::xover2);
    notch.deltaY = -0.2f;
    rig.display->mouseWheelMove (wheelEvent (*rig.display, x2, juce::ModifierKeys::shiftModifier), notch);
    EXPECT_NEAR (axisT (rig.raw (zr::id::xover2)) - axisT (before), -0.1 * coarse, 1e-4);
    EXPECT_EQ (log.count ("begin"), 2);
    EXPECT_EQ (log.count ("end"), 2);

    // Turning hard stops at the neighbour, as a drag does; away from every edge nothing moves.
    notch.deltaY = 50.0f;
    rig.display->mouseWheelMove (wheelEvent (*rig.display, x2, {}), notch);
    EXPECT_NEAR (rig.raw (zr::id::xover2), 4046.0f / 1.06f, 0.5f);
    log.events.clear();
    rig.display->mouseExit (mouseAt (*rig.display, 0));
    rig.display->mouseWheelMove (wheelEvent (*rig.display, (int) std::lround (faceX (2000.0)), {}), notch);
    EXPECT_TRUE (log.events.empty());
}

TEST (BandDisplay, DoubleClickPutsAnEdgeBackToItsDefault)
{
    LoggedRig rig;
    auto& log = rig.log;
    rig.set (zr::id::xover3, 9000.0f);
    rig.set (zr::id::lowCut, 300.0f);
    log.events.clear();
    const auto xover3 = std::to_string (rig.parameterIndex (zr::id::xover3));

    // As the toolkit delivers it: press, release, press, double-click, release. One gesture per
    // press; the reset lands inside the second.
    const auto x = (int) std::lround (faceX (9000.0));
    rig.press (x);
    rig.release (x);
    rig.press (x);
    rig.display->mouseDoubleClick (mouseAt (*rig.display, x));
    rig.release (x);
    EXPECT_NEAR (rig.raw (zr::id::xover3), 4046.0f, 0.5f);
    EXPECT_EQ (log.count ("begin"), 2);
    EXPECT_EQ (log.count ("end"), 2);
    EXPECT_EQ (log.events.back(), "end " + xover3);

    // Alone, it is a gesture of its own.
    log.events.clear();
    rig.display->mouseDoubleClick (mouseAt (*rig.display, (int) std::lround (faceX (300.0))));
    EXPECT_NEAR (rig.raw (zr::id::lowCut), 25.0f, 0.01f);
    EXPECT_EQ (log.count ("begin"), 1);
    EXPECT_EQ (log.count ("end"), 1);
}

TEST (BandDisplay, KeysChooseAndMoveTheFocusedEdge)
{
    LoggedRig rig;
    auto& log = rig.log;
    using K = juce::KeyPress;

    EXPECT_TRUE (rig.display->getWantsKeyboardFocus());
    rig.display->focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (rig.display->hoverEdge, rig.display->focusEdge); // lit, with its read-out

    // Up picks the next edge to the right; Right moves it up by a hundredth of the axis.
    rig.display->focusEdge = 2;
    EXPECT_TRUE (rig.display->keyPressed (K (K::upKey)));
    EXPECT_EQ (rig.display->focusEdge, 3);
    EXPECT_EQ (rig.display->hoverEdge, 3);
    EXPECT_TRUE (rig.display->keyPressed (K (K::rightKey)));
    EXPECT_NEAR (axisT (rig.raw (zr::id::xover3)) - axisT (4046.0), 0.01, 1e-4);
    EXPECT_TRUE (rig.display->keyPressed (K (K::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (axisT (rig.raw (zr::id::xover3)) - axisT (4046.0), 0.009, 1e-4);
    EXPECT_EQ (log.count ("begin"), 2);
    EXPECT_EQ (log.count ("end"), 2);

    // Down stops at the low cut; Tab is the face's.
    for (int i = 0; i < 6; ++i)
        rig.display->keyPressed (K (K::downKey));
    EXPECT_EQ (rig.display->focusEdge, 0);
    EXPECT_FALSE (rig.display->keyPressed (K (K::tabKey)));

    rig.display->focusLost (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (rig.display->hoverEdge, -1);
}
