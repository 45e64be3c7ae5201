#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace zr
{
// Radial gradients that share one centre and one outer point, turned into images the way the
// renderer turns such a gradient into pixels: per device pixel the same lookup index, into
// each gradient's own table. Every gradient here has two colours, so the index is the same
// for all of them and is worked out once. Drawn as images, they cost a copy or a plain blend
// per pixel instead of a square root and a blend per pixel and gradient.
class RadialPixels
{
public:
    // `pixelScale` device pixels per unit; `area` in units, the part of the plane to cover;
    // only the rows that meet `visible` (what the clip lets through) are made, with two rows
    // of room for a resampling renderer. The gradients' points are in units and must be the
    // same for all of them. The first gradient must be opaque: it becomes an RGB image, the
    // others ARGB images.
    void render (const std::vector<juce::ColourGradient>& gradients, juce::Rectangle<float> area, float pixelScale,
                 juce::Rectangle<float> visible)
    {
        jassert (! gradients.empty());
        scale = pixelScale;
        pixels = (area * pixelScale).getSmallestIntegerContainer();
        images.resize (gradients.size());
        if (pixels.isEmpty())
            return;

        // As the renderer places a gradient whose fill maps device pixels by a plain
        // translation: its points in device pixels, moved by half a pixel to the pixels'
        // corners, and a table of entries over the distance between them.
        const auto toDevice = juce::AffineTransform::scale (1.0f / pixelScale)
                                  .followedBy (juce::AffineTransform::scale (pixelScale))
                                  .translated (-0.5f, -0.5f);
        std::vector<juce::HeapBlock<juce::PixelARGB>> tables (gradients.size());
        int entries = 0;
        juce::Point<float> centre, outer;
        for (size_t k = 0; k < gradients.size(); ++k)
        {
            auto g = gradients[k];
            g.point1 = (g.point1 * pixelScale).transformedBy (toDevice);
            g.point2 = (g.point2 * pixelScale).transformedBy (toDevice);
            entries = g.createLookupTable ({}, tables[k]);
            centre = g.point1;
            outer = g.point2;
        }

        // The renderer spreads the distance over the table's entries but its last.
        const auto last = entries - 1;
        const auto diff = centre - outer;
        const double maxDist = diff.x * diff.x + diff.y * diff.y;
        const double invScale = last / std::sqrt (maxDist);
        const double cx = centre.x, cy = centre.y;

        for (size_t k = 0; k < gradients.size(); ++k)
        {
            const auto format = k == 0 ? juce::Image::RGB : juce::Image::ARGB;
            if (images[k].getFormat() != format || images[k].getBounds() != pixels.withZeroOrigin())
                images[k] = juce::Image (format, pixels.getWidth(), pixels.getHeight(), false);
        }

        std::vector<std::unique_ptr<juce::Image::BitmapData>> bitmaps;
        for (auto& image : images)
            bitmaps.push_back (std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly));

        const auto rows = (visible * pixelScale).getSmallestIntegerContainer().expanded (0, 2);
        const auto firstRow = juce::jmax (0, rows.getY() - pixels.getY());
        const auto endRow = juce::jmin (pixels.getHeight(), rows.getBottom() - pixels.getY());

        std::vector<int> index ((size_t) pixels.getWidth());
        for (int row = firstRow; row < endRow; ++row)
        {
            double dy = (double) (pixels.getY() + row) - cy;
            dy *= dy;
            indexRow (index.data(), pixels.getWidth(), (double) pixels.getX() - cx, dy, maxDist, invScale, last);

            auto* opaque = bitmaps[0]->getLinePointer (row);
            const auto stride = (size_t) bitmaps[0]->pixelStride;
            for (int x = 0; x < pixels.getWidth(); ++x)
                reinterpret_cast<juce::PixelRGB*> (opaque + (size_t) x * stride)->set (tables[0][index[(size_t) x]]);
            for (size_t k = 1; k < images.size(); ++k)
            {
                auto* line = reinterpret_cast<juce::PixelARGB*> (bitmaps[k]->getLinePointer (row));
                for (int x = 0; x < pixels.getWidth(); ++x)
                    line[x] = tables[k][index[(size_t) x]];
            }
        }
    }

    // Fills `area` (the area it was made for, or a part of it) from image k, as the gradient
    // would fill it: a plain copy or blend per pixel where the widget's pixels are whole device
    // pixels, and partly covered pixels where the area's sides fall between pixels.
    void draw (juce::Graphics& g, size_t k, juce::Rectangle<float> area) const
    {
        if (k >= images.size() || ! images[k].isValid())
            return;
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRectangle (area);
        g.reduceClipRegion (outline);
        g.setOpacity (1.0f); // an image is drawn at the opacity of the current fill
        g.drawImageTransformed (
            images[k],
            juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY()).scaled (1.0f / scale));
    }

private:
    float scale = 1.0f;
    juce::Rectangle<int> pixels;
    std::vector<juce::Image> images;

    // The lookup index of `count` pixels of a row: the distance from the centre in device
    // pixels, scaled to the table and rounded to the nearest entry (ties to even, as the
    // renderer rounds), the last entry from the outer point on.
    static void indexRow (int* out, int count, double x0, double dy, double maxDist, double invScale, int last) noexcept
    {
        int x = 0;
#if defined(__SSE2__)
        const auto vdy = _mm_set1_pd (dy), vmax = _mm_set1_pd (maxDist), vinv = _mm_set1_pd (invScale);
        const auto lastEntry = _mm_set1_epi32 (last);
        for (; x + 2 <= count; x += 2)
        {
            auto dx = _mm_add_pd (_mm_set1_pd (x0), _mm_set_pd ((double) (x + 1), (double) x));
            const auto d2 = _mm_add_pd (_mm_mul_pd (dx, dx), vdy);
            const auto outside = _mm_castpd_si128 (_mm_cmpge_pd (d2, vmax));
            // The comparison's 64-bit lanes folded onto the two low 32-bit lanes.
            const auto outsideLow = _mm_shuffle_epi32 (outside, _MM_SHUFFLE (3, 3, 2, 0));
            const auto k = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_sqrt_pd (d2), vinv));
            const auto pick = _mm_or_si128 (_mm_and_si128 (outsideLow, lastEntry), _mm_andnot_si128 (outsideLow, k));
            out[x] = _mm_cvtsi128_si32 (pick);
            out[x + 1] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (pick, _MM_SHUFFLE (1, 1, 1, 1)));
        }
#endif
        for (; x < count; ++x)
        {
            const double dx = x0 + (double) x;
            const double d2 = dx * dx + dy;
            out[x] = d2 >= maxDist ? last : juce::roundToInt (std::sqrt (d2) * invScale);
        }
    }
};
} // namespace zr
