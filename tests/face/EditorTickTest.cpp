// The animation tick: needle physics, clip hold, lamps and the tick's time step.
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zr
{
namespace
{
    using editortest::lit;
    using editortest::preloadBackground;
    using editortest::setParam;

    float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }

    class EditorTick : public editortest::EditorFixture
    {
    };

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

    // A step from rest at the bottom stop to the 0 mark, ticks of exactly 33 ms.
    TEST_F (EditorTick, NeedleSettlesLikeADampedSpring)
    {
        auto& meter = face().inputMeter;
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
        EXPECT_NEAR (face().outputMeter.needle, -0.04f, 1e-3f);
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
            auto& meter = face().outputMeter;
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
        ASSERT_FALSE (lit (face().clipLamp));

        processor.clipFlag = true;
        for (int i = 0; i <= 11; ++i)
        {
            face().tick (0.033f);
            EXPECT_TRUE (lit (face().clipLamp)) << "tick " << i;
            EXPECT_FALSE (processor.clipFlag.load()); // consumed at once
        }
        face().tick (0.033f);
        EXPECT_FALSE (lit (face().clipLamp));
        EXPECT_EQ (face().clipHold, 0.0f);

        // Every new event restarts the hold.
        processor.clipFlag = true;
        for (int i = 0; i < 8; ++i)
            face().tick (0.033f);
        processor.clipFlag = true;
        for (int i = 0; i <= 11; ++i)
        {
            face().tick (0.033f);
            EXPECT_TRUE (lit (face().clipLamp)) << "tick " << i << " after the second clip";
        }
        face().tick (0.033f);
        EXPECT_FALSE (lit (face().clipLamp));
    }

    TEST (EditorClip, ClipWhileClosedLightsTheNextEditor)
    {
        ZR4Processor processor;
        preloadBackground (processor);
        processor.clipFlag = true;
        ZR4Editor editor (processor);
        EXPECT_FALSE (lit (editor.face.clipLamp));
        editor.face.tick (0.033f);
        EXPECT_TRUE (lit (editor.face.clipLamp));
        EXPECT_FALSE (processor.clipFlag.load());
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
                    EXPECT_EQ (lit (*face().soloLamps[(size_t) k - 1]), id == "solo" + juce::String (k));
                    EXPECT_EQ (lit (*face().muteLamps[(size_t) k - 1]), id == "mute" + juce::String (k));
                }
                setParam (processor, id, 0.0f);
                face().tick (0.033f);
                EXPECT_FALSE (lit (*(juce::String (stem) == "solo" ? face().soloLamps : face().muteLamps)[(size_t) b - 1]));
            }
        }
    }

    // A host window: the editor shown at a scale, painted whole once, then ticked until the
    // needles rest (every tick's repaint painted, as a host would).
    struct Window
    {
        explicit Window (ZR4Processor& p, float scale = 1.0f) : editor (p), host (sized (editor, scale))
        {
            // Needles at rest exactly where silence holds them, and the first tick's program
            // read-out done; then the window is in step with a full paint.
            for (auto* meter : { &editor.face.inputMeter, &editor.face.outputMeter })
            {
                meter->needle = needleTarget (0.0f);
                meter->velocity = 0.0f;
            }
            tick();
            host.shown = pixeltest::paintWhole (editor);
        }

        static ZR4Editor& sized (ZR4Editor& e, float scale)
        {
            e.setSize (juce::roundToInt (1120.0f * scale), juce::roundToInt (760.0f * scale));
            return e;
        }

        juce::RectangleList<int> tick()
        {
            return host.repaintAfter ([this] { editor.face.tick (0.033f); });
        }

        const juce::Image& shown() const { return host.shown; }

        ZR4Editor editor;
        pixeltest::HostWindow host;
    };

    TEST (EditorRepaint, AnIdleTickPaintsNothing)
    {
        ZR4Processor processor;
        preloadBackground (processor);
        Window window (processor);

        for (int i = 0; i < 5; ++i)
        {
            const auto areas = window.tick();
            EXPECT_TRUE (areas.isEmpty()) << "idle tick " << i << ": " << areas.getBounds().toString();
        }
        EXPECT_FALSE (window.editor.face.bandDisplay.needsRepaint());
        EXPECT_FALSE (window.editor.face.inputMeter.needsRepaint());

        // What stayed on the window is what a full paint shows.
        EXPECT_TRUE (pixeltest::samePixels (window.shown(), pixeltest::paintWhole (window.editor)));
    }

    // Every change a tick must show, made from outside the face (host automation, a host
    // program change, the audio thread's levels, the pointer): the one tick after it repaints
    // enough that the window equals a full repaint.
    TEST (EditorRepaint, EveryChangeShowsWithinOneTickAsAFullRepaintWould)
    {
        struct Case
        {
            const char* what;
            std::function<void (ZR4Processor&, FacePanel&)> change;
        };
        const Case cases[] {
            { "low cut automated", [] (auto& p, auto&) { setParam (p, "lowCut", 80.0f); } },
            { "crossover 2 automated", [] (auto& p, auto&) { setParam (p, "xover2", 3000.0f); } },
            { "high cut automated", [] (auto& p, auto&) { setParam (p, "highCut", 9000.0f); } },
            { "input gain", [] (auto& p, auto&) { setParam (p, "input", 9.0f); } },
            { "band drive", [] (auto& p, auto&) { setParam (p, "drive3", 20.0f); } },
            { "band mix", [] (auto& p, auto&) { setParam (p, "bmix2", 10.0f); } },
            { "band shape", [] (auto& p, auto&) { setParam (p, "shape4", 3.0f); } },
            { "band solo", [] (auto& p, auto&) { setParam (p, "solo1", 1.0f); } },
            { "band mute", [] (auto& p, auto&) { setParam (p, "mute2", 1.0f); } },
            { "host program change", [] (auto& p, auto&) { p.setCurrentProgram (7); } },
            { "edge hovered", [] (auto&, auto& f) { f.bandDisplay.hoverEdge = 2; } },
            { "edge dragged", [] (auto&, auto& f) { f.bandDisplay.dragEdge = 4; } },
            { "input level", [] (auto& p, auto&) { p.inputLevel = 0.3f; } },
            { "output level", [] (auto& p, auto&) { p.outputLevel = 0.2f; } },
        };

        for (const float scale : { 1.0f, 1.5f })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.what) + " at scale " + juce::String (scale));
                ZR4Processor processor;
                preloadBackground (processor);
                Window window (processor, scale);
                auto& face = window.editor.face;

                // The knobs bound to a changed parameter repaint themselves at once; everything
                // else must come from the tick.
                const auto areas = window.host.repaintAfter ([&] {
                    c.change (processor, face);
                    face.tick (0.033f);
                });
                EXPECT_FALSE (areas.isEmpty());
                EXPECT_TRUE (pixeltest::samePixels (window.shown(), pixeltest::paintWhole (window.editor)));
            }
    }

    // Many ticks of changes of every kind at once, at scales that put the widgets on whole and
    // on fractional device pixels: after each tick's repaint the window equals a full repaint.
    // A repainted area that missed a pixel whose picture changed, or whose edges rendered
    // differently from the middle of a whole paint, shows here.
    TEST (EditorRepaint, ManyTicksOfChangesStayEqualToAFullRepaint)
    {
        const char* const parameters[] { "lowCut", "xover1", "xover2", "xover3", "highCut", "input",
                                         "drive1", "drive2", "drive3", "drive4", "bmix1", "bmix3",
                                         "shape2", "shape4", "solo3", "mute1", "mute4" };
        for (const float scale : { 1.0f, 1.5f, 0.7f })
        {
            ZR4Processor processor;
            preloadBackground (processor);
            Window window (processor, scale);
            auto& face = window.editor.face;
            juce::Random random (1234);

            for (int step = 0; step < 24; ++step)
            {
                SCOPED_TRACE ("scale " + juce::String (scale) + ", tick " + juce::String (step));
                window.host.repaintAfter ([&] {
                    // One or two parameters anywhere in their ranges, the pointer on an edge or
                    // off the display, and the levels the needles follow.
                    for (int k = random.nextInt (3); --k >= 0;)
                    {
                        auto* p = processor.apvts.getParameter (parameters[random.nextInt ((int) std::size (parameters))]);
                        p->setValueNotifyingHost (random.nextFloat());
                    }
                    face.bandDisplay.hoverEdge = random.nextInt (6) - 1;
                    face.bandDisplay.dragEdge = random.nextInt (4) == 0 ? random.nextInt (5) : -1;
                    processor.inputLevel = random.nextFloat() * 0.5f;
                    processor.outputLevel = random.nextFloat() * 0.5f;
                    face.tick (0.033f);
                });
                ASSERT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0);
            }
        }
    }

    // A host may paint part of the window on its own (an exposed corner) between a change and
    // the tick that shows it. The display and the meters then hold a picture mixed of old and
    // new values, and the next tick must still end with the whole picture right.
    TEST (EditorRepaint, APaintOfPartOfAWidgetBeforeTheTickStillEndsRight)
    {
        struct Case
        {
            const char* what;
            std::function<void (ZR4Processor&, FacePanel&)> change;
            std::function<juce::Component& (FacePanel&)> widget;
            bool rightHalf; // the half painted early: away from something the change moves or lights
        };
        const Case cases[] {
            { "edges moved", [] (auto& p, auto&) { setParam (p, "xover1", 120.0f); setParam (p, "xover3", 9000.0f); },
              [] (auto& f) -> juce::Component& { return f.bandDisplay; }, false },
            { "edge lit", [] (auto&, auto& f) { f.bandDisplay.hoverEdge = 4; },
              [] (auto& f) -> juce::Component& { return f.bandDisplay; }, false },
            { "needle moved", [] (auto&, auto& f) { f.outputMeter.needle = 0.9f; },
              [] (auto& f) -> juce::Component& { return f.outputMeter; }, true },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ZR4Processor processor;
            preloadBackground (processor);
            Window window (processor);
            auto& face = window.editor.face;
            auto& widget = c.widget (face);

            // Half the widget is painted with the new values, the tick comes after.
            window.host.repaintAfter ([&] {
                c.change (processor, face);
                const auto whole = widget.getLocalBounds();
                const auto half = c.rightHalf ? whole.withTrimmedLeft (whole.getWidth() / 2) : whole.withWidth (whole.getWidth() / 2);
                window.editor.repaint (window.editor.getLocalArea (&widget, half));
            });
            window.tick();
            EXPECT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0);
        }
    }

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
            EXPECT_NEAR (editor.face.inputMeter.needle, reference.face.inputMeter.needle, 1e-6f) << s.elapsedMs;
            EXPECT_NEAR (editor.face.inputMeter.velocity, reference.face.inputMeter.velocity, 1e-4f) << s.elapsedMs;
            EXPECT_NEAR (editor.face.outputMeter.needle, reference.face.outputMeter.needle, 1e-6f) << s.elapsedMs;
        }
        // The needles did move: the comparison above was not between two resting meters.
        EXPECT_GT (editor.face.inputMeter.needle, 0.5f);
    }
} // namespace
} // namespace zr
