// High quality's aliasing over the whole grid of support/AliasSweep.h: every model,
// every level from -24 to -1 dBFS, sines at 5, 9 and 15 kHz, at 44.1, 48, 88.2 and
// 96 kHz, each line held to -60 dB against the output's total power. A binary of its
// own (several thousand renders on every core), outside the sanitised runs.
#include "support/AliasSweep.h"

#include <gtest/gtest.h>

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
