// Scratches, rust runs, dents, screws and rivets.
#include "face/Texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace zr::tex;

// Checks the small painters in two ways: by the random numbers they use and by the pixels they
// leave. For the first, two generators start from one seed; the code under test draws from one,
// the test replays the expected draws on the other, and an equal next number shows that both used
// up the same amount. For the second, a painter works on a plain canvas, which is then compared
// with an untouched one, searched for changed pixels or sampled at chosen points.
juce::Random randomFor (unsigned int seed) { return juce::Random ((juce::int64) (juce::uint64) seed); }

// Every call makes new pixels, so a second canvas of the same size and fill can serve as the
// untouched picture to compare with. The returned image is a counted handle to those pixels, not a
// copy of them.
juce::Image canvas (int w, int h, juce::Colour fill = juce::Colour (0xFF808080))
{
    juce::Image img (juce::Image::ARGB, w, h, true);
    juce::Graphics g (img);
    g.fillAll (fill);
    return img;
}

// Exact comparison with no tolerance, so one level in one channel makes the images differ. Images
// of unequal size differ without a pixel being read.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

// Bounding box of the pixels that differ from the fill.
juce::Rectangle<int> touched (const juce::Image& img, juce::Colour fill)
{
    // Stays empty when no pixel differs, which the tests use to show that nothing was drawn. Right
    // and bottom are exclusive: changes at (3, 5) and (7, 6) give a box at (3, 5), 5 wide and 2
    // high.
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.getPixelAt (x, y).getARGB() != fill.getARGB())
            {
                const juce::Rectangle<int> px (x, y, 1, 1);
                box = any ? box.getUnion (px) : px;
                any = true;
            }
    return box;
}

// The last two have the top bit set. randomFor widens them as unsigned, so 0xFFFFFFFF seeds the
// generator with 4294967295 and not with -1.
const unsigned int seeds[] { 0u, 1u, 28u, 101u, 3346u, 0x80000000u, 0xFFFFFFFFu };

//==============================================================================
TEST (TextureDetails, ScratchTakesSixPlusSegmentDrawsInOrder)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 300.0f, 200.0f);
    for (auto seed : seeds)
    {
        auto rng = randomFor (seed);
        auto ref = randomFor (seed);
        // Many scratches are taken from one stream, so a single draw too many or too few puts all
        // the later ones out of step.
        for (int i = 0; i < 25; ++i)
        {
            // Expected start point, heading and length from the same stream, drawn in order.
            const float x0 = area.getX() + ref.nextFloat() * area.getWidth();
            const float y0 = area.getY() + ref.nextFloat() * area.getHeight();
            ref.nextFloat(); // heading
            const float u = ref.nextFloat();
            // Squaring the draw favours short scratches: 0 gives 6, 0.5 gives 41 and values near 1
            // approach 146. At one segment per 6 units those make 1, 6 and 24, and the 1 is raised
            // to the minimum of 2.
            const float length = 6.0f + 140.0f * u * u;
            const int n = std::max (2, (int) std::floor (length / 6.0f));

            const auto s = detail::nextScratch (rng, area, 0.5f);
            ASSERT_EQ (s.segments, n) << "seed " << seed << " scratch " << i;
            EXPECT_GE (s.segments, 2);
            EXPECT_LE (s.segments, 24);
            const auto start = s.path.getPointAlongPath (0.0f);
            EXPECT_NEAR (start.x, x0, 1e-3f);
            EXPECT_NEAR (start.y, y0, 1e-3f);
            EXPECT_NEAR (s.path.getLength(), length, 1e-2f * length);

            // With the four draws above this makes 6 + n for a scratch, so a long scratch moves
            // the stream further than a short one.
            for (int k = 0; k < n + 2; ++k) // the segment turns, then width and opacity
                ref.nextFloat();
            EXPECT_GE (s.width, 0.3f);
            EXPECT_LE (s.width, 1.2f);
            // The last argument of nextScratch, 0.5, scales the opacity, so the range here is 0.09
            // to 0.315.
            EXPECT_GE (s.opacity, 0.18f * 0.5f);
            EXPECT_LE (s.opacity, 0.63f * 0.5f);
        }
        EXPECT_EQ (rng.nextInt(), ref.nextInt()) << "seed " << seed;
    }
}

