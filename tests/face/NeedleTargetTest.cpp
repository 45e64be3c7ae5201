// Where a meter's needle heads for a level.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using editortest::dbToGain;

    TEST (NeedleTarget, MapsLevelsOntoTheScale)
    {
        struct Case
        {
            float level;
            float target;
            float tolerance;
        };
        const Case cases[] {
            { dbToGain (-18.0f), 0.6857f, 1e-3f }, // the 0 mark
            { dbToGain (-38.0f), 0.0f, 1e-4f },    // the -20 mark
            { dbToGain (-15.0f), 1.0f, 1e-4f },    // the +3 mark
            { 0.0f, -0.04f, 0.0f },                // silence rests just below -20
            { -0.5f, -0.04f, 0.0f },
            { 1.0e-12f, -0.04f, 0.0f },
            { 1.0f, 1.08f, 0.0f }, // hot signals pin just past +3
            { 50.0f, 1.08f, 0.0f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (needleTarget (c.level), c.target, c.tolerance) << "level " << c.level;
    }
} // namespace
} // namespace zr
