// The battered panel generator.
#include "reference/ReferencePanel.h"
#include "support/PixelTestSupport.h"
#include "face/Texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <system_error>

namespace
{
using pixeltest::differingPixels;
using namespace zr::tex;
namespace reference = zr::tex::reference;

// The last three values are the edge width, the grime and the seed, the fields later tests change
// by name. The specs differ in all of them, so a generator that ignored one would not match the
// reference across the cases.
const PanelSpec faceSpec { juce::Colour (0xFF3D3F3A), 0.7f, 0.75f, 12.0f, 0.8f, 3u };
const PanelSpec mainSpec { zr::ui::paint, 0.5f, 0.12f, 30.0f, 0.55f, 5u };
const PanelSpec plateSpec { juce::Colour (0xFFA29F94), 0.15f, 0.32f, 10.0f, 0.6f, 21u };
// Both amounts at their highest here make bare metal and rust common enough to turn up in very
// small panels. The large seed makes the 32-bit products in the hash wrap around.
const PanelSpec wornSpec { juce::Colour (0xFFC04030), 1.0f, 1.0f, 25.0f, 1.0f, 0xDEADBEEFu };

//==============================================================================
TEST (TexturePanel, MatchesTheStraightforwardAlgorithmPixelForPixel)
{
    struct Case
    {
        int width, height;
        float scale;
        PanelSpec spec;
    };
    // The sizes are chosen to be awkward: 97 x 61 divides evenly neither by four columns nor by
    // three workers, and 41 x 1.5 = 61.5 needs the same rounding in both generators. The last two
    // rows cover an edge of zero width and a panel with wear, rust and grime all at zero.
    const Case cases[] {
        { 97, 61, 1.0f, faceSpec },
        { 64, 40, 2.0f, mainSpec },
        { 53, 29, 2.0f, plateSpec },
        { 80, 50, 1.0f, wornSpec },
        { 41, 33, 1.5f, wornSpec },
        { 30, 20, 1.0f, { juce::Colour (0xFF808080), 0.3f, 0.2f, 0.0f, 0.5f, 77u } },
        { 300, 7, 1.0f, { juce::Colour (0xFF203040), 0.0f, 0.0f, 4.0f, 0.0f, 1u } },
    };
    // The counts come from the reference, because a finished picture does not tell which branch
    // coloured a pixel. They are summed over the cases, since a spec without wear or rust may
    // hardly reach those branches.
    int metal = 0, rust = 0;
    for (const auto& c : cases)
    {
        reference::Stats stats;
        const auto expected = reference::panel (c.width, c.height, c.scale, c.spec, &stats);
        metal += stats.metal;
        rust += stats.rust;
        for (int workers : { 1, 3 })
            EXPECT_EQ (differingPixels (batteredPanel (c.width, c.height, c.scale, c.spec, workers), expected), 0)
                << c.width << "x" << c.height << " at " << c.scale << " seed " << c.spec.seed << ", " << workers
                << " workers";
    }
    // The cases reach the bare-metal and rust branches, not only the paint.
    EXPECT_GT (metal, 100);
    EXPECT_GT (rust, 100);
}

TEST (TexturePanel, SizeAndOpacity)
{
    struct Case
    {
        int width, height;
        float scale;
        int w, h;
    };
    // Sizes are logical units times scale, rounded: 10 x 1.3 gives 13, and 7 x 1.3 = 9.1 gives 9.
    // The last case is a single row.
    for (auto c : { Case { 10, 7, 1.3f, 13, 9 }, Case { 53, 29, 2.0f, 106, 58 }, Case { 40, 1, 1.0f, 40, 1 } })
    {
        const auto img = batteredPanel (c.width, c.height, c.scale, plateSpec);
        ASSERT_TRUE (img.isValid());
        EXPECT_EQ (img.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (img.getWidth(), c.w);
        EXPECT_EQ (img.getHeight(), c.h);
        // ASSERT rather than EXPECT stops at the first translucent pixel, where a wholly wrong
        // panel would otherwise report thousands of failures.
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                ASSERT_EQ (img.getPixelAt (x, y).getAlpha(), 255);
    }
    // Nothing to paint gives no image rather than an invalid one.
    EXPECT_FALSE (batteredPanel (0, 10, 1.0f, plateSpec).isValid());
    EXPECT_FALSE (batteredPanel (10, 10, 0.0f, plateSpec).isValid());
    // Width, height and scale are all positive here, but 1 x 0.2 rounds to zero pixels, so the
    // emptiness test has to look at the rounded size as well as the arguments.
    EXPECT_FALSE (batteredPanel (1, 1, 0.2f, plateSpec).isValid());
}

TEST (TexturePanel, SameArgumentsSameImageOnAnyWorkerCount)
{
    const auto one = batteredPanel (120, 90, 2.0f, mainSpec, 1);
    // The worker count is left out, so the default is held to the single-worker picture too,
    // whatever machine the test runs on.
    EXPECT_EQ (differingPixels (batteredPanel (120, 90, 2.0f, mainSpec), one), 0);
    for (int workers : { 1, 2, 3, 8 })
        EXPECT_EQ (differingPixels (batteredPanel (120, 90, 2.0f, mainSpec, workers), one), 0) << workers << " workers";

    // Another seed changes the noise everywhere, grain included.
    auto other = mainSpec;
    other.seed = 6u;
    // The picture is 240 x 180 = 43200 pixels, and more than 38880 of them must differ. A tenth is
    // left over for pixels that happen to come out the same colour under both seeds.
    EXPECT_GT (differingPixels (batteredPanel (120, 90, 2.0f, other, 1), one), 240 * 180 * 9 / 10);
}

TEST (TexturePanel, FewerRowsThanWorkers)
{
    // With eight workers asked for, even seven rows leave at least one worker without a row, so an
    // empty share must neither be painted nor read past the image.
    for (int height : { 1, 2, 3, 7 })
    {
        const auto one = batteredPanel (50, height, 1.0f, wornSpec, 1);
        EXPECT_EQ (differingPixels (batteredPanel (50, height, 1.0f, wornSpec, 8), one), 0) << height << " rows";
        // The comparison above shows only that the worker counts agree with each other. This one
        // ties them to the reference, so they cannot all be wrong in the same way.
        EXPECT_EQ (differingPixels (reference::panel (50, height, 1.0f, wornSpec), one), 0) << height << " rows";
    }
}

// Columns are made four at a time: panels narrower than four pixels, and every remainder of
// the width by four, with the bare-metal and rust branches reached in the last, partial group.
TEST (TexturePanel, NarrowPanelsAndPartialColumnGroupsMatchTheStraightforwardAlgorithm)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // The remainder by four is that of the width in pixels, after scaling: 5 is one group and 1
    // column, 7 is one group and 3, 2 at scale 1.5 is 3 columns with no full group, and 9 at scale
    // 2 is 18, four groups and 2.
    const Case cases[] {
        { 1, 1, 1.0f },  { 1, 40, 1.0f }, { 2, 30, 1.0f }, { 3, 30, 1.0f }, { 5, 30, 1.0f },
        { 6, 25, 1.0f }, { 7, 1, 1.0f },  { 7, 25, 1.0f }, { 2, 20, 1.5f }, { 9, 12, 2.0f },
    };
    int metal = 0, rust = 0;
    for (const auto& c : cases)
    {
        reference::Stats stats;
        const auto expected = reference::panel (c.width, c.height, c.scale, wornSpec, &stats);
        metal += stats.metal;
        rust += stats.rust;
        for (int workers : { 1, 3 })
        {
            const auto img = batteredPanel (c.width, c.height, c.scale, wornSpec, workers);
            ASSERT_EQ (img.getWidth(), expected.getWidth());
            EXPECT_EQ (differingPixels (img, expected), 0)
                << c.width << "x" << c.height << " at " << c.scale << ", " << workers << " workers";
        }
    }
    // These panels hold about 1200 pixels between them, so the bound is lower than in the larger
    // comparison above. It still fails if the spec stops producing the branches this test is
    // about.
    EXPECT_GT (metal, 20);
    EXPECT_GT (rust, 20);
}

// Panels made together, bands of rows taken by helpers and by the asking thread in turn, are
// each the straightforward algorithm's picture, asked for in any order, with any number of helpers.
TEST (TexturePanel, PanelsMadeTogetherMatchTheStraightforwardAlgorithm)
{
    // The request of zero width sits in the middle on purpose: it must give an invalid image at
    // its own index without shifting the panels after it. The last two have 6 and 2 pixel rows,
    // little to share out between helpers.
    const std::vector<PanelSet::Request> requests {
        { 150, 70, 1.0f, faceSpec }, { 60, 45, 2.0f, mainSpec },  { 0, 10, 2.0f, plateSpec },
        { 41, 3, 2.0f, wornSpec },   { 260, 2, 1.0f, plateSpec },
    };
    std::vector<juce::Image> expected;
    for (const auto& r : requests)
        expected.push_back (r.width > 0 ? reference::panel (r.width, r.height, r.scale, r.spec) : juce::Image());

    // With no helpers the asking thread has to make all the rows itself. With some, asking
    // backwards wants the last panel first, while the helpers may still be busy with other ones.
    for (const int helpers : { 0, 1, 3 })
        for (const bool backwards : { false, true })
        {
            // A new set for each combination, so no picture finished in an earlier round can
            // answer for this one.
            PanelSet set (requests);
            set.start (helpers);
            for (size_t n = 0; n < requests.size(); ++n)
            {
                // Counting up and mirroring the index avoids a descending loop on an unsigned
                // type, whose test for >= 0 would never fail. With five requests, n = 0 gives 4
                // and n = 4 gives 0.
                const auto k = backwards ? requests.size() - 1 - n : n;
                const auto img = set.get (k);
                EXPECT_EQ (img.isValid(), expected[k].isValid()) << k;
                if (img.isValid())
                {
                    EXPECT_EQ (differingPixels (img, expected[k]), 0) << "panel " << k << ", " << helpers << " helpers";
                }
            }
        }
}

TEST (TexturePanel, WorkersThatCannotStartAreCoveredByTheCaller)
{
    const auto expected = batteredPanel (70, 45, 1.0f, faceSpec, 1);
    struct Case
    {
        const char* name;
        std::function<bool (int)> fails; // by start attempt
    };
    // Of eight starts these leave 0, 1 and 4 running threads. The rows meant for the others must
    // still be painted, or the picture differs from the single-worker one.
    const Case cases[] {
        { "every start fails", [] (int) { return true; } },
        { "all but the first fail", [] (int k) { return k > 0; } },
        { "every other fails", [] (int k) { return k % 2 == 1; } },
    };
    for (const auto& c : cases)
    {
        int attempts = 0;
        std::atomic<int> started { 0 };
        detail::ThreadStarter starter = [&] (std::function<void()> f) {
            // The attempt is counted before the decision to throw, so failed starts count as well.
            // The exception is the one std::thread itself throws when the system has no thread to
            // give.
            if (c.fails (attempts++))
                throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread (std::move (f));
        };
        const auto img = detail::batteredPanel (70, 45, 1.0f, faceSpec, 8, starter);
        // A failed start must not end the attempts: all eight are made even when the first one
        // throws.
        EXPECT_EQ (attempts, 8) << c.name;
        EXPECT_EQ (differingPixels (img, expected), 0) << c.name;
    }
}

TEST (TexturePanel, WorkerCountFollowsTheHardware)
{
    struct Case
    {
        unsigned int hardware;
        int workers;
    };
    // Zero is what std::thread::hardware_concurrency returns when the count is unknown, and it
    // still has to give one worker. From 1 to 8 the count passes through, and 64 is held at 8.
    for (auto c : { Case { 0, 1 }, Case { 1, 1 }, Case { 2, 2 }, Case { 5, 5 }, Case { 8, 8 }, Case { 64, 8 } })
        EXPECT_EQ (panelWorkerCount (c.hardware), c.workers) << c.hardware;
}

//==============================================================================
// With no wear and no rust, the edge only reaches the picture through the grime.
TEST (TexturePanel, EdgeFactorIsOneOnTheBorderAndZeroBeyondTheEdge)
{
    const int W = 90, H = 70;
    PanelSpec narrow { juce::Colour (0xFF9A9A9A), 0.0f, 0.0f, 10.0f, 1.0f, 12u };
    auto wide = narrow;
    wide.edge = 20.0f;
    const auto a = batteredPanel (W, H, 1.0f, narrow), b = batteredPanel (W, H, 1.0f, wide);

    auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    int inBetween = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            // The right and bottom distances run to W and H, not to the last pixel, so column 89
            // is at distance 1 and only x = 0 or y = 0 is at distance 0. At distance 5 the narrow
            // zone is half crossed and the wide one a quarter, hence darker. Distances 10 to 19
            // are left unchecked.
            const int dist = std::min ({ x, y, W - x, H - y });
            const auto ca = a.getPixelAt (x, y), cb = b.getPixelAt (x, y);
            if (x == 0 || y == 0 || dist >= 20)
                EXPECT_EQ (ca.getARGB(), cb.getARGB()) << x << "," << y; // E = 1 on both, or 0 on both
            else if (dist < 10)
            {
                EXPECT_LT (sum (cb), sum (ca)) << x << "," << y; // the wider zone is darker here
                ++inBetween;
            }
        }
    // Distances 1 to 9 cover 89 x 69 - 71 x 51 = 2520 pixels, so this fails if the loop stops
    // reaching the comparison.
    EXPECT_GT (inBetween, 1000);