TEST (TextureDetails, ScrewTakesFortyOneDraws)
{
    const float r = 4.5f;
    const juce::Point<float> c (50.0f, 40.0f);
    for (auto seed : seeds)
    {
        auto rng = randomFor (seed);
        auto ref = randomFor (seed);
        const auto head = detail::nextScrewHead (rng, c, r);
        // The first 40 draws are only skipped; the 41st decides the cross, so it must remain the
        // last one taken.
        for (int k = 0; k < 40; ++k)
            ref.nextFloat();
        EXPECT_EQ (head.cross, ref.nextFloat() < 0.5f);
        EXPECT_EQ (rng.nextInt(), ref.nextInt()) << "seed " << seed;

        for (const auto& spot : head.spots)
        {
            // At this radius a spot's centre lies within 3.825 of the middle and its diameter runs
            // from 0.675 to 2.025. The tiny margins allow for float rounding.
            EXPECT_LE (spot.centre.getDistanceFrom (c), 0.85f * r + 1e-4f);
            EXPECT_GE (spot.diameter, 0.15f * r - 1e-5f);
            EXPECT_LE (spot.diameter, 0.45f * r + 1e-5f);
            EXPECT_GE (spot.opacity, 0.35f);
            EXPECT_LE (spot.opacity, 0.75f);
        }
    }
}

TEST (TextureDetails, DripTakesThreeDrawsAndStaysInItsBounds)
{
    const juce::Point<float> top (100.0f, 30.0f);
    const float length = 44.0f, spread = 7.0f;
    for (auto seed : seeds)
    {
        auto rng = randomFor (seed);
        auto ref = randomFor (seed);
        for (int i = 0; i < 3; ++i)
        {
            // The draw is centred on zero first, so the drip falls up to 3.5 to either side of the
            // top point: 96.5 to 103.5.
            const float x = top.x + (ref.nextFloat() - 0.5f) * spread;
            ref.nextFloat();
            ref.nextFloat();
            const auto d = detail::nextDrip (rng, top, length, spread);
            EXPECT_FLOAT_EQ (d.x, x);
            EXPECT_LE (std::abs (d.x - top.x), 0.5f * spread);
            // The drip is 17.6 to 44 long, and its width below runs from 1 to 3.45.
            EXPECT_GE (d.length, 0.4f * length - 1e-4f);
            EXPECT_LE (d.length, length);
            EXPECT_GE (d.width, 1.0f);
            EXPECT_LE (d.width, 1.0f + 0.35f * spread);
        }
        EXPECT_EQ (rng.nextInt(), ref.nextInt());
    }
}

//==============================================================================
TEST (TextureDetails, ScratchesWithNoCountOrNoStrengthDrawNothing)
{
    const auto fill = juce::Colour (0xFF808080);
    struct Case
    {
        int count;
        float strength;
    };
    for (auto c : { Case { 0, 1.0f }, Case { -4, 1.0f }, Case { 40, 0.0f } })
    {
        auto img = canvas (120, 90, fill);
        {
            // The inner block ends the Graphics before the pixels are read.
            juce::Graphics g (img);
            scratches (g, { 0.0f, 0.0f, 120.0f, 90.0f }, c.count, 11u, c.strength);
        }
        EXPECT_TRUE (sameImage (img, canvas (120, 90, fill))) << "count " << c.count << " strength " << c.strength;
    }

    auto img = canvas (120, 90, fill);
    {
        juce::Graphics g (img);
        // The same seed and area with a real count and strength must leave marks; otherwise the
        // cases above would pass even if this seed never drew anything.
        scratches (g, { 0.0f, 0.0f, 120.0f, 90.0f }, 40, 11u, 1.0f);
    }
    EXPECT_FALSE (sameImage (img, canvas (120, 90, fill)));
}

TEST (TextureDetails, SeededPaintersRepeatAndDependOnTheSeed)
{
    auto paint = [] (unsigned int seed) {
        auto img = canvas (200, 120);
        juce::Graphics g (img);
        scratches (g, { 10.0f, 10.0f, 180.0f, 100.0f }, 12, seed, 1.0f);
        rustDrip (g, { 60.0f, 20.0f }, 44.0f, 7.0f, seed);
        rustyScrew (g, { 140.0f, 60.0f }, 6.0f, 0.7f, seed);
        return img;
    };
    EXPECT_TRUE (sameImage (paint (130), paint (130)));
    // One painter that follows its seed is enough to make the pictures differ, so this does not
    // show that all three do.
    EXPECT_FALSE (sameImage (paint (130), paint (131)));
}

