#pragma once

#include "engine/ShapeModel.h"
#include "engine/Shaper.h"
#include "engine/Vec4.h"

#include <cmath>

namespace zr::inline ZR_SIMD_BUILD
{
// The band transfer curves of Shaper, four inputs at a time. Each curve takes the
// same single-precision steps as Shaper up to its library call; the library call is
// replaced by an evaluation accurate to a unit or two in the last place of the float
// result (tanh from e^{2x} in float and one quotient in double; the Transistor power
// in double, rounded once; sin by three-part reduction and its Taylor series, with the library taking
// lanes beyond |x| = 8192, where the reduction would run out of exact bits).
namespace fastcurve
{
    using namespace simd;

    // tanh(0.35f) as the float library returns it, and the Tube curve's slope
    // correction computed from it in float.
    inline constexpr float tubeBias = 0x1.5872d4p-2f;
    inline constexpr float tubeNorm = 1.0f / (1.0f - tubeBias * tubeBias);

    inline F4 roundToInteger (F4 x) noexcept
    {
        constexpr float magic = 12582912.0f; // 2^23 + 2^22, for |x| < 2^22
        return (x + magic) - magic;
    }

    // e^z for z in [0, 40] as 2^k (1 + q): z = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in
    // two parts, the first so short that k times it is exact), q = e^r - 1 by its
    // Taylor series to r^8 (truncation below 2e-8 of q), within a unit in its last place.
    struct ExpParts
    {
        F4 scale, q;
    };

    inline ExpParts expPositive (F4 z) noexcept
    {
        const F4 k = roundToInteger (z * 1.44269504f);
        const F4 r = (z - k * 0.693145752f) - k * 1.42860677e-6f;

        F4 p = splat (1.0f / 40320.0f);
        p = muladd (p, r, splat (1.0f / 5040.0f));
        p = muladd (p, r, splat (1.0f / 720.0f));
        p = muladd (p, r, splat (1.0f / 120.0f));
        p = muladd (p, r, splat (1.0f / 24.0f));
        p = muladd (p, r, splat (1.0f / 6.0f));
        p = muladd (p, r, splat (0.5f));
        return { (F4) ((__builtin_convertvector(k, I4) + 127) << 23), r + (r * r) * p };
    }

    // tanh x = sign(x) (E - 1) / (E + 1) with E = e^{2|x|}: E's parts from float, the
    // quotient in double (exact parts, one rounding each), so no cancellation at any
    // size and within about a unit in the last place. Below 2^-12 the float result is
    // x itself; from |x| = 20 on it is +-1 (the input is limited there). NaN stays NaN.
    inline F4 tanh (F4 x) noexcept
    {
        const F4 a = abs (x);
        const F4 limited = select (a > 20.0f, splat (20.0f), a);
        const auto e = expPositive (limited + limited);
        const F4 t = inDouble (
            [] (D2 scale, D2 q) {
                const D2 big = scale * (1.0 + q);
                return (big - 1.0) / (big + 1.0);
            },
            e.scale, e.q);
        return select (a < 0x1p-12f, x, withSign (t, signOf (x)));
    }

    // sin x: x = k pi + r with pi in three parts (the first two so short that k times
    // them is exact for |k| < 8192), sin r by its odd Taylor series to r^15
    // (truncation below 1e-11 on [-pi/2, pi/2]), the sign flipped for odd k.
    inline F4 sin (F4 x) noexcept
    {
        const F4 k = roundToInteger (x * 0.318309886f);
        F4 r = x - k * 3.140625f;
        r = r - k * 0x1.fb4p-11f;
        r = r - k * 0x1.4442d2p-23f;

        const F4 r2 = r * r;
        F4 p = splat (-1.0f / 1307674368000.0f);
        p = muladd (p, r2, splat (1.0f / 6227020800.0f));
        p = muladd (p, r2, splat (-1.0f / 39916800.0f));
        p = muladd (p, r2, splat (1.0f / 362880.0f));
        p = muladd (p, r2, splat (-1.0f / 5040.0f));
        p = muladd (p, r2, splat (1.0f / 120.0f));
        p = muladd (p, r2, splat (-1.0f / 6.0f));
        F4 s = r + r * (r2 * p);

        const I4 odd = (__builtin_convertvector(k, I4) & 1) << 31;
        s = (F4) ((I4) s ^ odd);

        const I4 outside = ~(abs (x) <= 8192.0f); // also NaN and infinity
        if (any (outside)) [[unlikely]]
            for (int lane = 0; lane < lanes; ++lane)
                if (outside[lane])
                    s[lane] = std::sin (x[lane]);
        return s;
    }

