#pragma once

// Pixel comparisons and repaint counting shared by the drawing tests.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <limits>

namespace pixeltest
{
// How many pixels differ by more than `tolerance` in any premultiplied channel; pictures of
// different sizes differ everywhere.
inline int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return std::numeric_limits<int>::max();

    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            const bool differs = std::abs (p.getRed() - q.getRed()) > tolerance
                                 || std::abs (p.getGreen() - q.getGreen()) > tolerance
                                 || std::abs (p.getBlue() - q.getBlue()) > tolerance
                                 || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
            n += differs ? 1 : 0;
        }
    return n;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.getFormat() == b.getFormat() && differingPixels (a, b) == 0;
}

// How strongly an image shows a text at a place: the text is drawn on its own into a mask,
// and the score is the mean of `value` over the mask's ink minus its mean over the rest of the
// area. The area is in the image's own units before `scale` (an image rendered at twice the
// size has scale 2). A blank area scores near 0; the right text scores higher than others.
template <typename PixelValue>
double textScore (const juce::Image& image, float scale, const juce::String& text, juce::Rectangle<float> area,
                  const juce::Font& font, juce::Justification justification, PixelValue value)
{
    const auto pixels = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (pixels.isEmpty())
        return 0.0;

    juce::Image mask (juce::Image::SingleChannel, pixels.getWidth(), pixels.getHeight(), true);
    {
        juce::Graphics g (mask);
        g.addTransform (
            juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, area, justification, false);
    }

    double inkSum = 0.0, restSum = 0.0;
    int ink = 0, rest = 0;
    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
        {
            const auto coverage = mask.getPixelAt (x, y).getAlpha();
            const double v = value (image.getPixelAt (pixels.getX() + x, pixels.getY() + y));
            if (coverage > 160)
            {
                inkSum += v;
                ++ink;
            }
            else if (coverage == 0)
            {
                restSum += v;
                ++rest;
            }
        }
    return ink == 0 || rest == 0 ? 0.0 : inkSum / ink - restSum / rest;
}

inline double luminance (juce::Colour c) { return 0.299 * c.getRed() + 0.587 * c.getGreen() + 0.114 * c.getBlue(); }

// Values to read print by: light print on dark enamel, dark print on metal, and red paint.
inline double light (juce::Colour c) { return luminance (c); }
inline double dark (juce::Colour c) { return -luminance (c); }
inline double redness (juce::Colour c) { return (double) c.getRed() - 0.5 * (c.getGreen() + c.getBlue()); }

// Clearly printed text scores this far above its surroundings (in 0..255 units); a blank
// area scores near 0.
inline constexpr double printed = 15.0;

// Which of the candidate texts the image shows best at the place.
template <typename PixelValue>
juce::String bestReading (const juce::Image& image, float scale, const juce::StringArray& candidates,
                          juce::Rectangle<float> area, const juce::Font& font, juce::Justification justification,
                          PixelValue value)
{
    juce::String best;
    double bestScore = -1.0e9;
    for (const auto& c : candidates)
        if (const auto s = textScore (image, scale, c, area, font, justification, value); s > bestScore)
        {
            bestScore = s;
            best = c;
        }
    return best;
}

// Counts the repaint requests that reach a component it is attached to.
struct RepaintCounter : juce::CachedComponentImage
{
    int& count;
    explicit RepaintCounter (int& c) : count (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
};
} // namespace pixeltest

namespace pixeltest
{
// Records the areas a window would repaint: attached to a top-level component, it sees every
// repaint request of its children in the window's coordinates.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;
    juce::Rectangle<int> bounds;
    explicit RepaintRecorder (juce::Rectangle<int> windowBounds) : bounds (windowBounds) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (bounds);
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (bounds));
        return true;
    }
    void releaseResources() override {}
};

// What a window of the component's size shows after a full paint.
inline juce::Image paintWhole (juce::Component& window)
{
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (image);
    window.paintEntireComponent (g, false);
    return image;
}

// A window that keeps what it shows and repaints only the areas it is asked to repaint, as a
// host's window does. The recorder stays attached (a direct paintEntireComponent ignores it).
struct HostWindow
{
    explicit HostWindow (juce::Component& c) : window (c)
    {
        window.setVisible (true);
        window.setCachedComponentImage (recorder = new RepaintRecorder (window.getLocalBounds()));
        shown = paintWhole (window);
    }
    ~HostWindow() { window.setCachedComponentImage (nullptr); }

    // Runs `change`, then repaints the areas it asked for; returns those areas.
    template <typename Change>
    juce::RectangleList<int> repaintAfter (Change&& change)
    {
        recorder->areas.clear();
        change();
        const auto areas = recorder->areas;
        if (! areas.isEmpty())
        {
            juce::Graphics g (shown);
            g.reduceClipRegion (areas);
            window.paintEntireComponent (g, false);
        }
        return areas;
    }

    juce::Component& window;
    RepaintRecorder* recorder = nullptr; // owned by the window
    juce::Image shown;
};
} // namespace pixeltest
