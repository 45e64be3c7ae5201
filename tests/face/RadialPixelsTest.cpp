// Radial gradients made as images draw the pixels the renderer's own radial fill draws.
#include "support/PixelTestSupport.h"
#include "face/RadialPixels.h"

#include <gtest/gtest.h>

namespace
{
// An area filled at `scale` over a backdrop with one radial gradient, either by the renderer
// or from the image made for it.
// The device's origin lies `offset` device pixels from the widget's, as in a window where the
// widget sits away from the corner.
juce::Image filled (const juce::ColourGradient& gradient, juce::Rectangle<float> area, float scale,
                    juce::Point<float> offset, bool fromImage, size_t which,
                    const std::vector<juce::ColourGradient>& all)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (area.getRight() * scale + offset.x) + 2,
                       (int) std::ceil (area.getBottom() * scale + offset.y) + 2, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF6A6254));
    g.addTransform (juce::AffineTransform::scale (scale).translated (offset));
    if (fromImage)
    {
        zr::RadialPixels pixels;
        pixels.render (all, area, scale, area);
        pixels.draw (g, which, area);
    }
    else
    {
        auto device = gradient;
        device.point1 *= scale;
        device.point2 *= scale;
        juce::FillType fill (device);
        fill.transform = juce::AffineTransform::scale (1.0f / scale);
        g.setFillType (fill);
        g.fillRect (area);
    }
    return image;
}
} // namespace

TEST (RadialPixels, ImagesDrawWhatTheRenderersRadialFillDraws)
{
    struct Case
    {
        juce::Rectangle<float> area;
        juce::Point<float> centre, outer;
        float scale;
        juce::Point<float> offset {};
        int tolerance = 0;
    };
    const Case cases[] {
        { { 20.0f, 10.0f, 550.0f, 136.0f }, { 295.0f, 78.0f }, { 20.0f, 10.0f }, 1.0f },
        { { 20.0f, 10.0f, 550.0f, 136.0f }, { 295.0f, 78.0f }, { 20.0f, 10.0f }, 1.5f },
        { { 20.0f, 10.0f, 550.0f, 136.0f }, { 295.0f, 78.0f }, { 20.0f, 10.0f }, 2.0f },
        { { 3.0f, 4.0f, 61.0f, 17.0f }, { 30.0f, 9.5f }, { 3.0f, 4.0f }, 1.0f }, // a short radius: fewer entries
        { { 0.0f, 0.0f, 90.0f, 40.0f },
          { 10.0f, 35.0f },
          { 60.0f, 0.0f },
          1.0f }, // off centre; part beyond the outer point
        // An area whose sides fall between device pixels: they are covered in part, within a
        // level of the fill's own edge.
        { { 18.0f, 15.0f, 180.0f, 118.0f }, { 108.0f, 50.4f }, { 18.0f, 133.0f }, 1.5f, {}, 1 },
        // Where the display sits on the face at 1.5 and at 0.7, where its pixels fall between
        // the device's: the image is then resampled, close to the fill but not the same, and
        // its outermost pixels are blended with what lies outside (the display's rim covers
        // them), so only the inside is compared.
        { { 20.0f, 10.0f, 550.0f, 136.0f }, { 295.0f, 78.0f }, { 20.0f, 10.0f }, 1.5f, { 45.0f, 192.0f } },
        { { 20.0f, 10.0f, 550.0f, 136.0f }, { 295.0f, 78.0f }, { 20.0f, 10.0f }, 0.7f, { 21.0f, 89.6f }, 1 },
    };
    for (const auto& c : cases)
    {
        const std::vector<juce::ColourGradient> gradients {
            { juce::Colour (0xFF0F2A18), c.centre, juce::Colour (0xFF020704), c.outer, true },
            { juce::Colours::transparentBlack, c.centre, juce::Colours::black.withAlpha ((juce::uint8) 0x8C), c.outer,
              true },
            { juce::Colour (0xFFEADCAD), c.centre, juce::Colour (0x40BFA76D), c.outer, true },
        };
        for (size_t k = 0; k < gradients.size(); ++k)
        {
            const auto expected = filled (gradients[k], c.area, c.scale, c.offset, false, k, gradients);
            const auto drawn = filled (gradients[k], c.area, c.scale, c.offset, true, k, gradients);
            const auto inside = c.offset.isOrigin()
                                    ? drawn.getBounds()
                                    : (c.area * c.scale + c.offset).reduced (2.0f).getSmallestIntegerContainer();
            EXPECT_EQ (pixeltest::differingPixels (drawn.getClippedImage (inside), expected.getClippedImage (inside),
                                                   c.tolerance),
                       0)
                << "gradient " << k << " over " << c.area.toString() << " at scale " << c.scale << " from "
                << c.offset.toString();
        }
    }
}