    // Lane-wise std::clamp (v < lo ? lo : hi < v ? hi : v), NaN passing through.
    inline F4 clamp (F4 v, float lo, float hi) noexcept
    {
        return select (v < lo, splat (lo), select (v > hi, splat (hi), v));
    }

    // v / (t^3 + 1)^a with t = v^2 and a = 0.16666667f, the exponent the Transistor
    // curve uses. (t^3 + 1)^-a = u^(-1/6) u^-(a - 1/6): the first factor by Newton's
    // iteration r <- r (7 - u r^6) / 6 (three times in float, once more in double); the second is 1 - (a - 1/6) ln u to within 1e-13,
    // since a - 1/6 is about 5e-9 and ln u stays below 84.
    inline F4 transistor (F4 x) noexcept
    {
        const F4 v = clamp (x, -1.0e6f, 1.0e6f);
        const F4 t = v * v;
        const F4 u = t * t * t + 1.0f;

        // log2 u to within 0.09 from the float's bits (exponent plus mantissa fraction),
        // and from it an estimate of u^(-1/6) within about 7 %.
        const F4 log2u = __builtin_convertvector((I4) u, F4) * 0x1p-23f - 127.0f;
        F4 r = (F4) __builtin_convertvector((127.0f - log2u * (1.0f / 6.0f)) * 0x1p23f, I4);

        // Each step squares the relative error and multiplies it by 3.5: 7 % -> 1.7 %
        // -> 1e-3 -> 4e-6 in float, then 5e-11 in double.
        const auto newton = [] (auto rr, auto uu) {
            const auto r2 = rr * rr;
            return rr * (7.0f - uu * (r2 * r2 * r2)) * (1.0f / 6.0f);
        };
        r = newton (r, u);
        r = newton (r, u);
        r = newton (r, u);

        constexpr double excess = (double) 0.16666667f - 1.0 / 6.0;
        return inDouble (
            [] (D2 vd, D2 ud, D2 rd, D2 log2ud) {
                const D2 r2 = rd * rd;
                rd = rd * (7.0 - ud * (r2 * r2 * r2)) * (1.0 / 6.0);
                return vd * rd * (1.0 - excess * 0.6931471805599453 * log2ud);
            },
            v, u, r, log2u);
    }

    template <ShapeModel Model>
    inline F4 shape (F4 x) noexcept
    {
        if constexpr (Model == ShapeModel::tube)
        {
            return (tanh (x + 0.35f) - tubeBias) * tubeNorm;
        }
        else if constexpr (Model == ShapeModel::tape)
        {
            const F4 v = clamp (x, -1.0e6f, 1.0e6f);
            return v / sqrt (v * v + 1.0f);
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
        else if constexpr (Model == ShapeModel::fold)
        {
            return sin (1.4f * x);
        }
        else
        {
            static_assert (Model != Model, "every ShapeModel needs its curve here");
            return x;
        }
    }
} // namespace fastcurve

struct FastShaper
{
    // Shaper::process for four inputs at once, to within about a unit in the last place.
    static simd::F4 process (ShapeModel model, simd::F4 x) noexcept
    {
        switch (model)
        {
            case ShapeModel::tube: return fastcurve::shape<ShapeModel::tube> (x);
            case ShapeModel::tape: return fastcurve::shape<ShapeModel::tape> (x);
            case ShapeModel::transistor: return fastcurve::shape<ShapeModel::transistor> (x);
            case ShapeModel::fuzz: return fastcurve::shape<ShapeModel::fuzz> (x);
            case ShapeModel::fold: return fastcurve::shape<ShapeModel::fold> (x);
        }
        return x;
    }
};
} // namespace zr::inline ZR_SIMD_BUILD
