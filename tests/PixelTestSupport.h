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

// Counts the repaint requests that reach a component it is attached to.
struct RepaintCounter : juce::CachedComponentImage
{
    int& count;
    explicit RepaintCounter (int& c) : count (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
};
} // namespace pixeltest
