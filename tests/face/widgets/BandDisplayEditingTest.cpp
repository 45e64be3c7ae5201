#include "face/widgets/BandDisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace zr::banddisplaytest;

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
