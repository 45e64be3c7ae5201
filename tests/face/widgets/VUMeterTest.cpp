#include "face/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::Image render (zr::VUMeter& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paint (g);
    return image;
}

juce::Image render (const juce::String& name, const juce::String& caption, bool cracked, float needle, int w = 180,
                    int h = 110)
{
    zr::VUMeter meter (name, caption, cracked);
    meter.setSize (w, h);
    meter.needle = needle;
    return render (meter);
}

int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

// The pixels where two pictures differ.
juce::RectangleList<int> differences (const juce::Image& a, const juce::Image& b)
{
    juce::RectangleList<int> list;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                list.addWithoutMerging ({ x, y, 1, 1 });
    return list;
}

// Darkest pixel in the 3 x 3 block around a point.
int darkestAround (const juce::Image& image, juce::Point<float> p)
{
    int darkest = 1000;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min (darkest, brightness (image.getPixelAt ((int) p.x + dx, (int) p.y + dy)));
    return darkest;
}

// The 180 x 110 meter worked out by hand: window (18, 15, 144, 80), pivot (90, 119), R = 76.8.
juce::Point<float> onScale (double position, double radiusFraction)
{
    const auto theta = (2.0 * position - 1.0) * 37.0 * juce::MathConstants<double>::pi / 180.0;
    const auto r = radiusFraction * 76.8;
    return { (float) (90.0 + r * std::sin (theta)), (float) (119.0 - r * std::cos (theta)) };
}
} // namespace

// The needle's tip sits at 1.15 R = 88.32 pixels from the pivot of a 180 x 110 meter and turns
// by 2 x 0.6457718 rad per scale unit: 114.07 pixels of tip travel per scale unit at scale 1.
TEST (VUMeter, RepaintsWhenTheNeedleTipMovesMoreThanATwentiethOfAPixel)
{
    struct Case
    {
        float scale;
        float tipPixels; // at scale 1
        bool repaint;
    };
    const Case cases[] { { 1.0f, 0.04f, false }, { 1.0f, 0.06f, true },  { 2.0f, 0.03f, true },
                         { 2.0f, 0.02f, false }, { 0.7f, 0.06f, false }, { 0.7f, 0.08f, true } };
    for (const auto& c : cases)
    {
        zr::VUMeter meter ("INPUT", "INPUT", false);
        meter.setSize (180, 110);
        EXPECT_TRUE (meter.needsRepaint()); // never painted
        meter.needle = 0.5f;
        juce::Image image (juce::Image::ARGB, 360, 220, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            meter.paint (g);
        }
        EXPECT_FALSE (meter.needsRepaint());
        meter.needle = 0.5f - c.tipPixels / 114.07f;
        EXPECT_EQ (meter.needsRepaint(), c.repaint) << "scale " << c.scale << ", " << c.tipPixels << " px";
    }
}

TEST (VUMeter, ScaleMapping)
{
    EXPECT_NEAR (zr::VUMeter::positionOf (-20.0f), 0.0f, 1.0e-6f);
    EXPECT_NEAR (zr::VUMeter::positionOf (0.0f), 0.9 / 1.3125399, 1.0e-6);
    EXPECT_NEAR (zr::VUMeter::positionOf (0.0f), 0.6857f, 1.0e-4f);
    EXPECT_NEAR (zr::VUMeter::positionOf (3.0f), 1.0f, 1.0e-5f);

    // +-37 degrees, 0 dB where the red zone starts.
    EXPECT_NEAR (zr::VUMeter::angleOf (0.0f), -37.0f * juce::MathConstants<float>::pi / 180.0f, 1.0e-5f);
    EXPECT_NEAR (zr::VUMeter::angleOf (1.0f), 37.0f * juce::MathConstants<float>::pi / 180.0f, 1.0e-5f);
    EXPECT_NEAR (zr::VUMeter::angleOf (0.5f), 0.0f, 1.0e-7f);
    EXPECT_NEAR (zr::VUMeter::angleOf (zr::VUMeter::positionOf (0.0f)), 0.2398311f, 2.0e-6f);

    // Louder always reads further right.
    for (float db = -20.0f; db < 3.0f; db += 0.5f)
        EXPECT_LT (zr::VUMeter::positionOf (db), zr::VUMeter::positionOf (db + 0.5f)) << db;
}

