// Meters of one size, device scale, name, caption and crack paint from one set of layers, in
// every face of the process. The last set of each meter is kept while the processors keep the
// face background, so a later editor need not make it; any other set goes with its meters.
#include "face/SharedBackground.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    void paintAt (VUMeter& meter, float scale)
    {
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) meter.getWidth() * scale),
                           (int) std::ceil ((float) meter.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        meter.paint (g);
    }

    TEST (SharedMeterLayers, TwoProcessorsMetersShareTheirLayersFreedWithTheLastProcessor)
    {
        ASSERT_FALSE (SharedBackground::isHeld());
        const int before = VUMeter::layerSetsHeld();
        auto a = std::make_unique<ZR4Processor>();
        auto b = std::make_unique<ZR4Processor>();
        auto editorA = std::make_unique<ZR4Editor> (*a);
        auto editorB = std::make_unique<ZR4Editor> (*b);
        pixeltest::paintWhole (*editorA);
        pixeltest::paintWhole (*editorB);

        ASSERT_NE (editorA->face.widgets().inputMeter.sharedLayers(), nullptr);
        EXPECT_EQ (editorA->face.widgets().inputMeter.sharedLayers(),
                   editorB->face.widgets().inputMeter.sharedLayers());
        EXPECT_EQ (editorA->face.widgets().outputMeter.sharedLayers(),
                   editorB->face.widgets().outputMeter.sharedLayers());
        // The two meters print different captions.
        EXPECT_NE (editorA->face.widgets().inputMeter.sharedLayers(),
                   editorA->face.widgets().outputMeter.sharedLayers());
        EXPECT_EQ (VUMeter::layerSetsHeld(), before + 2);

        const auto shown = pixeltest::paintWhole (*editorB);
        const auto* madeFirst = editorA->face.widgets().inputMeter.sharedLayers();
        editorA.reset();
        editorB.reset();
        EXPECT_EQ (VUMeter::layerSetsHeld(), before + 2);
        // A later editor paints the same pixels from the layers the first one made.
        {
            ZR4Editor again (*a);
            EXPECT_TRUE (pixeltest::samePixels (pixeltest::paintWhole (again), shown));
            EXPECT_EQ (again.face.widgets().inputMeter.sharedLayers(), madeFirst);
        }
        a.reset();
        EXPECT_EQ (VUMeter::layerSetsHeld(), before + 2);
        b.reset();
        EXPECT_EQ (VUMeter::layerSetsHeld(), before);
    }

    TEST (SharedMeterLayers, SharedOnlyWhenEverythingTheyAreMadeFromIsTheSame)
    {
        struct Case
        {
            const char* what;
            juce::String name, caption;
            bool cracked;
            int width;
            float scale;
            bool shared;
        };
        const Case cases[] {
            { "the same meter", "INPUT", "INPUT", false, 180, 1.0f, true },
            { "another name", "OUTPUT", "INPUT", false, 180, 1.0f, false },
            { "another caption", "INPUT", "OUTPUT", false, 180, 1.0f, false },
            { "cracked glass", "INPUT", "INPUT", true, 180, 1.0f, false },
            { "wider", "INPUT", "INPUT", false, 200, 1.0f, false },
            { "at 1.5 device pixels per unit", "INPUT", "INPUT", false, 180, 1.5f, false },
        };
        ASSERT_FALSE (SharedBackground::isHeld()); // nothing is kept beyond the meters
        const int before = VUMeter::layerSetsHeld();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            VUMeter first ("INPUT", "INPUT", false), second (c.name, c.caption, c.cracked);
            first.setSize (180, 110);
            second.setSize (c.width, 110);
            paintAt (first, 1.0f);
            paintAt (second, c.scale);
            EXPECT_EQ (first.sharedLayers() == second.sharedLayers(), c.shared);
            EXPECT_EQ (VUMeter::layerSetsHeld(), before + (c.shared ? 1 : 2));
        }
        EXPECT_EQ (VUMeter::layerSetsHeld(), before);
    }
} // namespace
} // namespace zr
