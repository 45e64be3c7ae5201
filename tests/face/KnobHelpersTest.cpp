/*
 * Checks the knob drawing helpers one at a time, on small transparent pictures, without a slider
 * or an editor. The fluted outline is read back as path elements; shadow, scuffs and lever are
 * drawn through render and sampled pixel by pixel. Expected values come from geometry worked out
 * in the tests, and pixels on anti-aliased edges are left out or given some slack.
 */
#include "face/AnalogLookAndFeel.h"
#include "support/LookAndFeelTestSupport.h"
#include "support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Knob drawing helpers live in the look-and-feel's source file.
namespace zr
{
// These declarations are written out by hand, so namespace and parameter types must match the
// definitions or the test will not link.
void softShadow (juce::Graphics& g, juce::Point<float> centre, float radius, float offset);
juce::Path flutedCircle (float radius, int flutes, float depth, float rotation);
void scuffs (juce::Graphics& g, juce::Point<float> centre, float radius, unsigned int seed, int count);
} // namespace zr

namespace
{
using lnftest::at;
using lnftest::isSilkish;
using lnftest::pi;
using lnftest::polar;
using lnftest::render;
using pixeltest::samePixels;
} // namespace

// The outline must be a single closed polygon of straight lines, starting at the rotation angle
// and swinging between two radii.
TEST (KnobHelpers, FlutedCircleOutline)
{
    struct Case
    {
        float radius;
        int flutes;
        float depth;
        float rotation;
        juce::Point<float> first;
    };
    // Rotation turns clockwise from the top with y pointing down: 0 starts at (0, -10), a quarter
    // turn at (10, 0), and half a turn at radius 5 at (0, 5).
    const Case cases[] { { 10.0f, 12, 0.09f, 0.0f, { 0.0f, -10.0f } },
                         { 10.0f, 12, 0.09f, pi / 2.0f, { 10.0f, 0.0f } },
                         { 5.0f, 18, 0.07f, pi, { 0.0f, 5.0f } } };
    for (const auto& k : cases)
    {
        const auto path = zr::flutedCircle (k.radius, k.flutes, k.depth, k.rotation);
        juce::Path::Iterator it (path);
        std::vector<juce::Point<float>> pts;
        int subPaths = 0, closes = 0;
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++subPaths, pts.push_back ({ it.x1, it.y1 });
            else if (it.elementType == juce::Path::Iterator::lineTo)
                pts.push_back ({ it.x1, it.y1 });
            else if (it.elementType == juce::Path::Iterator::closePath)
                ++closes;
            else
                ADD_FAILURE() << "unexpected curve element";
        }
        // Twelve flutes make 168 steps and 169 points, as the last point repeats the first before
        // the path is closed.
        const int M = 14 * k.flutes;
        ASSERT_EQ ((int) pts.size(), M + 1);
        EXPECT_EQ (subPaths, 1);
        EXPECT_EQ (closes, 1);
        EXPECT_NEAR (pts.front().x, k.first.x, 1e-4f);
        EXPECT_NEAR (pts.front().y, k.first.y, 1e-4f);
        EXPECT_NEAR (pts.back().x, pts.front().x, 1e-3f);
        EXPECT_NEAR (pts.back().y, pts.front().y, 1e-3f);

        // Crests every 14 steps at full radius, notches half-way between at (1 - depth) radius.
        for (int i = 0; i <= M; ++i)
        {
            const float rho = pts[(size_t) i].getDistanceFromOrigin();
            EXPECT_GE (rho, (1.0f - k.depth) * k.radius - 1e-4f);
            EXPECT_LE (rho, k.radius + 1e-4f);
            if (i % 14 == 0)
            {
                EXPECT_NEAR (rho, k.radius, 1e-4f) << "crest " << i;
            }
            // Step 7 is the middle of a flute: radius 10 and depth 0.09 give 9.1, radius 5 and
            // depth 0.07 give 4.65.
            if (i % 14 == 7)
            {
                EXPECT_NEAR (rho, (1.0f - k.depth) * k.radius, 1e-3f) << "notch " << i;
            }
        }
    }
}

