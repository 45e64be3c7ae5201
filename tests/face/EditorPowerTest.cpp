// The power lamp on a showing face, driven through the window's own pointer and key
// events: the bypass it switches, what the host hears, undo and focus.
#include "support/ShownFaceFixture.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    // Each test reads the bypass parameter's value and the host's gesture counts, which are looked
    // up by parameter index.
    class EditorPower : public editortest::ShownFaceFixture
    {
    protected:
        float bypass() { return raw ("bypass"); }
        int bypassIndex() { return indexOf ("bypass"); }
        // getBounds is relative to the lamp's parent, so this point is right only while clickAt
        // takes that same coordinate space.
        juce::Point<float> lampCentre() { return face().widgets().powerLamp.getBounds().toFloat().getCentre(); }
    };

    TEST_F (EditorPower, AClickOnTheLampBypassesAsOneGestureAndUndoTakesItBack)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        // JUCE maps commandModifier to Cmd on macOS and to Ctrl elsewhere, so the undo key below
        // fits each platform.
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        auto& lamp = face().widgets().powerLamp;
        ASSERT_EQ (bypass(), 0.0f);
        EXPECT_TRUE (editortest::lit (lamp));
        EXPECT_EQ (lamp.getTitle(), "Power lamp");
        EXPECT_EQ (lamp.getTooltip(), "Power: lit while processing; click to bypass");

        clickAt (lampCentre());
        EXPECT_EQ (bypass(), 1.0f);
        // One begin, one change and one end make the click a single gesture; an extra notification
        // would show here as a 2.
        EXPECT_EQ (host.begun[bypassIndex()], 1);
        EXPECT_EQ (host.ended[bypassIndex()], 1);
        EXPECT_EQ (host.changed[bypassIndex()], 1);
        // The parameter has already moved, but the lamp and its tooltip are read only after a tick
        // of 33 ms, about one frame at 30 Hz.
        face().tick (0.033f);
        EXPECT_FALSE (editortest::lit (lamp)) << "dark while bypassed";
        EXPECT_EQ (lamp.getTooltip(), "Bypassed: click to process again");

        EXPECT_TRUE (press (juce::KeyPress ('z', ctrl, 0)));
        EXPECT_EQ (bypass(), 0.0f) << "one undo step";
        face().tick (0.033f);
        EXPECT_TRUE (editortest::lit (lamp));

        // The host bypassing lights it down too.
        editortest::setParam (processor, "bypass", 1.0f);
        face().tick (0.033f);
        EXPECT_FALSE (editortest::lit (lamp));
        editortest::setParam (processor, "bypass", 0.0f);
        face().tick (0.033f);
        EXPECT_TRUE (editortest::lit (lamp));
    }

    TEST_F (EditorPower, TabReachesTheLampAfterTheLeverAndSpaceOrReturnToggleIt)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        face().widgets().qualityLever.grabKeyboardFocus();
        ASSERT_TRUE (face().widgets().qualityLever.hasKeyboardFocus (false));
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        // This must hold before going on, because the key presses below act on whatever has the
        // focus.
        ASSERT_TRUE (face().widgets().powerLamp.hasKeyboardFocus (false)) << "Tab went elsewhere";

        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_EQ (bypass(), 1.0f);
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_EQ (bypass(), 0.0f);
        // The counts add up over the test: one gesture for space and one for return. Equal begins
        // and ends show that no gesture was left open.
        EXPECT_EQ (host.begun[bypassIndex()], 2);
        EXPECT_EQ (host.ended[bypassIndex()], 2);
    }
} // namespace
} // namespace zr
