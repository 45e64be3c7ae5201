// The editor's window size lives with the instance: a new editor opens at the size the last
// one was left at, and a saved session brings it back.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

    std::unique_ptr<ZR4Editor> openEditor (ZR4Processor& p)
    {
        editortest::preloadBackground (p);
        return std::make_unique<ZR4Editor> (p);
    }

    juce::MemoryBlock save (ZR4Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    TEST (EditorSize, AResizedWindowReopensAtItsSizeInThisInstanceAndInARestoredOne)
    {
        ZR4Processor p;
        auto editor = openEditor (p);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1120, 760));

        // Dragged by its corner, through the window's constrainer.
        editor->setBoundsConstrained ({ 0, 0, 1400, 950 });
        ASSERT_EQ (sizeOf (*editor), juce::Point<int> (1400, 950));
        // The face scales with the window.
        EXPECT_FLOAT_EQ (editor->face.getTransform().mat00, 1400.0f / 1120.0f);
        editor.reset();

        editor = openEditor (p);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1400, 950));
        EXPECT_FLOAT_EQ (editor->face.getTransform().mat00, 1400.0f / 1120.0f);
        // A host that resizes the window is remembered too.
        editor->setSize (980, 665);
        const auto chunk = save (p);
        editor.reset();

        ZR4Processor restored;
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        auto reopened = openEditor (restored);
        EXPECT_EQ (sizeOf (*reopened), juce::Point<int> (980, 665));
    }

    TEST (EditorSize, AChunkFromBeforeTheSizeWasKeptOpensAtTheFacesOwnSize)
    {
        ZR4Processor old;
        const auto saved = save (old);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        xml->removeAttribute ("editorWidth");
        xml->removeAttribute ("editorHeight");
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

        // An instance whose window was resized takes the old session's default.
        ZR4Processor p;
        {
            auto editor = openEditor (p);
            editor->setBoundsConstrained ({ 0, 0, 1680, 1140 });
        }
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
        auto editor = openEditor (p);
        EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1120, 760));
    }
} // namespace
} // namespace zr
