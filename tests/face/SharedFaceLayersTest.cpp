// What the face's widgets make from their size, scale and seeds alone is made once for every face
// of the process: the band display's layers, the dials' hub pictures and the lamps' pictures are shared by two
// processors' editors, kept while the processors keep the face background, and freed with the
// last of them.
#include "face/SharedBackground.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    TEST (SharedFaceLayers, TwoProcessorsShareTheDisplaysLayersAndTheDialsHubsFreedWithTheLastProcessor)
    {
        ASSERT_FALSE (SharedBackground::isHeld());
        const int displaysBefore = BandDisplay::layerSetsHeld();
        const int hubsBefore = AnalogLookAndFeel::hubPicturesHeld();
        const int lampsBefore = Lamp::picturesHeld();
        constexpr int dials = 24;

        auto a = std::make_unique<ZR4Processor>();
        auto b = std::make_unique<ZR4Processor>();
        b->setCurrentProgram (7); // other values: what is shared must not depend on them
        auto editorA = std::make_unique<ZR4Editor> (*a);
        auto editorB = std::make_unique<ZR4Editor> (*b);
        pixeltest::paintWhole (*editorA);
        pixeltest::paintWhole (*editorB);

        ASSERT_NE (editorA->face.widgets().bandDisplay.sharedLayers(), nullptr);
        EXPECT_EQ (editorA->face.widgets().bandDisplay.sharedLayers(),
                   editorB->face.widgets().bandDisplay.sharedLayers());
        EXPECT_EQ (BandDisplay::layerSetsHeld(), displaysBefore + 1);
        EXPECT_EQ (AnalogLookAndFeel::hubPicturesHeld(), hubsBefore + dials);

        // Closed, the editors leave what they made with the picture for the next editor.
        const auto shown = pixeltest::paintWhole (*editorA);
        const auto* atScaleOne = editorA->face.widgets().bandDisplay.sharedLayers();
        const int lampsShown = Lamp::picturesHeld();
        EXPECT_GT (lampsShown, lampsBefore);
        editorA.reset();
        editorB.reset();
        EXPECT_EQ (Lamp::picturesHeld(), lampsShown);
        EXPECT_EQ (BandDisplay::layerSetsHeld(), displaysBefore + 1);
        EXPECT_EQ (AnalogLookAndFeel::hubPicturesHeld(), hubsBefore + dials);
        {
            ZR4Editor again (*a);
            EXPECT_TRUE (pixeltest::samePixels (pixeltest::paintWhole (again), shown));
            EXPECT_EQ (AnalogLookAndFeel::hubPicturesHeld(), hubsBefore + dials);
        }

        // At another scale the face makes a set of its own.
        {
            ZR4Editor larger (*b);
            larger.setSize (1680, 1140);
            pixeltest::paintWhole (larger);
            EXPECT_NE (larger.face.widgets().bandDisplay.sharedLayers(), atScaleOne);
            // Each dial keeps one picture with the background: the newer replaces the older.
            EXPECT_EQ (AnalogLookAndFeel::hubPicturesHeld(), hubsBefore + dials);
        }

        a.reset();
        EXPECT_EQ (BandDisplay::layerSetsHeld(), displaysBefore + 1);
        b.reset();
        EXPECT_EQ (BandDisplay::layerSetsHeld(), displaysBefore);
        EXPECT_EQ (AnalogLookAndFeel::hubPicturesHeld(), hubsBefore);
        EXPECT_EQ (Lamp::picturesHeld(), lampsBefore);
    }
} // namespace
} // namespace zr
