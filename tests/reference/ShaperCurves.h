#pragma once

#include "engine/ShapeModel.h"

#include <cmath>
#include <functional>
#include <iterator>

// The transfer curves written out in double precision, independently of the
// single-precision code under test: index = shape model. Each list here has one entry
// per model, so a model added to the engine fails to build until it is described here.
namespace shaper_curves
{
using Curve = std::function<double (double)>;

// The Fuzz curve: gainAbove tanh (slope x) above 0, -gainBelow tanh (slope |x| / kneeBelow) below.
namespace fuzz
{
    inline constexpr double gainAbove = 0.85, gainBelow = 0.55, slope = 3.0, kneeBelow = 0.65;
} // namespace fuzz

inline double tubeBias() { return std::tanh (0.35); }
inline double tubeNorm() { return 1.0 / (1.0 - tubeBias() * tubeBias()); }

inline const Curve curves[] {
    [] (double x) { return (std::tanh (x + 0.35) - tubeBias()) * tubeNorm(); },
    [] (double x) { return x / std::sqrt (x * x + 1.0); },
    [] (double x) { return x / std::pow (std::pow (x, 6.0) + 1.0, 1.0 / 6.0); },
    [] (double x) {
        return x >= 0.0 ? fuzz::gainAbove * std::tanh (fuzz::slope * x)
                        : -fuzz::gainBelow * std::tanh (-fuzz::slope * x / fuzz::kneeBelow);
    },
    [] (double x) { return std::sin (1.4 * x); },
};
static_assert (std::size (curves) == zr::numShapeModels, "one reference curve per model");

// Each curve's slope at 0, from above and from below.
struct Slope
{
    double above, below;
};
inline constexpr Slope slopeAtZero[] {
    { 1.0, 1.0 }, { 1.0, 1.0 },
    { 1.0, 1.0 }, { fuzz::gainAbove * fuzz::slope, fuzz::gainBelow* fuzz::slope / fuzz::kneeBelow }, // 2.55, about 2.54
    { 1.4, 1.4 },
};
static_assert (std::size (slopeAtZero) == zr::numShapeModels, "one slope per model");

inline const char* name (int model) { return zr::shapeModels[model].name; }
} // namespace shaper_curves
