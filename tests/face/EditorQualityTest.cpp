// The quality lever on a showing face, driven through the window's own pointer and key
// events: what it sets, what the host hears, undo, focus, and where it sits.
#include "support/ShownFaceFixture.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    // The parameter reads 0 for standard and 1 for High. The tests compare it with the lever's
    // toggle state, the lamp and the host's gesture counts.
    class EditorQuality : public editortest::ShownFaceFixture
    {
    protected:
        float quality() { return raw ("quality"); }
        int qualityIndex() { return indexOf ("quality"); }
        juce::Point<float> leverCentre() { return face().widgets().qualityLever.getBounds().toFloat().getCentre(); }
    };

    TEST_F (EditorQuality, AClickOnTheLeverSwitchesTheModeAsOneGestureAndUndoTakesItBack)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        ASSERT_EQ (quality(), 0.0f);
        EXPECT_FALSE (editortest::lit (face().widgets().qualityLamp));

        clickAt (leverCentre());
        EXPECT_EQ (quality(), 1.0f);
        EXPECT_EQ (host.begun[qualityIndex()], 1);
        EXPECT_EQ (host.ended[qualityIndex()], 1);
        EXPECT_EQ (host.changed[qualityIndex()], 1);
        // The host has heard the change by now; the lamp and the lever's toggle state are checked
        // after the tick that brings the face into step.
        face().tick (0.033f);
        EXPECT_TRUE (editortest::lit (face().widgets().qualityLamp));
        EXPECT_TRUE (face().widgets().qualityLever.getToggleState());

        // Clicks on the lamp and the captions beside the lever do nothing.
        for (const auto& at : { face().widgets().qualityLamp.getBounds().toFloat().getCentre(),
                                juce::Point<float> (995, 48), juce::Point<float> (940, 29) })
        {
            // The fixed points fall inside captions: (995, 48) in HIGH and (940, 29) in QUALITY.
            // Both miss the lever, which spans x 944 to 974 and y 42 to 94.
            clickAt (at);
            EXPECT_EQ (quality(), 1.0f) << at.toString();
        }

        // A single undo gets back to 0, so the three clicks beside the lever left no undo steps of
        // their own.
        EXPECT_TRUE (press (juce::KeyPress ('z', ctrl, 0)));
        EXPECT_EQ (quality(), 0.0f);
        face().tick (0.033f);
        EXPECT_FALSE (editortest::lit (face().widgets().qualityLamp));
        EXPECT_FALSE (face().widgets().qualityLever.getToggleState());
        EXPECT_TRUE (press (juce::KeyPress ('y', ctrl, 0)));
        EXPECT_EQ (quality(), 1.0f);

        // The host setting it moves the lever and the lamp.
        editortest::setParam (processor, "quality", 0.0f);
        face().tick (0.033f);
        EXPECT_FALSE (face().widgets().qualityLever.getToggleState());
        EXPECT_FALSE (editortest::lit (face().widgets().qualityLamp));
    }

    TEST_F (EditorQuality, TabReachesTheLeverAfterTheProgramRowAndKeysThrowIt)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        face().widgets().nextButton.grabKeyboardFocus();
        ASSERT_TRUE (face().widgets().nextButton.hasKeyboardFocus (false));
        // Past the A/B row's three stops.
        for (auto* stop : std::initializer_list<juce::Component*> {
                 &face().widgets().slotALamp, &face().widgets().copyButton, &face().widgets().slotBLamp })
        {
            // Each stop is checked before the next Tab, so a change in the focus order fails at
            // the stop where it happens.
            EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
            ASSERT_TRUE (stop->hasKeyboardFocus (false)) << "Tab went elsewhere";
        }
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        ASSERT_TRUE (face().widgets().qualityLever.hasKeyboardFocus (false)) << "Tab went elsewhere";

        struct Step
        {
            int key;
            float after;
            int gestures; // gestures the host has heard so far
        };
        // Up and down each set a fixed position, so repeating one changes nothing and adds no
        // gesture: two ups leave the count at 1. Space and return toggle, so each adds one. The
        // rows depend on their order, since every count includes the earlier gestures.
        const Step steps[] {
            { juce::KeyPress::upKey, 1.0f, 1 },    { juce::KeyPress::upKey, 1.0f, 1 },
            { juce::KeyPress::downKey, 0.0f, 2 },  { juce::KeyPress::downKey, 0.0f, 2 },
            { juce::KeyPress::spaceKey, 1.0f, 3 }, { juce::KeyPress::returnKey, 0.0f, 4 },
        };
        for (const auto& s : steps)
        {
            // The key must be taken even when the lever is already at that end, as with the second
            // up.
            EXPECT_TRUE (press (juce::KeyPress (s.key)));
            EXPECT_EQ (quality(), s.after) << "key " << s.key;
            EXPECT_EQ (host.begun[qualityIndex()], s.gestures) << "key " << s.key;
            EXPECT_EQ (host.ended[qualityIndex()], s.gestures) << "key " << s.key;
        }
        // A key with no use here must be reported as not handled.
        EXPECT_FALSE (press (juce::KeyPress ('q')));
    }

    TEST_F (EditorQuality, TheLeverIsNamedTippedAndPlacedWhereNothingElseIs)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        // JUCE creates an accessibility handler only for a component in a native window, so this
        // needs the face to be on show.
        auto* handler = face().widgets().qualityLever.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getTitle(), "Quality");
        EXPECT_EQ (face().widgets().qualityLever.getTooltip(),
                   "Quality: High keeps the distortion clean at any drive, and adds latency and CPU");
        // The lamp's tip is asked of the face by position, so the point must be in the face's own
        // coordinates.
        EXPECT_EQ (face().tooltipAt (face().widgets().qualityLamp.getBounds().getCentre()),
                   "Lit: High quality, with more latency and CPU");

        // The lamp ends at x 938, leaving 6 pixels before the lever at 944. Both are centred on y
        // 68: 42 + 26 and 56 + 12.
        EXPECT_EQ (face().widgets().qualityLever.getBounds(), juce::Rectangle<int> (944, 42, 30, 52));
        EXPECT_EQ (face().widgets().qualityLamp.getBounds(), juce::Rectangle<int> (914, 56, 24, 24));
        EXPECT_EQ (face().widgets().qualityLamp.colour, ui::phosphor);
        const auto& captions = face().widgets().captions;
        // The loop below reads captions 11 to 13 by position, so the size is asserted first.
        // Adding or reordering captions means updating these indices.
        ASSERT_EQ (captions.size(), 15u);
        const char* texts[] { "QUALITY", "HIGH", "STD" };
        const juce::Rectangle<float> areas[] { { 914, 19, 104, 20 }, { 977, 38, 44, 20 }, { 977, 78, 44, 20 } };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (captions[11 + i].text, texts[i]);
            EXPECT_EQ (captions[11 + i].area, areas[i]);
            EXPECT_EQ (captions[11 + i].colour, ui::silk);
        }

        // The corner it takes is its own: no other control reaches into it.
        const auto corner = juce::Rectangle<int> (906, 19, 115, 80);
        // The corner spans x 906 to 1021 and y 19 to 99, enough to hold the lever, the lamp and
        // all three captions. Hidden children are tested too, as getChildren does not filter by
        // visibility.
        for (auto* child : face().getChildren())
        {
            if (child == &face().widgets().qualityLever || child == &face().widgets().qualityLamp)
                continue;
            // Rectangles that only share an edge do not intersect, so a control ending exactly at
            // x 906 still passes.
            EXPECT_FALSE (child->getBounds().intersects (corner))
                << child->getName() << " " << child->getBounds().toString();
        }
    }
} // namespace
} // namespace zr
