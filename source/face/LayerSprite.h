#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zr
{
// Drawing that never changes but lies over something that does (a dial's scuffs over its turning
// cap, a meter's glass over its needle, the display's glass over the trace), drawn once into an
// image of device pixels and blended over on every paint: one blend per pixel of its area
// instead of every fill and stroke of it. To the eye it is the same picture; an antialiased edge
// may round a level apart from drawing the shapes one by one.
//
// The image lies on whole device pixels of the widget, as a widget at a whole device position
// has them; elsewhere the renderer resamples it.
class LayerSprite
{
public:
    LayerSprite() = default;

    // What `draw (juce::Graphics&)` paints within `area` (in units) on a device of `pixelScale`
    // device pixels per unit.
    template <typename Draw>
    static LayerSprite make (juce::Rectangle<float> area, float pixelScale, Draw&& draw)
    {
        LayerSprite s;
        s.scale = pixelScale;
        s.pixels = (area * pixelScale).getSmallestIntegerContainer().expanded (1);
        if (s.pixels.isEmpty())
            return s;
        s.image = juce::Image (juce::Image::ARGB, s.pixels.getWidth(), s.pixels.getHeight(), true);
        juce::Graphics g (s.image);
        g.addTransform (
            juce::AffineTransform::scale (pixelScale).translated ((float) -s.pixels.getX(), (float) -s.pixels.getY()));
        draw (g);
        return s;
    }

    // Blends the picture over what the widget has drawn, in the widget's coordinates.
    void draw (juce::Graphics& g) const
    {
        if (! image.isValid())
            return;
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f); // an image is drawn at the opacity of the current fill
        g.drawImageTransformed (image, juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY())
                                           .scaled (1.0f / scale));
    }

    bool isEmpty() const noexcept { return ! image.isValid(); }

private:
    float scale = 1.0f;
    juce::Rectangle<int> pixels;
    juce::Image image;
};
} // namespace zr
