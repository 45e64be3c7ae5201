// What the tick repaints: a host window that paints only the areas asked for keeps showing
// what a full paint shows.
#include "support/AudioTestSupport.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr
{
namespace
{
    using editortest::preloadBackground;
    using editortest::setParam;

    // A host window: the editor shown at a scale, painted whole once, then ticked until the
    // needles rest (every tick's repaint painted, as a host would).
    struct Window
    {
        explicit Window (ZR4Processor& p, float scale = 1.0f) : editor (p), host (sized (editor, scale))
        {
            // Needles at rest exactly where silence holds them, and the first tick's program
            // read-out done; then the window is in step with a full paint.
            for (auto* meter : { &editor.face.widgets().inputMeter, &editor.face.widgets().outputMeter })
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
        EXPECT_FALSE (window.editor.face.widgets().bandDisplay.needsRepaint());
        EXPECT_FALSE (window.editor.face.widgets().inputMeter.needsRepaint());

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
            { "edge hovered", [] (auto&, auto& f) { f.widgets().bandDisplay.hoverEdge = 2; } },
            { "edge dragged", [] (auto&, auto& f) { f.widgets().bandDisplay.dragEdge = 4; } },
            { "input level", [] (auto& p, auto&) { p.inputLevel = 0.3f; } },
            { "output level", [] (auto& p, auto&) { p.outputLevel = 0.2f; } },
            { "spectrum of the input",
              [] (auto& p, auto&) {
                  double phase = 0.0;
                  audiotest::playSine (p, 1000.0, 0.5f, audiotest::samplesPerTick, phase);
              } },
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
                                         "drive1", "drive2", "drive3", "drive4", "bmix1",   "bmix3",
                                         "shape2", "shape4", "solo3",  "mute1",  "mute4" };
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
                        auto* p = processor.apvts.getParameter (
                            parameters[random.nextInt ((int) std::size (parameters))]);
                        p->setValueNotifyingHost (random.nextFloat());
                    }
                    face.widgets().bandDisplay.hoverEdge = random.nextInt (6) - 1;
                    face.widgets().bandDisplay.dragEdge = random.nextInt (4) == 0 ? random.nextInt (5) : -1;
                    processor.inputLevel = random.nextFloat() * 0.5f;
                    processor.outputLevel = random.nextFloat() * 0.5f;
                    face.tick (0.033f);
                });
                ASSERT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0);
            }
        }
    }

    // The spectrum of a sweeping tone while it plays, then falling after it stops: every tick's
    // repaint leaves the window as a full repaint would, and once every bin is down at the
    // floor the ticks paint nothing at all.
    TEST (EditorRepaint, TheSpectrumRisesAndFallsAsAFullRepaintWouldThenPaintsNothing)
    {
        for (const float scale : { 1.0f, 1.5f, 0.7f })
        {
            SCOPED_TRACE ("scale " + juce::String (scale));
            ZR4Processor processor;
            preloadBackground (processor);
            Window window (processor, scale);
            auto& face = window.editor.face;
            double phase = 0.0;
            // The meters are left out of it: their needles stay at rest.
            auto play = [&] (double hz, float amplitude) {
                audiotest::playSine (processor, hz, amplitude, audiotest::samplesPerTick, phase);
                processor.inputLevel = 0.0f;
                processor.outputLevel = 0.0f;
                processor.clipFlag = false;
            };

            int tick = 0;
            for (; tick < 12; ++tick)
            {
                const auto areas = window.host.repaintAfter ([&] {
                    play (200.0 * (tick + 1), 0.7f);
                    face.tick (0.033f);
                });
                EXPECT_FALSE (areas.isEmpty()) << tick;
                ASSERT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0)
                    << tick;
            }

            // Silence from the host: 90 dB at 20 dB a second is under 140 ticks.
            int quietTicks = 0;
            for (; quietTicks < 400; ++quietTicks)
            {
                const auto areas = window.host.repaintAfter ([&] {
                    play (1000.0, 0.0f);
                    face.tick (0.033f);
                });
                if (quietTicks % 20 == 0)
                {
                    ASSERT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0)
                        << quietTicks;
                }
                if (areas.isEmpty())
                    break;
            }
            EXPECT_GT (quietTicks, 100);
            EXPECT_LT (quietTicks, 140);
            EXPECT_TRUE (face.widgets().bandDisplay.spectrum.atFloor());
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE (window.tick().isEmpty()) << i;
            EXPECT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0);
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
            std::function<juce::Component&(FacePanel&)> widget;
            bool rightHalf; // the half painted early: away from something the change moves or lights
        };
        const Case cases[] {
            { "edges moved",
              [] (auto& p, auto&) {
                  setParam (p, "xover1", 120.0f);
                  setParam (p, "xover3", 9000.0f);
              },
              [] (auto& f) -> juce::Component& { return f.widgets().bandDisplay; }, false },
            { "edge lit", [] (auto&, auto& f) { f.widgets().bandDisplay.hoverEdge = 4; },
              [] (auto& f) -> juce::Component& { return f.widgets().bandDisplay; }, false },
            { "needle moved", [] (auto&, auto& f) { f.widgets().outputMeter.needle = 0.9f; },
              [] (auto& f) -> juce::Component& { return f.widgets().outputMeter; }, true },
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
                const auto half = c.rightHalf ? whole.withTrimmedLeft (whole.getWidth() / 2)
                                              : whole.withWidth (whole.getWidth() / 2);
                window.editor.repaint (window.editor.getLocalArea (&widget, half));
            });
            window.tick();
            EXPECT_EQ (pixeltest::differingPixels (window.shown(), pixeltest::paintWhole (window.editor)), 0);
        }
    }
} // namespace
} // namespace zr