TEST (KnobHelpers, SoftShadowFallsDownRightInFourSteps)
{
    // Drawn four times magnified so that each 1.6-unit ring spans several pixels.
    const float k = 4.0f;
    const juce::Point<float> c { 50.0f, 50.0f };
    const auto img = render (400, 400, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale (k));
        zr::softShadow (g, c, 20.0f, 5.0f);
    });
    const juce::Point<float> sc { 52.0f, 55.0f }; // shifted 0.4 x offset right, offset down
    // The discs exceed the radius of 20 by 4, 3, 2 and 1 times 1.6 units.
    const float radii[] { 26.4f, 24.8f, 23.2f, 21.6f };
    const float unit = 0x14 / 255.0f;
    int checked[5] {};
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
        {
            // Pixel centres are taken back to drawing units, so that distances compare directly
            // with the radii.
            const float d = sc.getDistanceFrom ({ ((float) x + 0.5f) / k, ((float) y + 0.5f) / k });
            int layers = 0;
            bool onEdge = false;
            for (float r : radii)
            {
                layers += d < r ? 1 : 0;
                // Pixels within 0.8 pixel (0.2 units) of a rim are partly covered and fit no whole
                // number of layers, so they are skipped.
                onEdge = onEdge || std::abs (d - r) < 0.8f / k;
            }
            if (onEdge)
                continue;
            const auto p = img.getPixelAt (x, y);
            // Stacked translucent layers multiply what shows through: one layer gives an alpha of
            // about 0.078, four give 1 - 0.922^4, about 0.28.
            ASSERT_NEAR (p.getFloatAlpha(), 1.0f - std::pow (1.0f - unit, (float) layers), 0.012f) << x << "," << y;
            if (layers > 0)
            {
                ASSERT_EQ (p.getBrightness(), 0.0f);
            }
            ++checked[layers];
        }
    // Without a minimum for each layer count, a misplaced shadow could leave some steps unchecked
    // and still pass.
    for (int layers = 0; layers <= 4; ++layers)
        EXPECT_GT (checked[layers], 200) << layers;
}

TEST (KnobHelpers, ScuffsStayInTheirRingAndFollowTheSeed)
{
    const juce::Point<float> c { 60.0f, 60.0f };
    auto draw = [&] (unsigned int seed, int count) {
        return render (120, 120, [&] (juce::Graphics& g) { zr::scuffs (g, c, 40.0f, seed, count); });
    };
    // For the largest seed, seed + 1 wraps round to 0, which is well defined for unsigned values
    // and must still give another picture.
    for (unsigned int seed : { 17u, 1234u, 0xFFFFFFFFu })
    {
        const auto img = draw (seed, 9);
        EXPECT_TRUE (samePixels (img, draw (seed, 9)));
        EXPECT_FALSE (samePixels (img, draw (seed + 1, 9)));
        int marked = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto p = img.getPixelAt (x, y);
                if (p.getAlpha() == 0)
                    continue;
                ++marked;
                const float d = c.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f });
                // The ring runs from 12 to 36 units; 1.5 units of slack on both sides allow for
                // line width and soft edges.
                EXPECT_GT (d, 0.3f * 40.0f - 1.5f);
                EXPECT_LT (d, 0.9f * 40.0f + 1.5f);
                // Faint white marks only.
                EXPECT_LE (p.getAlpha(), (int) std::ceil (0.12f * 255.0f));
                EXPECT_EQ (p.getRed(), 255);
            }
        EXPECT_GT (marked, 0);
        // A count is a prefix: the first arc of nine is the single arc.
        const auto one = draw (seed, 1);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                if (one.getPixelAt (x, y).getAlpha() > 0)
                {
                    // Only coverage is compared, not strength, because later arcs may cross the
                    // first one.
                    ASSERT_GT (img.getPixelAt (x, y).getAlpha(), 0);
                }
    }
}

TEST (KnobHelpers, BarLeverTurnsWithAngle)
{
    const juce::Point<float> c { 60.0f, 60.0f };
    const float r = 40.0f;
    for (float a : { 0.0f, 1.0f, 2.5f, 4.0f, 5.5f })
    {
        // The angles are spread round the circle, so a lever that ignored its angle would miss the
        // samples.
        const auto img = render (120, 120,
                                 [&] (juce::Graphics& g) { zr::AnalogLookAndFeel::drawBar (g, c, r, a, 17u); });
        EXPECT_TRUE (isSilkish (at (img, polar (c, 0.7f * r, a)))) << a;
        // The lever's body carries no index beyond the hub on the other side.
        const auto tail = at (img, polar (c, 0.7f * r, a + pi));
        EXPECT_EQ (tail.getAlpha(), 255) << a;
        EXPECT_LT (tail.getBrightness(), 0.25f) << a;
        // Past the lever's tip is bare.
        EXPECT_EQ (at (img, polar (c, 1.1f * r, a + 0.05f)).getAlpha(), 0) << a;
    }
}
