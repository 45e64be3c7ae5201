// One face background per process: the processors that opened an editor hold the same picture,
// faces of one size share one resampled copy, and nothing is kept once its holders are gone.
#include "face/SharedBackground.h"
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    // A face painted whole into a window of its editor's size, as a host's first paint does.
    void paintOnce (ZR4Editor& editor) { pixeltest::paintWhole (editor); }

    const juce::ImagePixelData* pixelsOf (const juce::Image& image) { return image.getPixelData().get(); }

    TEST (SharedBackground, TwoProcessorsShowOnePictureFreedWithTheLastOfThem)
    {
        // Another suite's processor still holding the picture would hide whether it is freed.
        ASSERT_FALSE (SharedBackground::isHeld());

        auto a = std::make_unique<ZR4Processor>();
        auto b = std::make_unique<ZR4Processor>();
        auto editorA = std::make_unique<ZR4Editor> (*a);
        auto editorB = std::make_unique<ZR4Editor> (*b);
        paintOnce (*editorA);
        paintOnce (*editorB);

        ASSERT_NE (a->backgroundCache, nullptr);
        ASSERT_NE (b->backgroundCache, nullptr);
        const auto* shared = pixelsOf (editorA->face.backgroundPicture());
        ASSERT_NE (shared, nullptr);
        EXPECT_EQ (pixelsOf (editorB->face.backgroundPicture()), shared);
        EXPECT_EQ (pixelsOf (*a->backgroundCache), shared);
        EXPECT_EQ (pixelsOf (*b->backgroundCache), shared);
        EXPECT_EQ (editorA->face.backgroundPicture().getWidth(), 2240);

        // Both faces at scale 1 show one resampled copy.
        ASSERT_NE (editorA->face.scaledBackgroundCopy(), nullptr);
        EXPECT_EQ (editorA->face.scaledBackgroundCopy(), editorB->face.scaledBackgroundCopy());
        EXPECT_EQ (SharedBackground::resampledCopiesHeld(), 1);

        const auto picture = a->backgroundCache->createCopy(); // a copy of its own, for later
        const std::weak_ptr<const juce::Image> seen = a->backgroundCache;
        const std::weak_ptr<const juce::Image> seenCopy = editorA->face.scaledBackgroundCopy();

        // Closed, the processors keep the picture, and with it the last resampled copy, for
        // their next editors: one of them paints from that very copy.
        editorA.reset();
        editorB.reset();
        EXPECT_TRUE (SharedBackground::isHeld());
        EXPECT_EQ (SharedBackground::resampledCopiesHeld(), 1);
        {
            ZR4Editor again (*b);
            paintOnce (again);
            EXPECT_EQ (again.face.scaledBackgroundCopy(), seenCopy.lock());
        }

        a.reset();
        EXPECT_TRUE (SharedBackground::isHeld());
        EXPECT_FALSE (seen.expired());

        b.reset();
        EXPECT_FALSE (SharedBackground::isHeld());
        EXPECT_EQ (SharedBackground::resampledCopiesHeld(), 0);
        EXPECT_TRUE (seen.expired());
        EXPECT_TRUE (seenCopy.expired());

        // With no holder left the next editor renders again: the same pixels in a new image.
        ZR4Processor c;
        {
            ZR4Editor editorC (c);
            EXPECT_TRUE (SharedBackground::isHeld());
            EXPECT_TRUE (pixeltest::samePixels (editorC.face.backgroundPicture(), picture));
        }
        EXPECT_TRUE (SharedBackground::isHeld());
    }

    // Faces share a resampled copy only when the source, the device size and the pixel scale are
    // all the same. A small stand-in for the picture keeps this quick.
    TEST (SharedBackground, ResampledCopiesAreSharedPerSourceAndSizeAndFreedWithTheirFaces)
    {
        ASSERT_EQ (SharedBackground::resampledCopiesHeld(), 0);
        const auto standIn = std::make_shared<const juce::Image> (juce::Image::ARGB, 8, 8, true);
        const auto otherStandIn = std::make_shared<const juce::Image> (juce::Image::ARGB, 8, 8, true);

        struct Case
        {
            const char* what;
            int widthB;
            bool sameSource;
            bool shared;
        };
        const Case cases[] {
            { "same source, same size", 1120, true, true },
            { "same source, window 1.5 times as wide", 1680, true, false },
            { "another source, same size", 1120, false, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            ZR4Processor a, b;
            a.backgroundCache = standIn;
            b.backgroundCache = c.sameSource ? standIn : otherStandIn;
            {
                ZR4Editor editorA (a), editorB (b);
                editorB.setSize (c.widthB, c.widthB * 760 / 1120);
                paintOnce (editorA);
                paintOnce (editorB);

                ASSERT_NE (editorA.face.scaledBackgroundCopy(), nullptr);
                ASSERT_NE (editorB.face.scaledBackgroundCopy(), nullptr);
                EXPECT_EQ (editorA.face.scaledBackgroundCopy() == editorB.face.scaledBackgroundCopy(), c.shared);
                EXPECT_EQ (SharedBackground::resampledCopiesHeld(), c.shared ? 1 : 2);
                EXPECT_EQ (editorB.face.scaledBackgroundCopy()->getWidth(), c.widthB);

                // Resized to the other's size, a face takes the copy already made for it.
                editorB.setSize (1120, 760);
                paintOnce (editorB);
                EXPECT_EQ (editorA.face.scaledBackgroundCopy() == editorB.face.scaledBackgroundCopy(), c.sameSource);
                EXPECT_EQ (SharedBackground::resampledCopiesHeld(), c.sameSource ? 1 : 2);
            }
            EXPECT_EQ (SharedBackground::resampledCopiesHeld(), 0);
        }
    }
} // namespace
} // namespace zr
