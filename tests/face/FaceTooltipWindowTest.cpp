// The face's tips on a showing editor: when they appear, what lamps say, and where tips sit.
#include "support/ShownEditorSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    // This fixture runs the tip window on a clock the tests hold, nowMs, so no test waits in real
    // time. arriveAt moves the pointer and lets the window look without time passing; restFor
    // advances the clock, lets it look again and returns what is shown. A rest is therefore
    // counted from the arrival, and successive restFor calls add up.
    class FaceTooltips : public editortest::ShownEditorFixture
    {
    protected:
        void SetUp() override
        {
            ShownEditorFixture::SetUp();
            // The base set-up can end without a window; focus and clock are then left alone.
            if (editor->getPeer() == nullptr)
                return;
            // The application in front, as when the user works in it: tips show only then.
            peer().grabFocus();
            // The lambda reads nowMs at each call, so advancing the member is enough. It belongs
            // to this editor's tip window, and a test that builds a new editor must install it
            // again.
            tips().clock = [this] { return nowMs; };
        }

        // Looked up through the editor each time, so it stays right after a test replaces the
        // editor; a reference kept across the replacement would dangle.
        FaceTooltipWindow& tips() { return editor->tooltips; }

        // The pointer goes to a point of the face, and the tip window looks at once.
        void arriveAt (juce::Point<float> facePoint)
        {
            moveTo (facePoint);
            tips().update (nowMs);
        }
        // The pointer rests; the tip window looks after this long.
        juce::String restFor (double ms)
        {
            // The clock moves before the window looks. A rest of 0 just asks what shows now, and a
            // hidden window reads as "" whatever text it last held.
            nowMs += ms;
            tips().update (nowMs);
            return tips().isVisible() ? tips().shownTip() : juce::String();
        }

        // Twenty units above the knob's centre, which keeps the point on the dial and off the
        // caption at the bottom.
        juce::Point<float> dialOf (Knob& k) { return k.getBounds().toFloat().getCentre().translated (0.0f, -20.0f); }

        double nowMs = 50000.0;
        const juce::Point<float> bareFace { 700.0f, 40.0f };
    };

    struct Spot
    {
        juce::Point<float> at;
        const char* tip;
    };

    TEST_F (FaceTooltips, ATipAppearsAfterSevenHundredMillisecondsOfRestAndGoesWithThePointer)
    {
        const Spot spots[] {
            { { 100, 480 }, "Band 1 Drive  (double-click to reset)" },
            { { 77, 700 }, "Band 1 Solo" },
            { { 700, 73 }, "Factory program" },
            { { 864, 310 }, "Clip: output reached 0 dBFS" },
            { { 325, 200 }, "Band edges: drag, or turn the wheel (Shift for fine); double-click resets" },
        };
        for (const auto& s : spots)
        {
            arriveAt (bareFace);
            // Two seconds on the bare face show that it has no tip and that none is left over from
            // the previous spot.
            EXPECT_EQ (restFor (2000.0), "");
            arriveAt (s.at);
            EXPECT_EQ (restFor (300.0), "") << s.tip;
            // The rests add up: the tip is still absent 300 ms after arrival and present at 1000
            // ms.
            EXPECT_EQ (restFor (700.0), s.tip);
        }
        arriveAt (bareFace);
        EXPECT_FALSE (tips().isVisible());
    }

    TEST_F (FaceTooltips, NoTipUntilThePointerHasMovedOntoAControl)
    {
        // A window opening under a still pointer: the old window gives way to a new one in the
        // same place, and the window system reports the pointer where it already was.
        auto& shape4 = *face().widgets().knobs[7 + 4 * 3 + 1];
        // The index is 7 + 12 + 1 = 20: band 1's drive is knob 7, each band takes four, and this
        // is band 4's second. The name check stops the test here if the knobs are reordered.
        ASSERT_EQ (shape4.slider.getName(), "shape4");
        // The point is copied out now because shape4 refers into the editor that is about to be
        // destroyed.
        const auto at = dialOf (shape4);
        moveTo (at);
        editor->removeFromDesktop();
        // Without this reset the assignment below would build the new editor while the old one
        // still existed, leaving two on one processor for a moment.
        editor.reset();
        editor = std::make_unique<ZR4Editor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        peer().grabFocus();
        tips().clock = [this] { return nowMs; };
        // The event goes straight to the new peer instead of through moveTo, so the pointer is
        // reported where it already was and is not moved.
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onEditor (at), {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, nextTime());
        tips().update (nowMs);
        EXPECT_EQ (restFor (2000.0), "");
        EXPECT_EQ (restFor (2000.0), "");

        // Once the user moves it there, the tip comes as usual.
        arriveAt (at.translated (6.0f, 0.0f));
        EXPECT_EQ (restFor (1000.0), "Band 4 Shape  (double-click to reset)");
    }

    TEST_F (FaceTooltips, AWheelTurnOrAClickPutsTheTipAwayUntilThePointerMoves)
    {
        const juce::Point<float> plot { 325.0f, 200.0f };
        arriveAt (plot);
        // A tip must be showing first, or its absence after the wheel turn would prove nothing.
        ASSERT_NE (restFor (1000.0), "");
        wheel (plot);
        // No time passes here, so the wheel itself must have put the tip away; the next line shows
        // that resting on does not bring it back.
        EXPECT_EQ (restFor (0.0), "");
        EXPECT_EQ (restFor (2000.0), "");
        arriveAt (plot.translated (10.0f, 0.0f));
        EXPECT_NE (restFor (1000.0), "");
        // The click lands exactly where the pointer rests, so no movement can bring the tip back.
        click (plot.translated (10.0f, 0.0f));
        EXPECT_EQ (restFor (2000.0), "");
    }

    TEST_F (FaceTooltips, LampTipsSayWhatTheLampShows)
    {
        struct Case
        {
            const char* id;
            juce::Point<float> lamp;
            const char* dark;
            const char* lit;
        };
        const Case cases[] { { "solo1", { 52, 710 }, "Band 1 solo: off", "Band 1 soloed" },
                             { "mute4", { 770, 710 }, "Band 4 mute: off", "Band 4 muted" } };
        for (const auto& c : cases)
        {
            arriveAt (c.lamp);
            EXPECT_EQ (restFor (1000.0), c.dark);
            arriveAt (bareFace);
            // The value changes while the pointer is away, so the lit text is read on a fresh
            // arrival. Nothing is set back afterwards: mute4 is tried with band 1 still soloed.
            editortest::setParam (processor, c.id, 1.0f);
            // Ticking the face by hand moves it on one step of 0.033 s without relying on a timer
            // to fire.
            face().tick (0.033f);
            arriveAt (c.lamp);
            EXPECT_EQ (restFor (1000.0), c.lit);
            arriveAt (bareFace);
        }
    }

    TEST_F (FaceTooltips, TipsSitBesideTheirControlsClearOfEveryKnobAndTheBandDisplay)
    {
        // getBounds is relative to a component's parent, so this holds for direct children of the
        // face. The result is in editor coordinates, the ones the tip's bounds are compared in.
        auto onEditorArea = [&] (juce::Component& c) { return editor->getLocalArea (&face(), c.getBounds()); };
        // The two halves use different coordinates: the pointer is in face units, as arriveAt
        // takes it, and the control's area is in the editor's.
        std::vector<std::pair<juce::Point<float>, juce::Rectangle<int>>> spots; // pointer, its control
        for (auto& k : face().widgets().knobs)
        {
            spots.push_back ({ dialOf (*k), onEditorArea (*k) });
            spots.push_back (
                { { (float) k->getBounds().getCentreX(), (float) k->getBottom() - 8.0f }, onEditorArea (*k) });
        }
        auto& display = face().widgets().bandDisplay;
        // Three columns by three rows give nine points over the display, near its edges as well as
        // its middle, because a tip has to avoid the whole display wherever the pointer is.
        for (auto x : { 60.0f, 325.0f, 590.0f })
            for (auto y : { 150.0f, 200.0f, 270.0f })
                spots.push_back ({ { x, y }, onEditorArea (display) });
        for (auto& s : face().widgets().switches)
            spots.push_back ({ s->getBounds().toFloat().getCentre(), onEditorArea (*s) });
        for (auto& l : face().widgets().soloLamps)
            spots.push_back ({ l->getBounds().toFloat().getCentre(), onEditorArea (*l) });
        spots.push_back ({ face().widgets().programBox.getBounds().toFloat().getCentre(),
                           onEditorArea (face().widgets().programBox) });

        for (const auto& [at, control] : spots)
        {
            arriveAt (bareFace);
            restFor (1000.0);
            arriveAt (at);
            // This has to stop the test: with no tip showing, the bounds read next would not be
            // those of a placed tip.
            ASSERT_NE (restFor (1000.0), "") << at.toString();
            const auto tip = tips().getBounds();
            EXPECT_TRUE (editor->getLocalBounds().contains (tip)) << at.toString() << " " << tip.toString();
            // The control's own area is checked apart from the knobs and the display because
            // switches, lamps and the program box are in neither. Areas that merely touch do not
            // count as intersecting.
            EXPECT_FALSE (tip.intersects (control)) << at.toString() << " " << tip.toString();
            EXPECT_FALSE (tip.intersects (onEditorArea (display))) << at.toString() << " " << tip.toString();
            for (auto& k : face().widgets().knobs)
                EXPECT_FALSE (tip.intersects (onEditorArea (*k)))
                    << at.toString() << " " << tip.toString() << " over " << k->slider.getName();
        }
    }
} // namespace
} // namespace zr
