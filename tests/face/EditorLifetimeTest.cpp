// Editors made and dropped by the host, one after another, on one processor.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr
{
namespace
{
    using editortest::preloadBackground;

    TEST (EditorLifetime, ManyEditorsOnOneProcessorComeAndGo)
    {
        ZR4Processor processor;
        preloadBackground (processor);
        for (int i = 0; i < 3; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            ASSERT_NE (dynamic_cast<ZR4Editor*> (editor.get()), nullptr);
            EXPECT_TRUE (processor.hasEditor());
        }
    }
} // namespace
} // namespace zr
