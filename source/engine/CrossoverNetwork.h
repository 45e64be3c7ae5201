#pragma once

#include "engine/LinkwitzRiley4.h"

#include <algorithm>
#include <array>

namespace zr
{
// The band-splitting network: three Linkwitz-Riley splits, the three all-passes that
// keep bands 1 and 2 phase-matched with the bands above them, the low cut of band 1
// and the high cut of band 4; thirteen second-order sections per channel.
//
// Taken one sample at a time, each sample would pass through a chain of up to eight
// dependent sections. Instead, each section runs a fixed number of samples behind the
// one feeding it (its level), so every section of an iteration works on values the
// previous iteration finished: thirteen independent steps, packed two sections to a
// register with the channels in each half's two lanes. Every lane takes exactly the
// steps of the one-sample-at-a-time form, so the bands are the same to the bit.
//
// Registers (low half | high half) and their levels:
//   0: split 1, first section (0)  | split 1, second section (1)
//   1: split 2, first (2)          | split 2, second (3)
//   2: split 3, first (4)          | split 3, second (5)
//   3: band 1 all-pass of split 2 (2) | band 1 all-pass of split 3 (3)
//   4: band 2 all-pass of split 3 (4) | low cut, first (4)
//   5: low cut, second (5)         | band 4 high cut, first (6)
//   6: band 4 high cut, second (7) | unused
// A chunk is filled and drained: at its edges the sections without a sample of the
// chunk to work on stand still (a step with g = 0 leaves a section's state as it is).
class CrossoverNetwork
{
public:
    static constexpr int numRegisters = 7;
    static constexpr int depth = 8; // iterations from a sample's entry to its last output

    struct Edges
    {
        const lr4::Coefficients &split1, &split2, &split3, &lowCut, &highCut;
        bool lowCutOn, highCutOn;
    };

    // Where one chunk's bands go, as interleaved frames of the chunk's channels. With a cut
    // off, the band before the cut may go where the band after it would.
    struct Outputs
    {
        float* band1BeforeLowCut;
        float* band1; // written only while the low cut is on
        float* band2;
        float* band3;
        float* band4BeforeHighCut;
        float* band4; // written only while the high cut is on
    };

    void reset() noexcept { sections = {}; }

    // Composes the registers' coefficients; a cut that is off stands still.
    void setEdges (const Edges& e) noexcept
    {
        const lr4::Coefficients still {};
        coefficients[0] = halves (e.split1, e.split1);
        coefficients[1] = halves (e.split2, e.split2);
        coefficients[2] = halves (e.split3, e.split3);
        coefficients[3] = halves (e.split2, e.split3);
        coefficients[4] = halves (e.split3, e.lowCutOn ? e.lowCut : still);
        coefficients[5] = halves (e.lowCutOn ? e.lowCut : still, e.highCutOn ? e.highCut : still);
        coefficients[6] = halves (e.highCutOn ? e.highCut : still, still);
        // Nothing runs in the unused half, whatever it is given.
        lowCutOn = e.lowCutOn;
        highCutOn = e.highCutOn;
    }

    // Splits length frames of one or two channels (in1 is ignored for one).
    template <int Channels>
    void process (const float* in0, const float* in1, int length, const Outputs& out) noexcept
    {
        using namespace simd;
        State s { sections };

        // Iterations where every section has a sample and every output a place run
        // unguarded; the few at each edge of the chunk are masked.
        if (lowCutOn || highCutOn)
            run<Channels, numRegisters> (s, in0, in1, length, out);
        else
            run<Channels, uncutRegisters> (s, in0, in1, length, out);

        sections = s.sections;
    }

private:
    using F4 = simd::F4;
    using I4 = simd::I4;

    std::array<lr4::Section, numRegisters> sections {};
    std::array<lr4::Coefficients, numRegisters> coefficients {};
    bool lowCutOn = false, highCutOn = false;

    // What one iteration leaves for the next: each register's outputs that are read
    // later, and the all-passes of the splits' first sections from the one before.
    struct State
    {
        std::array<lr4::Section, numRegisters> sections;
        F4 low0 {}, low1 {}, low2 {}, low5 {}, low6 {};
        F4 allpass0 {}, allpass1 {}, allpass2 {}, allpass3 {}, allpass4 {};
        F4 high4 {}, high5 {};
        F4 olderAllpass0 {}, olderAllpass1 {}, olderAllpass2 {};
    };

    static lr4::Coefficients halves (const lr4::Coefficients& low, const lr4::Coefficients& high) noexcept
    {
        using simd::lowHalfHighHalf;
        return { lowHalfHighHalf (low.g, high.g), lowHalfHighHalf (low.k, high.k), lowHalfHighHalf (low.h, high.h),
                 lowHalfHighHalf (low.r2, high.r2) };
    }

    // The levels of each register's halves, lane by lane.
    static constexpr std::array<std::array<int, 2>, numRegisters> levels {
        { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 2, 3 }, { 4, 4 }, { 5, 6 }, { 7, 1 << 20 } }
    };

