// The face background is rendered once per processor and kept while editors come and go.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr
{
namespace
{
    TEST (EditorBackgroundCache, RenderedOnceAndSharedByLaterEditors)
    {
        auto processor = std::make_unique<ZR4Processor>();
        ASSERT_EQ (processor->backgroundCache, nullptr);

        const juce::ImagePixelData* first = nullptr;
        {
            ZR4Editor editor (*processor);
            ASSERT_NE (processor->backgroundCache, nullptr);
            ASSERT_TRUE (processor->backgroundCache->isValid());
            first = processor->backgroundCache->getPixelData().get();
            EXPECT_EQ (editor.face.backgroundPicture().getPixelData().get(), first);
        }

        // Closed: the processor keeps the image.
        ASSERT_NE (processor->backgroundCache, nullptr);
        ASSERT_TRUE (processor->backgroundCache->isValid());
        EXPECT_EQ (processor->backgroundCache->getPixelData().get(), first);

        // Re-opened, resized, another program: no new render.
        {
            ZR4Editor editor (*processor);
            EXPECT_EQ (editor.face.backgroundPicture().getPixelData().get(), first);
            editor.setSize (1680, 1140);
            processor->setCurrentProgram (9);
            editor.face.tick (0.033f);
            EXPECT_EQ (processor->backgroundCache->getPixelData().get(), first);
        }
        EXPECT_EQ (processor->backgroundCache->getPixelData().get(), first);
    }
} // namespace
} // namespace zr