    // A zone of no width leaves only the border itself, with no undefined arithmetic.
    auto none = narrow;
    none.edge = 0.0f;
    auto hair = narrow;
    // Far narrower than the distance 1 of the next pixel, so just the border lies inside it. Being
    // above zero it goes through ordinary arithmetic and gives the picture that a width of exactly
    // zero has to match.
    hair.edge = 1.0e-6f;
    EXPECT_EQ (differingPixels (batteredPanel (W, H, 1.0f, none), batteredPanel (W, H, 1.0f, hair)), 0);
}

TEST (TexturePanel, NoGrimeLeavesTheEdgeOutAndOnlyWarmsTheColour)
{
    PanelSpec clean { juce::Colour (0xFF999999), 0.0f, 0.0f, 6.0f, 0.0f, 31u };
    auto wideEdge = clean;
    // A zone of 40 reaches the middle of the 80 rows, so nearly the whole panel would change if
    // the edge had any effect without grime.
    wideEdge.edge = 40.0f;
    const auto img = batteredPanel (120, 80, 1.0f, clean);
    EXPECT_EQ (differingPixels (img, batteredPanel (120, 80, 1.0f, wideEdge)), 0);

    // Unchipped, unrusted grey enamel: green and blue are 0.98 and 0.94 of red.
    int plain = 0, total = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const auto c = img.getPixelAt (x, y);
            ++total;
            // Each channel is rounded by itself, hence the tolerance of one level: a red of 150
            // expects green near 147 and blue near 141.
            if (std::abs (c.getGreen() - 0.98f * c.getRed()) <= 1.0f
                && std::abs (c.getBlue() - 0.94f * c.getRed()) <= 1.0f)
                ++plain;
        }
    // Not all pixels can be asked for, because high noise alone chips or rusts a few even at zero
    // wear and rust.
    EXPECT_GT (plain, total * 9 / 10);

    // Grime darkens the border by at least 0.55 * 0.45.
    auto grimy = clean;
    grimy.grime = 1.0f;
    const auto dark = batteredPanel (120, 80, 1.0f, grimy);
    // 1 - 0.55 * 0.45 = 0.7525, checked on the top row, where the edge factor is 1. The added
    // level absorbs rounding in the two pictures: a red of 150 may become at most 113 + 1 = 114.
    for (int x = 0; x < 120; ++x)
        EXPECT_LE (dark.getPixelAt (x, 0).getRed(), juce::roundToInt (img.getPixelAt (x, 0).getRed() * 0.7525f) + 1);
}

