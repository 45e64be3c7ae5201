#pragma once

#include "engine/ShapeModel.h"

#include <algorithm>

namespace zr
{
// How fast one band's curve must run in High quality, from what the band can carry.
// A model's row names the rate its curve needs for a sine at the top of the audible
// band (measuredAtHz) at full drive. A band whose content stays lower needs less: a
// harmonic folds back into the audible band only once it passes the curve's rate less
// the audible band, so the rate a band needs above the audible band shrinks with the
// highest frequency it drives hard. Above its upper edge the band falls off at 24 dB
// per octave; two octaves up a 0 dBFS sine driven +24 dB reaches the curve 24 dB below
// full scale, where every curve is nearly linear and its folds are far below -60 dB,
// so a band reaches at most skirtReach times its upper edge. The drive is left out:
// every band is taken at full drive, so only a moving edge changes a band's rate.
namespace curve_rate
{
    inline constexpr double measuredAtHz = 15000.0;
    inline constexpr double audibleTopHz = 22000.0;
    inline constexpr double skirtReach = 1.41;

    // The highest frequency a band whose upper edge is at edgeHz drives hard.
    constexpr double reachHz (double edgeHz) noexcept { return edgeHz * skirtReach; }

    // The least rate a model's curve runs at in a band reaching reach Hz.
    constexpr double curveHz (ShapeModel model, double reach) noexcept
    {
        const auto full = infoOf (model).highCurveHz;
        return audibleTopHz + (full - audibleTopHz) * std::clamp (reach / measuredAtHz, 0.0, 1.0);
    }
} // namespace curve_rate
} // namespace zr
