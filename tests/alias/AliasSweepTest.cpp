// High quality's aliasing over the whole grid of support/AliasSweep.h: every model,
// every level from -24 to -1 dBFS, sines at 5, 9 and 15 kHz, at 44.1, 48, 88.2 and
// 96 kHz, each line held to -60 dB against the output's total power; and the same
// goal for sines in the skirt of a band whose low edge lowers its curve rate. A binary
// of its own (several thousand renders on every core), outside the sanitised runs.
#include "support/AliasSweep.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace
{
constexpr double goalDb = -60.0;
}

TEST (AliasSweep, EveryModelLevelSineAndRateStaysAtOrBelowMinus60DbOfTheOutput)
{
    std::vector<zr::ShapeModel> models;
    for (const auto& row : zr::shapeModels)
        models.push_back (row.model);
    const auto points = zr::test::sweep (models, { std::begin (zr::test::sweepRates), std::end (zr::test::sweepRates) },
                                         { std::begin (zr::test::sweepHz), std::end (zr::test::sweepHz) });
    ASSERT_EQ (points.size(), models.size() * 4 * 3 * 47);

    // The worst level of each model, rate and sine, printed as a table.
    std::map<std::tuple<int, double, double>, zr::test::SweepPoint> worst;
    for (const auto& p : points)
    {
        const auto key = std::make_tuple ((int) p.model, p.rate, p.hz);
        if (! worst.contains (key) || p.lineDb > worst[key].lineDb)
            worst[key] = p;
        EXPECT_LE (p.lineDb, goalDb) << zr::infoOf (p.model).name << ", " << p.hz << " Hz at " << p.levelDb << " dBFS, "
                                     << p.rate << " Hz: line at " << p.lineHz << " Hz";
    }
    std::printf ("    model, rate, sine: worst line dB re the output (at level dBFS, line Hz)\n");
    for (const auto& [key, p] : worst)
        std::printf ("    %-10s %6.1f kHz %5.0f Hz: %6.1f (%5.1f dBFS, %5.0f Hz)\n", zr::infoOf (p.model).name,
                     p.rate / 1000.0, p.hz, p.lineDb, p.levelDb, p.lineHz);
}

// A band whose upper edge sits low runs its curve slower; its worst case is a sine at or
// just above that edge, in the skirt, where the band still drives it hard. Each placement
// puts the third crossover at the edge (the second an octave and the first two octaves
// below it, so those bands are probed further up their skirts) or the high cut there
// (band 4), with the sine at the edge or up to an octave above. The edges sit just below
// where a band keeps one stage more at 44.1 or 96 kHz, where a lowered rate has least to
// spare. 320 short renders: a few seconds of CPU.
TEST (AliasSweep, SinesInALowBandsSkirtStayAtOrBelowMinus60DbOfTheOutput)
{
    struct Placement
    {
        float edgeHz;
        bool highCut;
    };
    constexpr Placement placements[] { { 400.0f, false },  { 870.0f, false },  { 950.0f, false }, { 1800.0f, false },
                                       { 1950.0f, false }, { 3600.0f, false }, { 1800.0f, true }, { 3600.0f, true } };
    constexpr double ratios[] { 1.0, 1.19, 1.41, 2.0 };
    constexpr double levelsDb[] { -1.0, -4.0, -9.0, -15.0 };

    std::vector<zr::test::SweepPoint> points;
    for (const auto& row : zr::shapeModels)
        for (const double rate : { 44100.0, 96000.0 })
            for (const auto& place : placements)
                for (const double ratio : ratios)
                    for (const double level : levelsDb)
                    {
                        zr::test::SweepPoint p { row.model, rate, 10.0 * std::round (place.edgeHz * ratio / 10.0),
                                                 level };
                        const auto e = place.edgeHz;
                        p.edgesHz = place.highCut ? std::array<float, 5> { 25.0f, e / 8.0f, e / 4.0f, e / 2.0f, e }
                                                  : std::array<float, 5> { 25.0f, e / 4.0f, e / 2.0f, e, 22000.0f };
                        points.push_back (p);
                    }
    zr::test::measurePairs (points);
    ASSERT_EQ (points.size(), 5u * 2 * std::size (placements) * std::size (ratios) * std::size (levelsDb));

    double worstDb = -600.0;
    for (const auto& p : points)
    {
        worstDb = std::max (worstDb, p.lineDb);
        EXPECT_LE (p.lineDb, goalDb) << zr::infoOf (p.model).name << ", " << p.hz << " Hz at " << p.levelDb << " dBFS, "
                                     << p.rate << " Hz, edge " << (p.edgesHz[4] < 21000.0f ? "high cut " : "")
                                     << (p.edgesHz[4] < 21000.0f ? p.edgesHz[4] : p.edgesHz[3]) << " Hz: line at "
                                     << p.lineHz << " Hz";
    }
    std::printf ("    worst line in a band's skirt: %.1f dB re the output\n", worstDb);
}
