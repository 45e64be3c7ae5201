// The band display as the face shows it, drawn at twice its size and read back: the band tags,
// the edge read-outs and the cut zones.
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr
{
namespace
{
    using pixeltest::bestReading;
    using pixeltest::light;
    using pixeltest::luminance;

    struct Display
    {
        ZR4Processor processor;
        BandDisplay display { processor.apvts };

        Display() { display.setSize (590, 156); }

        void set (const juce::String& id, float raw) { editortest::setParam (processor, id, raw); }

        juce::Image render()
        {
            juce::Image image (juce::Image::ARGB, 2 * 590, 2 * 156, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            display.paint (g);
            return image;
        }
    };

    // The face's display: the plot runs from x = 36 over 518 units, 20 Hz to 22 kHz, y 34 to 124.
    float plotX (double hz) { return (float) (36.0 + 518.0 * std::log (hz / 20.0) / std::log (1100.0)); }

    TEST (FaceBandDisplay, EachBandTagCarriesItsOwnShapeNumber)
    {
        Display d;
        const float edges[] { 20.0f, 150.0f, 1000.0f, 6000.0f, 22000.0f };
        const char* ids[] { "lowCut", "xover1", "xover2", "xover3", "highCut" };
        for (int e = 0; e < 5; ++e)
            d.set (ids[e], edges[e]);

        // Every band a different model, none in its own band's position.
        const int shapes[] { 3, 0, 4, 1 };
        for (int b = 0; b < 4; ++b)
            d.set ("shape" + juce::String (b + 1), (float) shapes[b]);
        const auto image = d.render();

        for (int b = 0; b < 4; ++b)
        {
            juce::StringArray tags;
            for (int s = 1; s <= 5; ++s)
                tags.add (juce::String (b + 1) + "/" + juce::String (s));
            const auto xa = plotX (edges[b]), xb = plotX (edges[b + 1]);
            EXPECT_EQ (bestReading (image, 2.0f, tags, { xa, 21, xb - xa, 12 }, ui::mono (10.5f, true),
                                    juce::Justification::centred, light),
                       juce::String (b + 1) + "/" + juce::String (shapes[b] + 1))
                << "band " << b + 1;
        }
    }

    TEST (FaceBandDisplay, LitEdgesReadOffAtTheirLimitsAndTheirFrequencyElsewhere)
    {
        struct Case
        {
            const char* id;
            int edge;
            float hz;
            const char* expected;
        };
        const Case cases[] { { "lowCut", 0, 20.0f, "OFF" },
                             { "highCut", 4, 22000.0f, "OFF" },
                             { "lowCut", 0, 100.0f, "100 Hz" },
                             { "highCut", 4, 12000.0f, "12.0 kHz" } };
        for (const auto& c : cases)
        {
            Display d;
            d.set (c.id, c.hz);
            d.display.hoverEdge = c.edge;
            const auto image = d.render();

            // The 66 x 14 read-out box at the top of the plot, kept inside it.
            const auto centre = juce::jlimit (36.0f + 33.0f, 554.0f - 33.0f, plotX (c.hz));
            const juce::StringArray candidates { "OFF", "20 Hz", "22.0 kHz", "100 Hz", "12.0 kHz" };
            EXPECT_EQ (bestReading (image, 2.0f, candidates, { centre - 33.0f, 41, 66, 14 }, ui::mono (11.0f, true),
                                    juce::Justification::centred, light),
                       c.expected)
                << c.id << " at " << c.hz;
        }
    }

    TEST (FaceBandDisplay, ZonesOutsideActiveCutsAreDarkerThanInside)
    {
        // The same stretch of screen, once inside the pass band and once cut away. The blocks are
        // kept at their lowest so the stretch above them shows only the screen itself.
        auto render = [] (float lowCut, float highCut) {
            Display d;
            d.set ("input", -24.0f);
            for (int b = 1; b <= 4; ++b)
                d.set ("drive" + juce::String (b), -24.0f);
            d.set ("lowCut", lowCut);
            d.set ("highCut", highCut);
            return d.render();
        };
        auto meanLuminance = [] (const juce::Image& image, float x0, float x1) {
            double sum = 0.0;
            int n = 0;
            for (int y = 2 * 40; y < 2 * 110; ++y)
                for (int x = (int) (2 * x0); x < (int) (2 * x1); ++x, ++n)
                    sum += luminance (image.getPixelAt (x, y));
            return sum / n;
        };

        const auto open = render (20.0f, 22000.0f);
        // The low cut below crossover 1 (past it, the low cut darkens no more than band 1).
        const auto cut = render (120.0f, 4000.0f);
        // Between 25 and 100 Hz, and between 6 and 20 kHz: clear of the cut edges' own lines.
        const float lowZone[] { plotX (25.0), plotX (100.0) };
        const float highZone[] { plotX (6000.0), plotX (20000.0) };
        for (const auto* zone : { lowZone, highZone })
        {
            const auto inside = meanLuminance (open, zone[0], zone[1]);
            const auto outside = meanLuminance (cut, zone[0], zone[1]);
            EXPECT_LT (outside, 0.75 * inside) << "zone from x = " << zone[0];
        }
    }
} // namespace
} // namespace zr