TEST (TexturePanel, NoWearChipsOnlyWhereTheNoiseAloneExceedsTheThreshold)
{
    // Pure red enamel: blue appears only on bare metal or rust.
    const PanelSpec spec { juce::Colour (0xFFFF0000), 0.0f, 0.0f, 15.0f, 0.0f, 44u };
    const int W = 160, H = 120;
    const auto img = batteredPanel (W, H, 1.0f, spec);
    int bare = 0, painted = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const float fx = (float) x, fy = (float) y;
            // At scale 1 the pixel position is the logical one, so the noise can be sampled again
            // here. The different offsets let one seed serve two unrelated fields, and these
            // frequencies and offsets must stay equal to the generator's.
            const float chip = reference::fbm (spec.seed, 0.045f * fx + 37.0f, 0.045f * fy + 11.0f, 4);
            const float rust = reference::fbm (spec.seed, 0.06f * fx + 200.0f, 0.06f * fy + 50.0f, 4);
            const auto c = img.getPixelAt (x, y);
            // The limits sit a little below the thresholds and, further down, past the 0.11 blend
            // above 0.735. Pixels in between may show a mix of paint and metal and are not
            // checked, which keeps float rounding from deciding the result.
            if (chip < 0.73f && rust < 0.785f)
            {
                EXPECT_EQ (c.getBlue(), 0) << x << "," << y;
                ++painted;
            }
            else if (chip > 0.735f + 0.11f)
            {
                EXPECT_GT (c.getBlue(), 10) << x << "," << y;
                ++bare;
            }
        }
    EXPECT_GT (painted, W * H / 2);
    EXPECT_GT (bare, 0);
}

