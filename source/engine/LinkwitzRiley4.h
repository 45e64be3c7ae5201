#pragma once

#include "engine/Vec4.h"

#include <cmath>
#include <numbers>

namespace zr
{
// The framework's fourth-order Linkwitz-Riley filter (two cascaded TPT state-variable
// sections) with four independent lanes in one register: the same coefficients and
// the same difference equations in the same order, so each lane's output is
// bit-for-bit what the framework's filter gives for that lane's signal.
namespace lr4
{
    using simd::F4;

    struct Coefficients
    {
        F4 g {}, k {}, h {}, r2 {}; // k = r2 + g, formed once as the framework forms it every sample
    };

    // The framework's coefficient formulas, in its precisions.
    inline void setLane (Coefficients& c, int lane, float cutoffHz, double sampleRate) noexcept
    {
        const auto g = (float) std::tan (std::numbers::pi * cutoffHz / sampleRate);
        const auto r2 = (float) std::sqrt (2.0);
        const auto h = (float) (1.0 / (1.0 + r2 * g + g * g));
        c.g[lane] = g;
        c.r2[lane] = r2;
        c.h[lane] = h;
        c.k[lane] = r2 + g;
    }

    inline Coefficients uniform (float cutoffHz, double sampleRate) noexcept
    {
        Coefficients c;
        for (int lane = 0; lane < 4; ++lane)
            setLane (c, lane, cutoffHz, sampleRate);
        return c;
    }

    // One second-order section's state and its three outputs for one step.
    struct Section
    {
        F4 s1 {}, s2 {};
    };

    struct Outputs
    {
        F4 high, band, low;
    };

    inline Outputs step (Section& s, const Coefficients& c, F4 x) noexcept
    {
        const F4 yH = (x - c.k * s.s1 - s.s2) * c.h;
        const F4 gH = c.g * yH;
        const F4 yB = gH + s.s1;
        s.s1 = gH + yB;
        const F4 gB = c.g * yB;
        const F4 yL = gB + s.s2;
        s.s2 = gB + yL;
        return { yH, yB, yL };
    }

    inline F4 allpassOf (const Outputs& o, const Coefficients& c) noexcept { return o.low - c.r2 * o.band + o.high; }

    // One filter: two sections (the all-pass uses only the first).
    struct Filter
    {
        Section a, b;

        void reset() noexcept { a = b = {}; }

        F4 lowpass (const Coefficients& c, F4 x) noexcept { return step (b, c, step (a, c, x).low).low; }
        F4 highpass (const Coefficients& c, F4 x) noexcept { return step (b, c, step (a, c, x).high).high; }
        F4 allpass (const Coefficients& c, F4 x) noexcept { return allpassOf (step (a, c, x), c); }

        // The two-output split: the low-pass and the all-pass minus the low-pass.
        void split (const Coefficients& c, F4 x, F4& low, F4& high) noexcept
        {
            const auto first = step (a, c, x);
            low = step (b, c, first.low).low;
            high = allpassOf (first, c) - low;
        }
    };
} // namespace lr4
} // namespace zr
