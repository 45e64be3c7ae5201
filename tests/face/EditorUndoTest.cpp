// Undo on a showing editor, as a user meets it: one Ctrl+Z takes back a whole drag, and a
// whole burst of wheel notches, on a knob or a band edge; one pressed during a drag waits for
// its end.
#include "support/ShownEditorSupport.h"
#include "state/ParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace zr
{
namespace
{
    class EditorUndo : public editortest::ShownEditorFixture
    {
    protected:
        void SetUp() override
        {
            ShownEditorFixture::SetUp();
            if (editor->getPeer() == nullptr)
                return;
            editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); // the display learns its axis
            face().undoHistory().clock = [this] { return nowMs; };
        }

        juce::Point<float> dialOf (const char* id)
        {
            return knob (id).getBounds().toFloat().getCentre().translated (0.0f, -20.0f);
        }
        juce::Point<float> edgePoint (int edge)
        {
            auto& display = face().widgets().bandDisplay;
            return { (float) display.getX() + display.xOf (raw (id::edges[(size_t) edge].toRawUTF8())),
                     (float) display.getY() + display.plot.getCentreY() };
        }

        // The history's clock, in milliseconds.
        double nowMs = 10000.0;
    };

    // The edge index is the position in id::edges, such as 2 for xover2; knobs carry -1 and never
    // use it.
    struct Control
    {
        const char* id;
        bool edge; // a band edge on the display, else a knob
        int edgeIndex;
    };
    const Control controls[] {
        { "drive1", false, -1 }, { "level2", false, -1 }, { "xover2", true, 2 }, { "lowCut", true, 0 }
    };

    TEST_F (EditorUndo, OneUndoAfterADragRestoresTheValueBeforeIt)
    {
        for (const auto& c : controls)
        {
            const auto before = raw (c.id);
            const auto start = c.edge ? edgePoint (c.edgeIndex) : dialOf (c.id);
            // Up raises a knob, right raises an edge.
            const auto step = c.edge ? juce::Point<float> (12.0f, 0.0f) : juce::Point<float> (0.0f, -12.0f);
            moveTo (start);
            press (start);
            for (int n = 1; n <= 6; ++n)
                dragTo (start + step * (float) n);
            release (start + step * 6.0f);
            ASSERT_GT (std::abs (raw (c.id) - before), 1e-3f * std::abs (before) + 1e-3f) << c.id;

            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_NEAR (raw (c.id), before, 1e-3f * std::abs (before) + 1e-4f) << c.id;
            EXPECT_FALSE (face().undoHistory().canUndo()) << c.id;
            moveTo ({ 700.0f, 40.0f });
        }
    }

    // Ctrl+Z in the middle of a drag waits for the drag's end, then takes back that drag: never
    // the step before it, and nothing while the control is still moving.
    TEST_F (EditorUndo, UndoDuringADragWaitsForItsEndAndTakesBackThatDragOnly)
    {
        for (const auto& c : controls)
        {
            const int program = processor.getCurrentProgram();
            click (face().widgets().nextButton.getBounds().toFloat().getCentre());
            ASSERT_EQ (processor.getCurrentProgram(), program + 1) << c.id;

            const auto before = raw (c.id);
            const auto start = c.edge ? edgePoint (c.edgeIndex) : dialOf (c.id);
            const auto step = c.edge ? juce::Point<float> (12.0f, 0.0f) : juce::Point<float> (0.0f, -12.0f);
            moveTo (start);
            press (start);
            for (int n = 1; n <= 3; ++n)
                dragTo (start + step * (float) n);
            const auto midway = raw (c.id);
            ASSERT_GT (std::abs (midway - before), 1e-3f * std::abs (before) + 1e-3f) << c.id;

            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_EQ (processor.getCurrentProgram(), program + 1) << c.id << ": the step before the drag";
            // Where the drag has it, give or take a late report of the real pointer (a busy
            // server can deliver one during the key, re-reading the same point): nowhere near
            // the value before it.
            EXPECT_NEAR (raw (c.id), midway, 0.1f * std::abs (midway - before))
                << c.id << ": undone under the moving control";
            // The drag goes on (back the way it came: a neighbour may hold an edge further on).
            for (int n = 2; n >= 1; --n)
                dragTo (start + step * (float) n);
            EXPECT_GT (std::abs (raw (c.id) - midway), 1e-3f * std::abs (midway) + 1e-3f) << c.id;
            release (start + step);

            EXPECT_NEAR (raw (c.id), before, 1e-3f * std::abs (before) + 1e-4f) << c.id << ": the drag taken back";
            EXPECT_EQ (processor.getCurrentProgram(), program + 1) << c.id;
            // The program change is the next step back.
            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_EQ (processor.getCurrentProgram(), program) << c.id;
            EXPECT_FALSE (face().undoHistory().canUndo()) << c.id;
            moveTo ({ 700.0f, 40.0f });
        }

        // A press that moves nothing makes no step, and the undo it held takes back nothing older.
        click (face().widgets().nextButton.getBounds().toFloat().getCentre());
        const int program = processor.getCurrentProgram();
        const auto dial = dialOf ("drive1");
        moveTo (dial);
        press (dial);
        EXPECT_TRUE (undoKey());
        release (dial);
        EXPECT_EQ (processor.getCurrentProgram(), program);
        EXPECT_TRUE (face().undoHistory().canUndo());
    }

    TEST_F (EditorUndo, AWheelBurstIsOneUndoStepAndAPauseStartsTheNext)
    {
        for (const auto& c : controls)
        {
            const auto at = c.edge ? edgePoint (c.edgeIndex) : dialOf (c.id);
            auto burst = [&] {
                for (int n = 0; n < 6; ++n)
                {
                    nowMs += 120.0;
                    wheel (at);
                }
            };
            moveTo (at);
            // The keyboard in the face, where Ctrl+Z reaches the history.
            (c.edge ? static_cast<juce::Component&> (face().widgets().bandDisplay) : knob (c.id).slider)
                .grabKeyboardFocus();

            const auto before = raw (c.id);
            burst();
            const auto afterFirst = raw (c.id);
            ASSERT_GT (std::abs (afterFirst - before), 1e-3f * std::abs (before)) << c.id;
            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_NEAR (raw (c.id), before, 1e-3f * std::abs (before) + 1e-4f) << c.id;
            EXPECT_FALSE (face().undoHistory().canUndo()) << c.id;

            // Two bursts with more than half a second between them: two steps.
            burst();
            nowMs += 700.0;
            burst();
            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_NEAR (raw (c.id), afterFirst, 1e-3f * std::abs (afterFirst) + 1e-4f) << c.id;
            EXPECT_TRUE (undoKey()) << c.id;
            EXPECT_NEAR (raw (c.id), before, 1e-3f * std::abs (before) + 1e-4f) << c.id;
            EXPECT_FALSE (face().undoHistory().canUndo()) << c.id;
            moveTo ({ 700.0f, 40.0f });
        }
    }

    // The clock stands still throughout, so no pause can part the two notches; only the key step
    // between them can. Three undos then walk back through the key's value and the first notch's
    // value to the starting 0.
    TEST_F (EditorUndo, AKeyStepBetweenNotchesEndsTheBurst)
    {
        auto& drive = knob ("drive1");
        const auto at = dialOf ("drive1");
        moveTo (at);
        drive.slider.grabKeyboardFocus();
        wheel (at);
        const auto afterNotch = raw ("drive1");
        key (juce::KeyPress::upKey);
        const auto afterKey = raw ("drive1");
        wheel (at);
        EXPECT_TRUE (undoKey());
        EXPECT_NEAR (raw ("drive1"), afterKey, 1e-4f);
        EXPECT_TRUE (undoKey());
        EXPECT_NEAR (raw ("drive1"), afterNotch, 1e-4f);
        EXPECT_TRUE (undoKey());
        EXPECT_NEAR (raw ("drive1"), 0.0f, 1e-4f);
    }

    // A gesture a host's thread opened just before the key is still on its way to the face:
    // the undo waits for it as for a drag, and never takes back the program change before it.
    TEST_F (EditorUndo, AnUndoWaitsForAGestureAnotherThreadOpenedJustBefore)
    {
        face().widgets().programBox.setSelectedItemIndex (3, juce::sendNotificationSync);
        ASSERT_EQ (processor.getCurrentProgram(), 3);
        face().widgets().programBox.grabKeyboardFocus();

        auto* drive = processor.apvts.getParameter ("drive2");
        const auto before = drive->getValue();
        const auto onAnotherThread = [] (auto&& fn) { std::thread (fn).join(); };
        onAnotherThread ([&] {
            drive->beginChangeGesture();
            drive->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, before + 0.25f));
        });
        EXPECT_TRUE (undoKey()); // no message loop between: the begin is still queued
        EXPECT_EQ (processor.getCurrentProgram(), 3) << "the step before the open gesture";

        onAnotherThread ([&] { drive->endChangeGesture(); });
        deliverPendingMessages();
        deliverPendingMessages();
        EXPECT_NEAR (drive->getValue(), before, 1e-6f) << "the gesture taken back once it ended";
        EXPECT_EQ (processor.getCurrentProgram(), 3);
    }

    TEST_F (EditorUndo, UndoingAProgramChangeKeepsTheWindowAtItsSize)
    {
        face().widgets().programBox.setSelectedItemIndex (5, juce::sendNotificationSync);
        ASSERT_EQ (processor.getCurrentProgram(), 5);
        editor->setSize (1400, 950); // resized after the change
        ASSERT_EQ (processor.editorSize(), juce::Point<int> (1400, 950));

        face().widgets().programBox.grabKeyboardFocus();
        EXPECT_TRUE (undoKey());
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.editorSize(), juce::Point<int> (1400, 950));
        EXPECT_TRUE (key ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
        EXPECT_EQ (processor.getCurrentProgram(), 5);
        EXPECT_EQ (processor.editorSize(), juce::Point<int> (1400, 950));
    }
} // namespace
} // namespace zr