// The large-scale pattern is a function of logical position: at scale 2 it lands on the
// same logical places, and only the per-pixel grain gets finer.
TEST (TexturePanel, ScaleTwoKeepsTheLargeScalePattern)
{
    // Blocks of 8 logical units give 20 x 12 means. Averaging smooths out the grain, which does
    // differ between scales, and leaves the large pattern to compare.
    const int W = 160, H = 96, B = 8;
    const auto one = batteredPanel (W, H, 1.0f, mainSpec);
    const auto two = batteredPanel (W, H, 2.0f, mainSpec);
    ASSERT_EQ (two.getWidth(), 2 * W);
    ASSERT_EQ (two.getHeight(), 2 * H);
    auto other = mainSpec;
    other.seed = 99u;
    const auto foreign = batteredPanel (W, H, 2.0f, other);

    auto blockMean = [] (const juce::Image& img, int bx, int by, int size) {
        double s = 0.0;
        for (int y = by * size; y < (by + 1) * size; ++y)
            for (int x = bx * size; x < (bx + 1) * size; ++x)
            {
                const auto c = img.getPixelAt (x, y);
                s += c.getRed() + c.getGreen() + c.getBlue();
            }
        return s / (3.0 * size * size);
    };
    double same = 0.0, different = 0.0;
    for (int by = 0; by < H / B; ++by)
        for (int bx = 0; bx < W / B; ++bx)
        {
            const double m1 = blockMean (one, bx, by, B);
            // A block of 16 pixels at scale 2 covers the same logical square as one of 8 at scale
            // 1. The largest difference is kept, so one misplaced block is enough to fail.
            same = std::max (same, std::abs (m1 - blockMean (two, bx, by, 2 * B)));
            different = std::max (different, std::abs (m1 - blockMean (foreign, bx, by, 2 * B)));
        }
    EXPECT_LT (same, 6.0);
    // The counterpart to the limit above: a foreign seed must exceed it clearly somewhere, or the
    // block means would be too coarse to show a moved pattern.
    EXPECT_GT (different, 20.0);
}
} // namespace
