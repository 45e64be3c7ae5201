// The delta switch on a showing face, driven through the window's own pointer events: where
// it sits, what it is called, the one gesture a click makes and undo.
#include "support/ShownFaceFixture.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    // Compares the lever's place and texts with fixed numbers, then follows one throw from the
    // pointer to the parameter, to the gesture counts kept by the host, and back by the undo key.
    // Parameter and toggle state are checked separately, because one could change without the
    // other.
    class EditorDelta : public editortest::ShownFaceFixture
    {
    protected:
        float delta() { return raw ("delta"); }
        // Key into the host's gesture counts.
        int deltaIndex() { return indexOf ("delta"); }
    };

    TEST_F (EditorDelta, TheSwitchSitsBesideTheOutputGainClearOfEverythingElse)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        auto& lever = face().widgets().deltaSwitch;
        EXPECT_EQ (lever.getBounds(), juce::Rectangle<int> (1050, 292, 30, 52));
        EXPECT_EQ (lever.getTitle(), "Delta listen");
        ASSERT_NE (lever.getAccessibilityHandler(), nullptr);
        EXPECT_EQ (lever.getAccessibilityHandler()->getTitle(), "Delta listen");
        EXPECT_EQ (lever.getTooltip(), "Delta: hear only what the plug-in changes, the output less the clean signal");

        const auto& captions = face().widgets().captions;
        ASSERT_FALSE (captions.empty());
        // The caption is expected last in the list; the overlap loop at the end leaves out the
        // last entry for the same reason.
        EXPECT_EQ (captions.back().text, "DELTA");
        EXPECT_EQ (captions.back().area, juce::Rectangle<float> (1044, 355, 50, 20));
        EXPECT_EQ (captions.back().colour, ui::silk);

        // Its corner, lever and caption, is its own, inside the face.
        const auto corner = juce::Rectangle<int> (1040, 288, 56, 90);
        // The corner spans x 1040 to 1096 and y 288 to 378, which takes in the lever (down to 344)
        // and its caption (355 to 375).
        EXPECT_TRUE (face().getLocalBounds().contains (corner));
        for (auto* child : face().getChildren())
        {
            if (child == &lever)
                continue;
            EXPECT_FALSE (child->getBounds().intersects (corner))
                << child->getName() << " " << child->getBounds().toString();
        }
        // Captions are not child components, so the loop above cannot see them.
        for (size_t i = 0; i + 1 < captions.size(); ++i)
            EXPECT_FALSE (captions[i].area.intersects (corner.toFloat())) << captions[i].text;
    }

    TEST_F (EditorDelta, AClickThrowsItAsOneGestureAndUndoTakesItBack)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
        auto& lever = face().widgets().deltaSwitch;
        ASSERT_EQ (delta(), 0.0f);
        EXPECT_FALSE (lever.getToggleState());

        clickAt (lever.getBounds().toFloat().getCentre());
        EXPECT_EQ (delta(), 1.0f);
        EXPECT_TRUE (lever.getToggleState());
        // Exactly one begin and one end: a gesture left open or split in two would show here.
        EXPECT_EQ (host.begun[deltaIndex()], 1);
        EXPECT_EQ (host.ended[deltaIndex()], 1);

        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        // Sent through the window, so the key must find its own way to the face.
        EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', ctrl, 0)));
        EXPECT_EQ (delta(), 0.0f) << "one undo step";

        // A host throwing it moves the lever; a program leaves it thrown.
        editortest::setParam (processor, "delta", 1.0f);
        face().widgets().programBox.setSelectedId (face().widgets().programBox.getItemId (4),
                                                   juce::sendNotificationSync);
        EXPECT_EQ (processor.getCurrentProgram(), 4);
        EXPECT_EQ (delta(), 1.0f);
        // Lets queued messages be handled before the lever is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_TRUE (lever.getToggleState());
    }
} // namespace
} // namespace zr