    // The register's coefficients with g = 0 in a half that has no sample at iteration t.
    lr4::Coefficients maskedCoefficients (int r, int t, int length) const noexcept
    {
        auto c = coefficients[(size_t) r];
        const auto valid = [&] (int half) {
            const auto sample = t - levels[(size_t) r][(size_t) half];
            return sample >= 0 && sample < length;
        };
        const bool lowValid = valid (0), highValid = valid (1);
        if (! lowValid || ! highValid)
            c.g = simd::lowHalfHighHalf (lowValid ? c.g : F4 {}, highValid ? c.g : F4 {});
        return c;
    }

    // With both cuts off, the last two registers hold only the cuts' sections, which
    // would stand still: they are left out and keep their state for when a cut engages.
    static constexpr int uncutRegisters = 5;

    template <int Channels, int Registers>
    void run (State& s, const float* in0, const float* in1, int length, const Outputs& out) const noexcept
    {
        const int firstFull = depth, lastFull = length - 1;
        int t = 0;
        for (; t < std::min (firstFull, length + depth); ++t)
            iterate<Channels, true, Registers> (s, in0, in1, t, length, out);
        for (; t <= lastFull; ++t)
            iterate<Channels, false, Registers> (s, in0, in1, t, length, out);
        for (; t < length + depth; ++t)
            iterate<Channels, true, Registers> (s, in0, in1, t, length, out);
    }

    template <int Channels, bool High>
    static void storeHalf (float* base, int sample, int length, bool guarded, F4 v) noexcept
    {
        if (guarded && (sample < 0 || sample >= length))
            return;
        simd::storeHalf<Channels, High> (base + sample * Channels, v);
    }

    template <int Channels, bool Edge, int Registers>
    void iterate (State& s, const float* in0, const float* in1, int t, int length, const Outputs& out) const noexcept
    {
        using namespace simd;

        // This iteration's inputs, from what the previous one (and for the splits' high
        // outputs, the one before it) finished.
        F4 x {};
        if (! Edge || t < length)
        {
            if constexpr (Channels > 1)
                x = loadPair (in0 + t, in1 + t);
            else
                x = loadFrame<1> (in0 + t);
        }
        const F4 high1 = s.olderAllpass0 - swapHalves (s.low0); // low half: all-pass minus low-pass of split 1
        const F4 high2 = s.olderAllpass1 - swapHalves (s.low1);
        const F4 band4 = s.olderAllpass2 - swapHalves (s.low2);
        const std::array<F4, numRegisters> in {
            lowHalves (x, s.low0),                // split 1 | its second section
            lowHalves (high1, s.low1),            // split 2 | its second section
            lowHalves (high2, s.low2),            // split 3 | its second section
            highHalfLowHalf (s.low0, s.allpass3), // low of split 1 | band 1's first all-pass
            highHalves (s.low1, s.allpass3),      // low of split 2 | band 1 after both all-passes
            highHalfLowHalf (s.high4, band4),     // the low cut's first section's high-pass | band 4
            highHalves (s.low5, s.low5),          // the high cut's first section's low-pass
        };

        // The previous iteration's bands, each to the sample its section was on.
        storeHalf<Channels, true> (out.band1BeforeLowCut, t - 4, length, Edge, s.allpass3);
        storeHalf<Channels, false> (out.band2, t - 5, length, Edge, s.allpass4);
        storeHalf<Channels, true> (out.band3, t - 6, length, Edge, s.low2);
        storeHalf<Channels, false> (out.band4BeforeHighCut, t - 6, length, Edge, band4);
        if (lowCutOn)
            storeHalf<Channels, false> (out.band1, t - 6, length, Edge, s.high5);
        if (highCutOn)
            storeHalf<Channels, false> (out.band4, t - 8, length, Edge, s.low6);

        std::array<lr4::Outputs, numRegisters> o;
        for (int r = 0; r < Registers; ++r)
        {
            if constexpr (Edge)
                o[(size_t) r] = lr4::step (s.sections[(size_t) r], maskedCoefficients (r, t, length), in[(size_t) r]);
            else
                o[(size_t) r] = lr4::step (s.sections[(size_t) r], coefficients[(size_t) r], in[(size_t) r]);
        }

        s.olderAllpass0 = s.allpass0;
        s.olderAllpass1 = s.allpass1;
        s.olderAllpass2 = s.allpass2;
        s.low0 = o[0].low;
        s.low1 = o[1].low;
        s.low2 = o[2].low;
        if constexpr (Registers > 5)
        {
            s.low5 = o[5].low;
            s.low6 = o[6].low;
            s.high5 = o[5].high;
        }
        s.allpass0 = lr4::allpassOf (o[0], coefficients[0]);
        s.allpass1 = lr4::allpassOf (o[1], coefficients[1]);
        s.allpass2 = lr4::allpassOf (o[2], coefficients[2]);
        s.allpass3 = lr4::allpassOf (o[3], coefficients[3]);
        s.allpass4 = lr4::allpassOf (o[4], coefficients[4]);
        s.high4 = o[4].high;
    }
};
} // namespace zr
