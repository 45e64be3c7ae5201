/*
 * Draws into a cleared ARGB image and measures the result pixel by pixel. A test hands render() a
 * drawing call, then takes the bounds of the ink, samples single points, or counts the pixels that
 * satisfy a predicate.
 */
#pragma once

// Shared by the look-and-feel tests: pictures of one drawing call on a transparent image, and
// what their pixels hold.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace lnftest
{
constexpr float pi = 3.14159265f;

inline juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

inline juce::Image render (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    auto img = blank (w, h);
    juce::Graphics g (img);
    draw (g);
    return img;
}

// Bounding box of every pixel with any coverage.
inline juce::Rectangle<int> inkBounds (const juce::Image& img)
{
    int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getAlpha() > 0)
                x0 = std::min (x0, x), y0 = std::min (y0, y), x1 = std::max (x1, x), y1 = std::max (y1, y);
    // x1 is still -1 when no pixel had ink, which gives an empty rectangle. The corners are
    // inclusive, hence the + 1: ink in columns 3 to 5 is 3 wide.
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// The angle is in radians, clockwise from twelve o'clock, because y grows downwards: a = 0 gives
// (c.x, c.y - d) and a = pi / 2 gives (c.x + d, c.y).
inline juce::Point<float> polar (juce::Point<float> c, float d, float a)
{
    return { c.x + d * std::sin (a), c.y - d * std::cos (a) };
}

// The casts drop the fraction, so (4.9, 2.2) reads pixel (4, 2).
inline juce::Colour at (const juce::Image& img, juce::Point<float> p) { return img.getPixelAt ((int) p.x, (int) p.y); }

inline bool near (juce::Colour a, juce::Colour b, int tol)
{
    return std::abs (a.getRed() - b.getRed()) <= tol && std::abs (a.getGreen() - b.getGreen()) <= tol
           && std::abs (a.getBlue() - b.getBlue()) <= tol && std::abs (a.getAlpha() - b.getAlpha()) <= tol;
}

inline int countPixels (const juce::Image& img, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& pred)
{
    int n = 0;
    // An area reaching past the image counts only the pixels that exist.
    area = area.getIntersection (img.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += pred (img.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

inline bool isSilkish (juce::Colour c) { return c.getAlpha() > 150 && c.getBlue() > 170 && c.getRed() > 190; }
} // namespace lnftest
