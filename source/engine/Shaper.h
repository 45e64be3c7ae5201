#pragma once

#include "engine/ShapeModel.h"

#include <algorithm>
#include <cmath>

namespace zr
{
// The Fuzz curve's halves, shared by every evaluation of it: gainAbove tanh (slope x)
// above 0, -gainBelow tanh (slope |x| / kneeBelow) below, so the lower half is lower
// and steeper.
namespace fuzzcurve
{
    inline constexpr float gainAbove = 0.85f;
    inline constexpr float gainBelow = 0.55f;
    inline constexpr float slope = 3.0f;
    inline constexpr float kneeBelow = 0.65f;
} // namespace fuzzcurve

// The memoryless band nonlinearity: one transfer curve per model, picked by the
// band's model. No state, no gain.
struct Shaper
{
    // The Tube curve's output at 0 before correction, tanhf (0.35f), and the factor
    // 1 / (1 - tubeBias^2) that gives it unit slope there. Written as literals so the
    // audio thread never runs a static initialiser.
    static constexpr float tubeBias = 0x1.5872d4p-2f; // 0.336375535
    static constexpr float tubeNorm = 0x1.20a96p+0f;  // 1.12758446

    static float process (ShapeModel model, float x) noexcept
    {
        switch (model)
        {
            case ShapeModel::tube:
                // Biased tanh, shifted so 0 maps to 0 and rescaled to unit slope there.
                return (std::tanh (x + 0.35f) - tubeBias) * tubeNorm;

            case ShapeModel::tape:
            {
                // Beyond +-1e6 the curve equals +-1 in single precision; limiting there
                // keeps x * x finite, so absurd inputs saturate instead of collapsing to 0.
                const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
                return v / std::sqrt (v * v + 1.0f);
            }

            case ShapeModel::transistor:
            {
                // Same limit: t^3 would overflow to infinity above about 2.6e6 and the
                // quotient would drop to 0 (or NaN at infinity) instead of +-1.
                const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
                const auto t = v * v;
                return v / std::pow (t * t * t + 1.0f, 0.16666667f);
            }

            case ShapeModel::fuzz:
                if (x >= 0.0f)
                    return fuzzcurve::gainAbove * std::tanh (fuzzcurve::slope * x);
                return -fuzzcurve::gainBelow * std::tanh ((x * -fuzzcurve::slope) / fuzzcurve::kneeBelow);

            case ShapeModel::fold: return std::sin (1.4f * x);
        }
        return x;
    }
};
} // namespace zr
