// The tick's time step.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using editortest::preloadBackground;

    // The editor measures the time between ticks and limits the step to 1 ms ... 100 ms.
    TEST (EditorClock, TickStepIsTheElapsedTimeWithinLimits)
    {
        ZR4Processor processor;
        preloadBackground (processor);
        processor.inputLevel = 0.3f;
        processor.outputLevel = 0.05f;

        ZR4Editor editor (processor);
        ZR4Editor reference (processor);

        struct Step
        {
            double elapsedMs;
            float dt;
        };
        // The first tick comes long after construction: a stall.
        const Step steps[] {
            { 10000.0, 0.1f }, { 0.2, 0.001f }, { 33.0, 0.033f }, { 5000.0, 0.1f }, { 0.0, 0.001f }, { 70.0, 0.07f },
        };
        double now = juce::Time::getMillisecondCounterHiRes();
        for (const auto& s : steps)
        {
            now += s.elapsedMs;
            editor.tickAt (now);
            reference.face.tick (s.dt);
            EXPECT_NEAR (editor.face.widgets().inputMeter.needle, reference.face.widgets().inputMeter.needle, 1e-6f)
                << s.elapsedMs;
            EXPECT_NEAR (editor.face.widgets().inputMeter.velocity, reference.face.widgets().inputMeter.velocity, 1e-4f)
                << s.elapsedMs;
            EXPECT_NEAR (editor.face.widgets().outputMeter.needle, reference.face.widgets().outputMeter.needle, 1e-6f)
                << s.elapsedMs;
        }
        // The needles did move: the comparison above was not between two resting meters.
        EXPECT_GT (editor.face.widgets().inputMeter.needle, 0.5f);
    }
} // namespace
} // namespace zr
