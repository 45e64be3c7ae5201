// The face background: rendered once and kept by every processor that opened an editor, reproducible,
// opaque, at two pixels per unit.
#include "support/EditorTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

namespace zr
{
namespace
{
    using pixeltest::samePixels;

    // The number of pixels that are not fully opaque; the first of them goes to `where`.
    int countNotOpaque (const juce::Image& image, juce::String* where = nullptr)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readOnly);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto a = d.getPixelColour (x, y).getAlpha(); a != 255)
                {
                    if (n++ == 0 && where != nullptr)
                        *where = "first at (" + juce::String (x) + ", " + juce::String (y) + "), alpha "
                                 + juce::String (a);
                }
        return n;
    }

    // One rendering processor for the suite: the render is the slowest thing the editor does.
    class EditorBackground : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite() { processor = std::make_unique<ZR4Processor>(); }
        static void TearDownTestSuite() { processor.reset(); }

        static std::unique_ptr<ZR4Processor> processor;
    };
    std::unique_ptr<ZR4Processor> EditorBackground::processor;

    TEST_F (EditorBackground, FullyOpaqueAtTwicePixelsAndIdenticalOnEveryRender)
    {
        ZR4Editor editor (*processor);
        ASSERT_NE (processor->backgroundCache, nullptr);
        const auto& cached = *processor->backgroundCache;
        ASSERT_TRUE (cached.isValid());
        EXPECT_EQ (cached.getWidth(), 2240);
        EXPECT_EQ (cached.getHeight(), 1520);
        EXPECT_EQ (cached.getFormat(), juce::Image::ARGB);
        juce::String where;
        EXPECT_EQ (countNotOpaque (cached, &where), 0) << where;

        const auto again = editor.face.renderBackground();
        EXPECT_TRUE (samePixels (cached, again));

        // A render on another processor's face is the same picture too.
        ZR4Processor other;
        other.setCurrentProgram (12);
        other.backgroundCache = std::make_shared<const juce::Image> (juce::Image::ARGB, 4, 4, true);
        ZR4Editor otherEditor (other);
        EXPECT_TRUE (samePixels (cached, otherEditor.face.renderBackground()));
    }

    // The textures are made by every thread at once in bands of rows; the picture is the one a
    // single thread makes, whatever the number of threads.
    TEST_F (EditorBackground, ParallelRenderEqualsTheSerialOne)
    {
        ZR4Editor editor (*processor);
        const auto serial = editor.face.renderBackground (1);
        for (const int threads : { 2, 3, 8 })
            EXPECT_TRUE (samePixels (serial, editor.face.renderBackground (threads))) << threads << " threads";
        EXPECT_TRUE (samePixels (serial, *processor->backgroundCache));
    }

    // The face shows a copy resampled once per window size; it must look like the rendered
    // image scaled straight onto the window, within one level per channel.
    TEST_F (EditorBackground, ResampledCopyMatchesTheDirectScaledDraw)
    {
        ZR4Editor editor (*processor);
        auto& face = editor.face;
        face.setUnderlaysOnBackground (false); // the background alone, without the widgets' underlays
        const auto* source = processor->backgroundCache->getPixelData().get();

        for (const float scale : { 0.7f, 1.0f, 1.5f })
        {
            SCOPED_TRACE (scale);
            const int w = juce::roundToInt (1120.0f * scale), h = juce::roundToInt (760.0f * scale);
            editor.setSize (w, h);

            auto paintFace = [&] (bool direct) {
                juce::Image window (juce::Image::ARGB, w, h, true);
                juce::Graphics g (window);
                g.fillAll (juce::Colours::black);
                g.addTransform (juce::AffineTransform::scale (scale));
                if (direct)
                    g.drawImage (*processor->backgroundCache, { 0.0f, 0.0f, 1120.0f, 760.0f });
                else
                    face.paint (g);
                return window;
            };
            const auto viaCopy = paintFace (false);
            EXPECT_EQ (pixeltest::differingPixels (viaCopy, paintFace (true), 1), 0);

            // One copy per size, made from the one rendered image, which stays as it was.
            ASSERT_NE (face.scaledBackgroundCopy(), nullptr);
            ASSERT_EQ (face.scaledBackgroundCopy()->getWidth(), w);
            ASSERT_EQ (face.scaledBackgroundCopy()->getHeight(), h);
            const auto* copy = face.scaledBackgroundCopy()->getPixelData().get();
            paintFace (false);
            EXPECT_EQ (face.scaledBackgroundCopy()->getPixelData().get(), copy);
            EXPECT_EQ (processor->backgroundCache->getPixelData().get(), source);
            EXPECT_EQ (face.backgroundPicture().getPixelData().get(), source);
        }
    }

    TEST_F (EditorBackground, FacePaintsTheImageBehindItsChildren)
    {
        ZR4Editor editor (*processor);
        editor.face.setUnderlaysOnBackground (false); // the background alone, without the widgets' underlays
        ASSERT_NE (processor->backgroundCache, nullptr);
        const auto& bg = *processor->backgroundCache;

        // Painting the face alone at one pixel per unit gives the background halved.
        juce::Image painted (juce::Image::ARGB, 1120, 760, true);
        {
            juce::Graphics g (painted);
            editor.face.paint (g);
        }
        // Only the image filtering at the far edge may let a trace of the window through.
        const juce::Image::BitmapData out (painted, juce::Image::BitmapData::readOnly);
        int notOpaque = 0;
        for (int y = 0; y < 760; ++y)
            for (int x = 0; x < 1120; ++x)
                if (const auto a = out.getPixelColour (x, y).getAlpha(); a != 255)
                {
                    ++notOpaque;
                    EXPECT_TRUE (x == 1119 || y == 759) << x << ", " << y;
                    EXPECT_GE (a, 250) << x << ", " << y;
                }
        EXPECT_LE (notOpaque, 1120 + 760);
        const juce::Image::BitmapData src (bg, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dst (painted, juce::Image::BitmapData::readOnly);
        int far = 0;
        for (int y = 10; y < 750; y += 37)
        {
            for (int x = 10; x < 1110; x += 41)
            {
                int sum[3] {};
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        const auto c = src.getPixelColour (2 * x + dx, 2 * y + dy);
                        sum[0] += c.getRed();
                        sum[1] += c.getGreen();
                        sum[2] += c.getBlue();
                    }
                const auto p = dst.getPixelColour (x, y);
                if (std::abs (p.getRed() - sum[0] / 4) > 24 || std::abs (p.getGreen() - sum[1] / 4) > 24
                    || std::abs (p.getBlue() - sum[2] / 4) > 24)
                    ++far;
            }
        }
        EXPECT_LT (far, 10);

        // A face without an image paints nothing.
        ZR4Processor withoutPicture;
        withoutPicture.backgroundCache = std::make_shared<const juce::Image>();
        ZR4Editor bare (withoutPicture);
        ASSERT_FALSE (bare.face.backgroundPicture().isValid());
        juce::Image empty (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (empty);
            bare.face.paint (g);
        }
        EXPECT_EQ (countNotOpaque (empty), 64 * 64);
    }
} // namespace
} // namespace zr
