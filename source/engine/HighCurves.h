#pragma once

#include "engine/FastShaper.h"

namespace zr::inline ZR_SIMD_BUILD
{
// The band curves as High quality evaluates them, at up to 32 times the host rate:
// the same curves as FastShaper, the double-precision refinements dropped. tanh keeps
// its accuracy in float (a few units in the last place) because e^{2|x|} - 1 is formed
// from its parts, never by cancellation; the Transistor power takes a fourth Newton
// step in float instead of one in double. Errors stay near float rounding, far below
// the noise floor High promises.
namespace highcurve
{
    using namespace simd;

    // tanh x = sign(x) (E - 1) / (E + 1) with E = 2^k (1 + q) = e^{2|x|}: E - 1 is
    // (2^k - 1) + 2^k q, exact for k = 0 and free of cancellation above.
    inline F4 tanh (F4 x) noexcept
    {
        const F4 a = abs (x);
        const F4 limited = select (a > 20.0f, splat (20.0f), a);
        const auto e = fastcurve::expPositive (limited + limited);
        const F4 scaledQ = e.scale * e.q;
        const F4 t = ((e.scale - 1.0f) + scaledQ) / ((e.scale + 1.0f) + scaledQ);
        return select (a < 0x1p-12f, x, withSign (t, signOf (x)));
    }

    inline F4 transistor (F4 x) noexcept
    {
        const F4 v = fastcurve::clamp (x, -1.0e6f, 1.0e6f);
        const F4 t = v * v;
        const F4 u = t * t * t + 1.0f;
        const F4 log2u = __builtin_convertvector((I4) u, F4) * 0x1p-23f - 127.0f;
        F4 r = (F4) __builtin_convertvector((127.0f - log2u * (1.0f / 6.0f)) * 0x1p23f, I4);
        for (int step = 0; step < 4; ++step)
        {
            const F4 r2 = r * r;
            r = r * (7.0f - u * (r2 * r2 * r2)) * (1.0f / 6.0f);
        }
        return v * r;
    }

    template <ShapeModel Model>
    inline F4 shape (F4 x) noexcept
    {
        if constexpr (Model == ShapeModel::tube)
        {
            return (tanh (x + 0.35f) - fastcurve::tubeBias) * fastcurve::tubeNorm;
        }
        else if constexpr (Model == ShapeModel::transistor)
        {
            return transistor (x);
        }
        else if constexpr (Model == ShapeModel::fuzz)
        {
            const I4 positive = x >= 0.0f;
            const F4 t = tanh (select (positive, fuzzcurve::slope * x, (x * -fuzzcurve::slope) / fuzzcurve::kneeBelow));
            return select (positive, fuzzcurve::gainAbove * t, -fuzzcurve::gainBelow * t);
        }
        else
        {
            return fastcurve::shape<Model> (x);
        }
    }
} // namespace highcurve
} // namespace zr::inline ZR_SIMD_BUILD