TEST (VUMeter, GeometryFollowsTheSize)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<float> window;
        juce::Point<float> pivot;
        float radius;
    };
    const Case cases[] = {
        { 180, 110, { 18.0f, 15.0f, 144.0f, 80.0f }, { 90.0f, 119.0f }, 76.8f },
        { 36, 30, { 18.0f, 15.0f, 0.0f, 0.0f }, { 18.0f, 15.0f }, 0.0f },
        { 20, 12, { 18.0f, 15.0f, 0.0f, 0.0f }, { 18.0f, 15.0f }, 0.0f },
        { 100, 130, { 18.0f, 15.0f, 64.0f, 100.0f }, { 50.0f, 145.0f }, 96.0f },
    };

    for (auto& c : cases)
    {
        zr::VUMeter meter ("INPUT", "INPUT", false);
        meter.setSize (c.w, c.h);
        EXPECT_EQ (meter.dialWindow(), c.window) << c.w << "x" << c.h;
        EXPECT_NEAR (meter.pivot().x, c.pivot.x, 1.0e-4f);
        EXPECT_NEAR (meter.pivot().y, c.pivot.y, 1.0e-4f);
        EXPECT_NEAR (meter.scaleRadius(), c.radius, 1.0e-4f);
    }
}

TEST (VUMeter, StartsAtRestAndIgnoresTheMouse)
{
    zr::VUMeter meter ("OUTPUT", "OUTPUT", true);
    EXPECT_EQ (meter.needle, 0.0f);
    EXPECT_EQ (meter.velocity, 0.0f);
    EXPECT_EQ (meter.name, "OUTPUT");
    EXPECT_EQ (meter.caption, "OUTPUT");
    EXPECT_TRUE (meter.cracked);

    bool self = true, children = true;
    meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (VUMeter, NeedlePointsAlongItsScaleAngle)
{
    // Each needle darkens its own ray and not the ray of a needle far away.
    struct Case
    {
        float needle;
        float elsewhere;
    };
    const Case cases[] = {
        { 0.0f, 1.0f }, { 1.0f, 0.0f }, { zr::VUMeter::positionOf (0.0f), 0.0f }, { 0.5f, 0.0f }, { 0.25f, 0.9f },
    };

    for (auto& c : cases)
    {
        const auto here = render ("INPUT", "INPUT", false, c.needle);
        const auto there = render ("INPUT", "INPUT", false, c.elsewhere);

        for (double fraction : { 0.45, 0.9 })
        {
            const auto p = onScale (c.needle, fraction);
            EXPECT_LT (darkestAround (here, p) + 150, darkestAround (there, p))
                << "needle " << c.needle << " at " << fraction << " R";
        }
    }
}

TEST (VUMeter, EverythingMovingStaysInsideTheWindow)
{
    const juce::Rectangle<int> window { 18, 15, 144, 80 };

    for (float needle : { -0.05f, 1.1f })
    {
        const auto moved = differences (render ("OUTPUT", "OUTPUT", true, 0.5f),
                                        render ("OUTPUT", "OUTPUT", true, needle));
        EXPECT_FALSE (moved.isEmpty());
        EXPECT_TRUE (window.contains (moved.getBounds())) << needle;
    }

    const auto crack = differences (render ("OUTPUT", "OUTPUT", false, 0.3f), render ("OUTPUT", "OUTPUT", true, 0.3f));
    EXPECT_GT (crack.getNumRectangles(), 20);
    EXPECT_TRUE (window.contains (crack.getBounds()));
    // The crack runs from the window's left edge towards 41 % across and 42 % down.
    EXPECT_LE (crack.getBounds().getX(), 19);
    EXPECT_LT (crack.getBounds().getRight(), 18 + (int) (0.41f * 144.0f) + 4);
}

TEST (VUMeter, TinyMeterDrawsOnlyItsCase)
{
    // 30 x 25 leaves no dial window: the needle and crack have nowhere to show.
    const auto a = render ("INPUT", "INPUT", false, 0.0f, 30, 25);
    const auto b = render ("INPUT", "INPUT", true, 0.9f, 30, 25);
    EXPECT_TRUE (differences (a, b).isEmpty());
    EXPECT_EQ (a.getPixelAt (15, 12).getAlpha(), 255); // the case is there
}

TEST (VUMeter, DetailsComeOnlyFromNameAndCaption)
{
    const auto input = render ("INPUT", "INPUT", false, 0.4f);
    EXPECT_TRUE (differences (input, render ("INPUT", "INPUT", false, 0.4f)).isEmpty());
    EXPECT_FALSE (differences (input, render ("OUTPUT", "OUTPUT", false, 0.4f)).isEmpty());

    // The name seeds the screws, specks and dust: a new name changes both the window and the
    // screw corners.
    const auto renamed = differences (input, render ("INPUT 2", "INPUT", false, 0.4f));
    EXPECT_TRUE (renamed.intersectsRectangle ({ 18, 15, 144, 80 }));
    EXPECT_TRUE (renamed.intersectsRectangle ({ 0, 0, 17, 14 }));

    // The caption seeds the case scratches: outside the window, a new caption changes pixels
    // too (the printed caption itself is inside the window).
    auto outside = differences (input, render ("INPUT", "LEVEL", false, 0.4f));
    outside.subtract (juce::Rectangle<int> { 16, 13, 148, 84 });
    EXPECT_FALSE (outside.isEmpty());
}
