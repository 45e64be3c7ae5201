// The A/B comparison on a showing face, driven through the window's own pointer and key
// events: where its lamps and copy button sit and what they say, a switch as one gesture per
// parameter that differs and one undo step, and the copy.
#include "support/ShownFaceFixture.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using Slot = ComparisonSlots::Slot;

    class EditorCompare : public editortest::ShownFaceFixture
    {
    protected:
        Lamp& lampA() { return face().widgets().slotALamp; }
        Lamp& lampB() { return face().widgets().slotBLamp; }
        juce::TextButton& copy() { return face().widgets().copyButton; }
        void click (juce::Component& c) { clickAt (c.getBounds().toFloat().getCentre()); }
        bool undo() { return press (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); }
        bool redo() { return press (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)); }
        Slot playing() { return processor.comparison().current(); }
        // The lamps as the face shows them after its next frame.
        void expectShown (Slot slot)
        {
            face().tick (0.033f);
            EXPECT_EQ (editortest::lit (lampA()), slot == Slot::a);
            EXPECT_EQ (editortest::lit (lampB()), slot == Slot::b);
            EXPECT_EQ (copy().getButtonText(), slot == Slot::a ? ">" : "<") << "the arrow points where a copy goes";
        }
        // Setting A's edits, made by the host on a fresh face (B is still the fresh sound).
        void editA()
        {
            editortest::setParam (processor, "drive2", 7.5f);
            editortest::setParam (processor, "shape1", 3.0f);
            editortest::setParam (processor, "xover2", 1234.0f);
        }
        void expectA()
        {
            EXPECT_EQ (raw ("drive2"), 7.5f);
            EXPECT_EQ (raw ("shape1"), 3.0f);
            EXPECT_NEAR (raw ("xover2"), 1234.0f, 0.01f);
        }
        void expectFresh()
        {
            EXPECT_EQ (raw ("drive2"), 0.0f);
            EXPECT_EQ (raw ("shape1"), 0.0f);
            EXPECT_NEAR (raw ("xover2"),
                         processor.apvts.getParameter ("xover2")->convertFrom0to1 (
                             processor.apvts.getParameter ("xover2")->getDefaultValue()),
                         0.01f);
        }
    };

    TEST_F (EditorCompare, TheLampsAndCopyButtonSitOverTheProgramListNamedAndTipped)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        EXPECT_EQ (lampA().getBounds(), juce::Rectangle<int> (572, 20, 24, 24));
        EXPECT_EQ (copy().getBounds(), juce::Rectangle<int> (618, 18, 28, 28));
        EXPECT_EQ (lampB().getBounds(), juce::Rectangle<int> (666, 20, 24, 24));
        EXPECT_EQ (lampA().getTitle(), "Setting A");
        EXPECT_EQ (lampB().getTitle(), "Setting B");
        EXPECT_EQ (copy().getTitle(), "Copy setting");
        EXPECT_EQ (lampA().getTooltip(), "Setting A: playing; click B to compare");
        EXPECT_EQ (lampB().getTooltip(), "Setting B: click to switch to it");
        EXPECT_EQ (copy().getTooltip(), "Copy: setting A onto B");
        expectShown (Slot::a);

        // Their captions, engraved beside them.
        const auto& captions = face().widgets().captions;
        const struct
        {
            const char* text;
            juce::Rectangle<float> area;
        } engraved[] { { "A", { 599, 22, 16, 20 } }, { "B", { 650, 22, 16, 20 } }, { "COMPARE", { 700, 22, 84, 20 } } };
        for (const auto& e : engraved)
        {
            const auto found = std::find_if (captions.begin(), captions.end(),
                                             [&] (const auto& c) { return c.text == e.text; });
            ASSERT_NE (found, captions.end()) << e.text;
            EXPECT_EQ (found->area, e.area) << e.text;
        }

        // The row is theirs alone: nothing else on the face reaches into it.
        const auto row = juce::Rectangle<int> (568, 16, 220, 32);
        for (auto* child : face().getChildren())
        {
            if (child == &lampA() || child == &lampB() || child == &copy())
                continue;
            EXPECT_FALSE (child->getBounds().intersects (row))
                << child->getTitle() << " " << child->getBounds().toString();
        }
    }

    TEST_F (EditorCompare, ASwitchIsOneGesturePerParameterThatDiffersAndOneUndoStep)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editA();
        editortest::setParam (processor, "quality", 1.0f);

        click (lampA()); // already playing: nothing
        EXPECT_EQ (playing(), Slot::a);
        EXPECT_TRUE (host.begun.empty());

        click (lampB());
        EXPECT_EQ (playing(), Slot::b);
        expectFresh();
        EXPECT_EQ (raw ("quality"), 1.0f) << "the quality mode is no slot's";
        const std::map<int, int> once { { indexOf ("drive2"), 1 },
                                        { indexOf ("shape1"), 1 },
                                        { indexOf ("xover2"), 1 } };
        EXPECT_EQ (host.begun, once);
        EXPECT_EQ (host.ended, once);
        expectShown (Slot::b);
        EXPECT_EQ (lampB().getTooltip(), "Setting B: playing; click A to compare");
        EXPECT_EQ (copy().getTooltip(), "Copy: setting B onto A");

        // B edited by the host (never a step), then one undo takes back the switch: A plays its own values.
        editortest::setParam (processor, "drive3", 5.0f);
        EXPECT_TRUE (undo());
        EXPECT_EQ (playing(), Slot::a);
        expectA();
        EXPECT_EQ (raw ("drive3"), 0.0f) << "B's edit went with B";
        expectShown (Slot::a);
        EXPECT_TRUE (redo());
        EXPECT_EQ (playing(), Slot::b);
        EXPECT_EQ (raw ("drive3"), 5.0f);
        expectFresh();

        // From the keyboard: Space on the A lamp switches back.
        lampA().grabKeyboardFocus();
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_EQ (playing(), Slot::a);
        expectA();
        expectShown (Slot::a);
    }

    TEST_F (EditorCompare, TheCopyPutsThePlayingSettingOnTheOtherAsOneUndoStep)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editA();
        click (copy());
        EXPECT_EQ (playing(), Slot::a);
        expectA();
        EXPECT_TRUE (host.begun.empty()) << "a copy changes nothing heard";

        click (lampB());
        EXPECT_EQ (playing(), Slot::b);
        expectA();
        EXPECT_TRUE (host.begun.empty()) << "B is A now: nothing differs";

        // Two undos: the switch, then the copy; B is the fresh sound again.
        EXPECT_TRUE (undo());
        EXPECT_EQ (playing(), Slot::a);
        EXPECT_TRUE (undo());
        click (lampB());
        EXPECT_EQ (playing(), Slot::b);
        expectFresh();

        // From the keyboard: Return on the focused button copies B, edited, onto A.
        editortest::setParam (processor, "drive2", -6.0f);
        copy().grabKeyboardFocus();
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        click (lampA());
        EXPECT_EQ (playing(), Slot::a);
        EXPECT_EQ (raw ("drive2"), -6.0f);
    }

    TEST_F (EditorCompare, AProgramChosenOnTheFaceGoesIntoThePlayingSettingAndUndoesWithIt)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editA();
        click (lampB());
        auto& box = face().widgets().programBox;
        box.setSelectedId (box.getItemId (3), juce::sendNotificationSync);
        EXPECT_EQ (raw ("drive1"), 20.0f);
        click (lampA());
        expectA();
        EXPECT_EQ (raw ("drive1"), 0.0f);

        // Undo the switch and the program: B plays, fresh again.
        EXPECT_TRUE (undo());
        EXPECT_EQ (playing(), Slot::b);
        EXPECT_EQ (raw ("drive1"), 20.0f);
        EXPECT_TRUE (undo());
        EXPECT_EQ (playing(), Slot::b);
        expectFresh();
        click (lampA());
        expectA();
    }
} // namespace
} // namespace zr
