// A clip that comes while no editor is open.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using editortest::lit;
    using editortest::preloadBackground;

    TEST (EditorClip, ClipWhileClosedLightsTheNextEditor)
    {
        ZR4Processor processor;
        preloadBackground (processor);
        processor.clipFlag = true;
        ZR4Editor editor (processor);
        EXPECT_FALSE (lit (editor.face.widgets().clipLamp));
        editor.face.tick (0.033f);
        EXPECT_TRUE (lit (editor.face.widgets().clipLamp));
        EXPECT_FALSE (processor.clipFlag.load());
    }
} // namespace
} // namespace zr
