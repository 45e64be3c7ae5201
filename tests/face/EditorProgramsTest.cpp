// The program selector, its arrows and the nixie, kept in step with the processor.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using editortest::CountingProcessor;
    using editortest::preloadBackground;

    // These tests need no window: they call the controls' own handlers and tick the face by hand,
    // then compare the box and the nixie with the processor's program and its two counters.
    class EditorPrograms : public ::testing::Test
    {
    protected:
        void SetUp() override { preloadBackground (processor); }

        // The counters are cleared after construction, so a test may call setCurrentProgram first
        // to pick its starting program without that being counted. The caller owns the editor.
        std::unique_ptr<ZR4Editor> open()
        {
            auto editor = std::make_unique<ZR4Editor> (processor);
            processor.programSets = 0;
            processor.programNotifications = 0;
            return editor;
        }

        // As a fixture member this outlives the editors, which are locals of the test bodies and
        // hold on to the processor.
        CountingProcessor processor;
    };

    TEST_F (EditorPrograms, BoxListsEveryFactoryProgramNumberedFromZero)
    {
        auto editor = open();
        auto& box = editor->face.widgets().programBox;
        ASSERT_EQ (box.getNumItems(), numFactoryPresets);
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            // Numbers below ten get a leading zero: 7 becomes "07", while 12 stays "12".
            const juce::String number = i < 10 ? "0" + juce::String (i) : juce::String (i);
            EXPECT_EQ (box.getItemText (i),
                       number + "  " + juce::String (factoryPresets[(size_t) i].name).toUpperCase());
            // JUCE's ComboBox keeps ID 0 for no selection, so IDs run one above the program index:
            // program 0 has ID 1.
            EXPECT_EQ (box.getItemId (i), i + 1);
        }
        // Fixed strings on both sides of the padding rule, so the check does not rest only on the
        // expression the loop builds.
        EXPECT_TRUE (box.getItemText (0).startsWith ("00  "));
        EXPECT_TRUE (box.getItemText (16).startsWith ("16  "));
    }

    TEST_F (EditorPrograms, NewEditorShowsTheCurrentProgram)
    {
        processor.setCurrentProgram (3);
        auto editor = open();
        // No tick has run yet, so the selection and the nixie's value must come from construction
        // alone.
        EXPECT_EQ (editor->face.widgets().programBox.getSelectedId(), 4);
        EXPECT_EQ (editor->face.widgets().programNixie.value, 3);

        // The first program shows as 00, not the nixie's initial 1.
        processor.setCurrentProgram (0);
        // The first editor is still open here, so two share the processor. open clears the
        // counters again, so the zero below covers only what follows the second construction.
        auto second = open();
        EXPECT_EQ (second->face.widgets().programBox.getSelectedId(), 1);
        EXPECT_EQ (second->face.widgets().programNixie.value, 0);
        EXPECT_EQ (processor.programSets, 0);
    }

    TEST_F (EditorPrograms, ArrowsStepAndWrap)
    {
        struct Case
        {
            int start;
            bool next;
            int expected;
        };
        // Indices run from 0 to 16, so stepping forward from 16 gives 0 and stepping back from 0
        // gives 16. The other rows check plain steps at the ends and in the middle.
        const Case cases[] {
            { 16, true, 0 }, { 16, false, 15 }, { 0, false, 16 }, { 0, true, 1 }, { 7, true, 8 }, { 7, false, 6 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.start) + (c.next ? " >" : " <"));
            processor.setCurrentProgram (c.start);
            auto editor = open();
            auto& face = editor->face;
            (c.next ? face.widgets().nextButton : face.widgets().prevButton).onClick();

            EXPECT_EQ (processor.getCurrentProgram(), c.expected);
            EXPECT_EQ (face.widgets().programBox.getSelectedItemIndex(), c.expected);
            // A step must set the program once and report it once; if updating the box selected
            // the program a second time, this would read 2.
            EXPECT_EQ (processor.programSets, 1);
            EXPECT_EQ (processor.programNotifications, 1);

            // The read-out follows on the next tick, without writing back.
            face.tick (0.033f);
            EXPECT_EQ (face.widgets().programNixie.value, c.expected);
            EXPECT_EQ (processor.programSets, 1);
        }
    }

    TEST_F (EditorPrograms, ChoosingInTheBoxSelectsAndTellsTheHost)
    {
        auto editor = open();
        auto& box = editor->face.widgets().programBox;
        // The synchronous notification runs the box's handler before this call returns, so no
        // message loop is needed. ID 9 stands for program 8.
        box.setSelectedId (9, juce::sendNotificationSync);
        EXPECT_EQ (processor.getCurrentProgram(), 8);
        EXPECT_EQ (processor.programSets, 1);
        EXPECT_EQ (processor.programNotifications, 1);

        // The program's settings arrived at the parameters.
        const auto& preset = factoryPresets[8];
        EXPECT_NEAR (processor.apvts.getRawParameterValue ("drive1")->load(), preset.drive[0], 1e-3f);
    }

    TEST_F (EditorPrograms, ChoosingTheCurrentProgramOrNothingDoesNothing)
    {
        processor.setCurrentProgram (4);
        auto editor = open();
        auto& box = editor->face.widgets().programBox;
        ASSERT_EQ (box.getSelectedId(), 5);

        // The user picks the item that is already current.
        box.onChange();
        // ComboBox sends no change when the same ID is selected again, so the handler is called
        // directly to reach this case.
        EXPECT_EQ (processor.programSets, 0);
        EXPECT_EQ (processor.programNotifications, 0);

        // A box with no selection.
        box.setSelectedId (0, juce::dontSendNotification);
        // With ID 0 the selected index is -1, which must not reach the processor as a program. The
        // quiet selection above leaves this as the handler's one call.
        box.onChange();
        EXPECT_EQ (processor.programSets, 0);
        EXPECT_EQ (processor.programNotifications, 0);
        EXPECT_EQ (processor.getCurrentProgram(), 4);
    }

    TEST_F (EditorPrograms, HostProgramChangeReachesBoxAndNixieWithinOneTick)
    {
        auto editor = open();
        auto& face = editor->face;
        // This uses up the new editor's first refresh, so the tick after the host's call shows
        // that change alone.
        face.tick (0.033f);

        processor.setCurrentProgram (5); // the host's own call
        ASSERT_EQ (processor.programSets, 1);
        face.tick (0.033f);

        EXPECT_EQ (face.widgets().programBox.getSelectedId(), 6);
        EXPECT_EQ (face.widgets().programNixie.value, 5);
        EXPECT_EQ (face.programShown(), 5);
        EXPECT_EQ (processor.programSets, 1);          // nothing written back
        EXPECT_EQ (processor.programNotifications, 0); // nor reported to the host

        // A state restore is another change made elsewhere.
        juce::MemoryBlock chunk;
        // The state is saved with program 11 current, then the processor moves to 2, so the
        // restore has a visible difference to bring back.
        processor.setCurrentProgram (11);
        processor.getStateInformation (chunk);
        processor.setCurrentProgram (2);
        face.tick (0.033f);
        EXPECT_EQ (face.widgets().programNixie.value, 2);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        face.tick (0.033f);
        EXPECT_EQ (face.widgets().programBox.getSelectedId(), 12);
        EXPECT_EQ (face.widgets().programNixie.value, 11);
        // The three are the direct calls with 5, 11 and 2; neither the restore nor the ticks add
        // to the count.
        EXPECT_EQ (processor.programSets, 3);
    }

    TEST_F (EditorPrograms, FirstTickOfANewEditorReselectsTheProgram)
    {
        auto editor = open();
        auto& face = editor->face;
        // No program has index -1, so even program 0 counts as not yet shown before the first
        // tick.
        EXPECT_EQ (face.programShown(), -1);

        // The box drifted (say, the user scrolled it without choosing); the first tick puts it back.
        face.widgets().programBox.setSelectedId (10, juce::dontSendNotification);
        face.tick (0.033f);
        // ID 10 would be program 9, but the processor is still at 0. The tick takes the
        // processor's side, and the box returns to ID 1 without a program being set.
        EXPECT_EQ (face.widgets().programBox.getSelectedId(), 1);
        EXPECT_EQ (face.programShown(), 0);
        EXPECT_EQ (processor.programSets, 0);
    }
} // namespace
} // namespace zr
