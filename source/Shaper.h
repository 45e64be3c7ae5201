#pragma once

#include <algorithm>
#include <cmath>

namespace zr
{
// The memoryless band nonlinearity: five transfer curves picked by the band's
// shape index (0 Tube, 1 Tape, 2 Transistor, 3 Fuzz, 4 Fold). No state, no gain.
struct Shaper
{
    static float process (int model, float x) noexcept
    {
        switch (model)
        {
            case 0:
            {
                // Biased tanh, shifted so 0 maps to 0 and rescaled to unit slope there.
                static const float tb = std::tanh (0.35f);
                static const float norm = 1.0f / (1.0f - tb * tb);
                return (std::tanh (x + 0.35f) - tb) * norm;
            }

            case 1:
            {
                // Beyond +-1e6 the curve equals +-1 in single precision; limiting there
                // keeps x * x finite, so absurd inputs saturate instead of collapsing to 0.
                const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
                return v / std::sqrt (v * v + 1.0f);
            }

            case 2:
            {
                // Same limit: t^3 would overflow to infinity above about 2.6e6 and the
                // quotient would drop to 0 (or NaN at infinity) instead of +-1.
                const auto v = std::clamp (x, -1.0e6f, 1.0e6f);
                const auto t = v * v;
                return v / std::pow (t * t * t + 1.0f, 0.16666667f);
            }

            case 3:
                if (x >= 0.0f)
                    return 0.85f * std::tanh (3.0f * x);
                return -0.55f * std::tanh ((x * -3.0f) / 0.65f);

            case 4:
                return std::sin (1.4f * x);

            default:
                return x;
        }
    }
};
} // namespace zr