TEST (TextureDetails, RustRunHangsBelowItsTopWithinItsSpread)
{
    const auto fill = juce::Colour (0xFFE0E0E0);
    const juce::Point<float> top (50.0f, 10.0f);
    const float length = 40.0f, spread = 8.0f;
    for (auto seed : seeds)
    {
        auto img = canvas (100, 80, fill);
        {
            juce::Graphics g (img);
            rustDrip (g, top, length, spread, seed);
        }
        const auto box = touched (img, fill);
        // An empty box would make the limits below meaningless, so the test stops if nothing was
        // drawn.
        ASSERT_FALSE (box.isEmpty());
        // A drip's centre may be half the spread from the top point, and half of the widest drip
        // is added to that: 4 + 1.9 = 5.9. Rounded outwards to whole pixels, the run must stay
        // between 44 and 56.
        const float halfWidth = 0.5f * spread + 0.5f * (1.0f + 0.35f * spread);
        EXPECT_GE ((float) box.getX(), std::floor (top.x - halfWidth));
        EXPECT_LE ((float) box.getRight(), std::ceil (top.x + halfWidth));
        EXPECT_GE (box.getY(), (int) top.y);
        EXPECT_LE ((float) box.getBottom(), top.y + length + 1.0f);
    }

    auto img = canvas (100, 80, fill);
    {
        juce::Graphics g (img);
        rustDrip (g, top, 0.0f, spread, 5u);
    }
    EXPECT_TRUE (touched (img, fill).isEmpty());
}

TEST (TextureDetails, ScrewCrossFollowsItsLastDraw)
{
    // Find one seed of each kind from the generator alone, then look for the second slot.
    const float r = 10.0f;
    const juce::Point<float> c (30.0f, 30.0f);
    int found = 0;
    for (unsigned int seed = 1; seed < 200 && found != 3; ++seed)
    {
        auto rng = randomFor (seed);
        const bool cross = detail::nextScrewHead (rng, c, r).cross;
        // Bit 1 records that a crossed screw was seen and bit 2 a plain one. Further seeds of a
        // kind already seen are passed over, and the loop ends once both bits are set.
        if ((found & (cross ? 1 : 2)) != 0)
            continue;
        found |= cross ? 1 : 2;

        auto img = canvas (60, 60);
        {
            juce::Graphics g (img);
            rustyScrew (g, c, r, 0.0f, seed);
        }
        // Angle 0 puts the slot across; a cross adds the upright one. Sample the upright
        // arm between the rust spots' reach and the rim.
        const auto slotColour = juce::Colour (0xFF17130F);
        // The samples lie 7.5 from the centre, which truncates to pixel (37, 30) across and (30,
        // 22) upright.
        const auto across = img.getPixelAt ((int) (c.x + 0.75f * r), (int) c.y);
        const auto upright = img.getPixelAt ((int) c.x, (int) (c.y - 0.75f * r));
        EXPECT_EQ (across.getARGB(), slotColour.getARGB());
        EXPECT_EQ (upright.getARGB() == slotColour.getARGB(), cross) << "seed " << seed;
    }
    // Without this, a run of seeds giving only one kind of screw would pass with half the rule
    // untested.
    EXPECT_EQ (found, 3);
}

TEST (TextureDetails, DentShadesUpperLeftAndLightsLowerRight)
{
    const auto fill = juce::Colour (0xFF808080);
    auto img = canvas (80, 80, fill);
    {
        juce::Graphics g (img);
        dent (g, { 40.0f, 40.0f }, 26.0f);
    }
    // This pixel is 8 up and left of the centre and the next is 12 down and right, so the two lie
    // on opposite sides of the dent.
    EXPECT_LT (img.getPixelAt (32, 32).getBrightness(), fill.getBrightness());
    EXPECT_GT (img.getPixelAt (52, 52).getBrightness(), fill.getBrightness());
    EXPECT_EQ (img.getPixelAt (5, 5).getARGB(), fill.getARGB()); // outside the disc

    auto none = canvas (20, 20, fill);
    {
        juce::Graphics g (none);
        dent (g, { 10.0f, 10.0f }, 0.0f);
    }
    EXPECT_TRUE (touched (none, fill).isEmpty());
}

TEST (TextureDetails, RivetScalesWithItsRadius)
{
    // A rivet of radius 6.4 looks like the 3.2 one drawn at twice the size.
    auto big = canvas (40, 40);
    {
        juce::Graphics g (big);
        rivet (g, { 20.0f, 20.0f }, 6.4f);
    }
    auto scaled = canvas (40, 40);
    {
        juce::Graphics g (scaled);
        // The transform doubles the position too, so the centre (10, 10) lands on (20, 20) like
        // the big rivet's.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        rivet (g, { 10.0f, 10.0f }, 3.2f);
    }
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const auto a = big.getPixelAt (x, y), b = scaled.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                std::abs (a.getBlue() - b.getBlue()) });
        }
    // Two levels leave room for rounding between the direct and the transformed drawing.
    EXPECT_LE (worst, 2);

    // The shadow falls below and to the right of the head.
    const auto fill = juce::Colour (0xFF808080);
    // (21, 27) is about 7.07 from the centre, just outside the head's 6.4, so it shows the shadow
    // alone. The pixel 8 above the centre must keep the fill.
    EXPECT_LT (big.getPixelAt (21, 27).getBrightness(), fill.getBrightness());
    EXPECT_EQ (big.getPixelAt (20, 12).getARGB(), fill.getARGB());
}
} // namespace
