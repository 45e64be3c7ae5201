// The live spectrum behind the bands, and its choices in the display's right-click menu.
#include "face/widgets/SpectrumMenu.h"
#include "support/AudioTestSupport.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zr
{
namespace
{
    using audiotest::playSine;
    using audiotest::samplesPerTick;

    // Where a frequency lands on the face's 590 x 156 display: the plot runs from x = 36 over
    // 518 units, 20 Hz to 22 kHz on a log scale, and from y = 34 over 90 units.
    double faceX (double hz) { return 36.0 + 518.0 * std::log (hz / 20.0) / std::log (1100.0); }
    double faceY (double db) { return 34.0 + 90.0 * (-db / 90.0); }

    juce::Image renderDisplay (BandDisplay& display)
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g (image);
        display.paint (g);
        return image;
    }

    TEST (SpectrumMenu, ListsTheThreeChoicesWithTheCurrentOneTickedAndAppliesThePicked)
    {
        for (const auto current : { SpectrumSource::off, SpectrumSource::input, SpectrumSource::output })
        {
            std::atomic<SpectrumSource> choice { current };
            juce::PopupMenu menu;
            menu.addItem ("Something of the caller's", [] {});
            appendSpectrumChoices (menu, choice);

            std::vector<juce::PopupMenu::Item*> items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (! it.getItem().isSectionHeader)
                    items.push_back (&it.getItem());
            ASSERT_EQ (items.size(), 4u);
            const char* const texts[] { "Off", "Input", "Output" };
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ (items[(size_t) k + 1]->text, texts[k]);
                EXPECT_EQ (items[(size_t) k + 1]->isTicked, k == (int) current) << texts[k];
                EXPECT_TRUE (items[(size_t) k + 1]->isEnabled);
            }
            EXPECT_FALSE (items[0]->isTicked); // the caller's item is left as it was

            for (int k = 0; k < 3; ++k)
            {
                items[(size_t) k + 1]->action();
                EXPECT_EQ (choice.load(), (SpectrumSource) k);
            }
        }
    }

    class BandDisplaySpectrum : public editortest::EditorFixture
    {
    protected:
        BandDisplay& display() { return face().widgets().bandDisplay; }

        void tickWithSine (float amplitude, int ticks = 1)
        {
            for (int t = 0; t < ticks; ++t)
            {
                playSine (processor, 85.0 * 48000.0 / 4096.0, amplitude, samplesPerTick, phase);
                face().tick (0.033f);
            }
        }

        double phase = 0.0;
    };

    // A sine at -6 dBFS, on an FFT bin near 1 kHz: the trace peaks there at -6 on the
    // display's scale and stays at the floor (not drawn) far from it.
    TEST_F (BandDisplaySpectrum, TheTracePeaksAtTheSinesFrequencyAndLevel)
    {
        display().setSize (590, 156);
        processor.spectrumSource = SpectrumSource::off;
        tickWithSine (0.5f, 3);
        const auto without = renderDisplay (display());

        // The sine's first samples come in as a step, which lights every bin; a window of the
        // steady sine alone is read after a clear.
        processor.spectrumSource = SpectrumSource::input;
        tickWithSine (0.5f, 3);
        display().spectrum.clear();
        tickWithSine (0.5f);
        const auto with = renderDisplay (display());

        // The highest changed pixel of each column.
        auto topChange = [&] (int x) {
            for (int y = 0; y < with.getHeight(); ++y)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    return y;
            return with.getHeight();
        };
        const auto peakX = (int) std::lround (faceX (996.09375));
        int peakTop = with.getHeight();
        for (int x = peakX - 2; x <= peakX + 2; ++x)
            peakTop = std::min (peakTop, topChange (x));
        EXPECT_NEAR (peakTop, faceY (-6.02), 2.0);

        // An octave and more away the Hann window leaves nothing above -90 dB: the line lies
        // on the plot's bottom row.
        for (const double hz : { 100.0, 300.0, 3000.0, 10000.0 })
            EXPECT_GE (topChange ((int) std::lround (faceX (hz))), (int) faceY (-90.0) - 1) << hz;

        // Nothing of it outside the plot.
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (x < 36 || x >= 554 || y < 34 || y >= 124)
                {
                    ASSERT_EQ (with.getPixelAt (x, y), without.getPixelAt (x, y)) << x << ", " << y;
                }
    }

    // The output choice shows what leaves the plug-in: with every band's wet share at 0 the
    // output is the clean sum of the bands, flat, times the output gain.
    TEST_F (BandDisplaySpectrum, OutputShowsTheOutputAndOffShowsNothing)
    {
        display().setSize (590, 156);
        editortest::setParam (processor, "output", -24.0f);
        editortest::setParam (processor, "input", 6.0f);
        for (int n = 1; n <= 4; ++n)
            editortest::setParam (processor, id::band ("bmix", n), 0.0f);

        tickWithSine (0.25f, 4); // -12 dBFS, +6 dB of input gain
        ASSERT_FALSE (display().spectrum.levels().empty());
        EXPECT_NEAR (display().spectrum.levels()[85], -6.02, 0.1);

        // Read from a window of output alone: the input's loud bins would fall slowly.
        processor.spectrumSource = SpectrumSource::output;
        tickWithSine (0.25f, 3);
        display().spectrum.clear();
        tickWithSine (0.25f);
        EXPECT_NEAR (display().spectrum.levels()[85], -12.04 - 24.0, 0.5);

        // Off: the trace goes at the next tick, and then nothing changes while audio plays.
        processor.spectrumSource = SpectrumSource::off;
        EXPECT_FALSE (display().spectrum.atFloor());
        renderDisplay (display());
        tickWithSine (0.25f);
        EXPECT_TRUE (display().spectrum.atFloor());
        EXPECT_FALSE (display().needsRepaint());
        const auto before = renderDisplay (display());
        tickWithSine (0.25f, 3);
        EXPECT_FALSE (display().needsRepaint());
        EXPECT_TRUE (pixeltest::samePixels (before, renderDisplay (display())));
    }

    // A right-click on the plot where no edge is opens the display's menu; outside the plot
    // it does not. Driven through the window system's pointer events.
    TEST_F (BandDisplaySpectrum, RightClickOnThePlotAwayFromEdgesOpensTheMenu)
    {
        ZR4_SKIP_WITHOUT_DISPLAY();
        editor->addToDesktop (0);
        editor->setVisible (true);
        renderDisplay (display()); // the plot of a paint

        auto rightClick = [&] (juce::Point<float> inDisplay) {
            auto* peer = editor->getPeer();
            const auto at = editor->getLocalPoint (&display(), inDisplay);
            const auto now = juce::Time::currentTimeMillis();
            const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, now);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, right,
                                    juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, now + 2);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return juce::PopupMenu::dismissAllActiveMenus();
        };

        EXPECT_TRUE (rightClick ({ (float) faceX (2000.0), 80.0f }));
        EXPECT_FALSE (rightClick ({ (float) faceX (2000.0), 140.0f })); // below the plot
        EXPECT_EQ (display().dragEdge, -1);
        editor->removeFromDesktop();
    }
} // namespace
} // namespace zr
