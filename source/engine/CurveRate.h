#pragma once

#include "engine/ShapeModel.h"

#include <algorithm>

namespace zr
{
// How fast one band's curve must run in High quality, from what the band can carry.
// A model's row names the rate its curve needs for a sine at the top of the audible
// band (measuredAtHz) at full drive. A band whose content stays lower needs less: a
// harmonic folds back into the audible band only once it passes the curve's rate less
// the audible band, so the rate a band needs beyond the audible band shrinks with the
// highest frequency it drives hard. Above its upper edge a band falls off at 24 dB per
// octave, and the high harmonics that fold fall far faster than that. Measured with a
// sine at the edge and up to an octave above it (tests/alias, every model, +24 dB drive,
// up to -1 dBFS): a band taken to reach 0.71 times its edge still keeps every line at
// or below -60 dB, one taken to reach half its edge does not (-42 dB, Fuzz at 96 kHz);
// the rule takes half an octave above the edge, a margin of an octave over that. The
// drive is left out: every band is taken at full drive, so only a moving edge (or the
// high cut engaging) changes a band's rate.
namespace curve_rate
{
    inline constexpr double measuredAtHz = 15000.0;
    inline constexpr double audibleTopHz = 22000.0;
    inline constexpr double skirtReach = 1.41;

    // The highest frequency a band whose upper edge is at edgeHz drives hard (band 4
    // without the high cut has no edge: it runs at its model's full rate).
    constexpr double reachHz (double edgeHz) noexcept { return edgeHz * skirtReach; }

    // The least rate a model's curve runs at in a band reaching reach Hz.
    constexpr double curveHz (ShapeModel model, double reach) noexcept
    {
        const auto full = infoOf (model).highCurveHz;
        return audibleTopHz + (full - audibleTopHz) * std::clamp (reach / measuredAtHz, 0.0, 1.0);
    }
} // namespace curve_rate
} // namespace zr
