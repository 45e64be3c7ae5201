// The animation tick: needle physics, clip hold and lamps.
#include "support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr
{
namespace
{
    using editortest::dbToGain;
    using editortest::lit;
    using editortest::setParam;

    class EditorTick : public editortest::EditorFixture
    {
    };

    // A step from rest at the bottom stop to the 0 mark, ticks of exactly 33 ms.
    TEST_F (EditorTick, NeedleSettlesLikeADampedSpring)
    {
        auto& meter = face().widgets().inputMeter;
        meter.needle = -0.04f;
        meter.velocity = 0.0f;
        processor.inputLevel = dbToGain (-18.0f);
        const float target = 0.6857f;

        std::vector<float> track;
        for (int i = 0; i < 60; ++i)
        {
            face().tick (0.033f);
            track.push_back (meter.needle);
        }

        // Passes 0.5 between the fifth and the sixth tick.
        EXPECT_LT (track[4], 0.5f);
        EXPECT_GE (track[5], 0.5f);

        // Overshoots by about 4 % of the step, at about 0.36 s.
        const auto peak = std::max_element (track.begin(), track.end());
        const float peakTime = 0.033f * (float) (peak - track.begin() + 1);
        EXPECT_NEAR (*peak, 0.716f, 0.004f);
        EXPECT_NEAR (peakTime, 0.36f, 0.04f);

        // Settles: within 0.01 from about 0.53 s, within 0.001 from about 0.8 s.
        auto settledFrom = [&] (float band) {
            size_t last = 0;
            for (size_t i = 0; i < track.size(); ++i)
                if (std::abs (track[i] - target) >= band)
                    last = i + 1;
            return 0.033f * (float) (last + 1);
        };
        EXPECT_NEAR (settledFrom (0.01f), 0.53f, 0.05f);
        EXPECT_NEAR (settledFrom (0.001f), 0.8f, 0.07f);
        EXPECT_NEAR (track.back(), target, 1e-4f);

        // The output meter had no level and stayed at its rest.
        EXPECT_NEAR (face().widgets().outputMeter.needle, -0.04f, 1e-3f);
    }

    TEST_F (EditorTick, NeedlePositionIsLimitedButItsVelocityIsKept)
    {
        struct Case
        {
            float level;
            float rest;
        };
        for (const auto& c : { Case { 0.0f, -0.04f }, Case { 1.0f, 1.08f } })
        {
            auto& meter = face().widgets().outputMeter;
            meter.needle = 0.5f;
            meter.velocity = 0.0f;
            processor.outputLevel = c.level;
            float highest = -1.0f, lowest = 2.0f;
            for (int i = 0; i < 100; ++i)
            {
                face().tick (0.033f);
                highest = std::max (highest, meter.needle);
                lowest = std::min (lowest, meter.needle);
            }
            EXPECT_LE (highest, 1.1f);
            EXPECT_GE (lowest, -0.05f);
            EXPECT_NEAR (meter.needle, c.rest, 1e-4f);
        }

        // Flung against the top stop: the position stops at 1.1, the velocity goes on.
        float needle = 1.05f, velocity = 40.0f;
        needleStep (needle, velocity, 1.0f, 0.033f);
        EXPECT_EQ (needle, 1.1f);
        EXPECT_GT (velocity, 1.0f);

        // The next tick starts from the stop and the kept velocity: still pinned, now slowing.
        const float before = velocity;
        needleStep (needle, velocity, 1.0f, 0.033f);
        EXPECT_EQ (needle, 1.1f);
        EXPECT_LT (velocity, before);
    }

    TEST_F (EditorTick, ClipLampHoldsForTwelveTicks)
    {
        face().tick (0.033f);
        ASSERT_FALSE (lit (face().widgets().clipLamp));

        processor.clipFlag = true;
        for (int i = 0; i <= 11; ++i)
        {
            face().tick (0.033f);
            EXPECT_TRUE (lit (face().widgets().clipLamp)) << "tick " << i;
            EXPECT_FALSE (processor.clipFlag.load()); // consumed at once
        }
        face().tick (0.033f);
        EXPECT_FALSE (lit (face().widgets().clipLamp));
        EXPECT_EQ (face().clipHoldSeconds(), 0.0f);

        // Every new event restarts the hold.
        processor.clipFlag = true;
        for (int i = 0; i < 8; ++i)
            face().tick (0.033f);
        processor.clipFlag = true;
        for (int i = 0; i <= 11; ++i)
        {
            face().tick (0.033f);
            EXPECT_TRUE (lit (face().widgets().clipLamp)) << "tick " << i << " after the second clip";
        }
        face().tick (0.033f);
        EXPECT_FALSE (lit (face().widgets().clipLamp));
    }

    TEST_F (EditorTick, SoloAndMuteLampsFollowTheParameters)
    {
        for (int b = 1; b <= 4; ++b)
        {
            for (const char* stem : { "solo", "mute" })
            {
                const auto id = juce::String (stem) + juce::String (b);
                SCOPED_TRACE (id);
                setParam (processor, id, 1.0f); // host automation, no click on the face
                face().tick (0.033f);
                for (int k = 1; k <= 4; ++k)
                {
                    EXPECT_EQ (lit (*face().widgets().soloLamps[(size_t) k - 1]), id == "solo" + juce::String (k));
                    EXPECT_EQ (lit (*face().widgets().muteLamps[(size_t) k - 1]), id == "mute" + juce::String (k));
                }
                setParam (processor, id, 0.0f);
                face().tick (0.033f);
                EXPECT_FALSE (lit (*(juce::String (stem) == "solo" ? face().widgets().soloLamps
                                                                   : face().widgets().muteLamps)[(size_t) b - 1]));
            }
        }
    }
} // namespace
} // namespace zr
