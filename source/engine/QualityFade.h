#pragma once

#include "engine/Quality.h"

#include <array>

namespace zr
{
// Takes the output through silence when the quality mode changes. The two modes delay
// the signal by different amounts and the engine starts the new mode's own stages
// cleared, so a plain cut would click: the output fades out, the engine switches while
// it is silent, the new path fills with signal for its own latency and a little more,
// then the output fades back in. A change asked for midway turns the fade round.
//
// Runs on the audio thread: no allocation, no lock.
class QualityFade
{
public:
    // Each fade, and the settling after a switch beyond the new mode's latency.
    static constexpr double fadeSeconds = 0.010;
    static constexpr double settleSeconds = 0.005;

    // Starts steady in `mode`, at full gain. Latencies are each mode's, in host samples.
    void prepare (double sampleRate, Quality mode, std::array<int, 2> latencies) noexcept;

    // A stretch of host samples the engine runs in one mode and the gain follows one rule.
    struct Segment
    {
        Quality mode;
        int length;
    };

    // The next stretch of at most maxSamples (> 0) while `wanted` is asked for. Process that
    // many samples with the engine in segment.mode, then pass them to apply().
    Segment next (Quality wanted, int maxSamples) noexcept;

    // Applies the fade to the samples of the stretch next() returned, in place.
    void apply (float* const* channels, int numChannels, int numSamples) noexcept;

    Quality running() const noexcept { return mode; }

private:
    enum class Phase
    {
        steady,
        fadingOut,
        settling,
        fadingIn
    };

    // Moves on from a phase that has run its course, and turns a fade round when the
    // wanted mode changes during it.
    void follow (Quality wanted) noexcept;
    int remainingInPhase() const noexcept;
    float gainAt (int position) const noexcept;

    Phase phase = Phase::steady;
    Quality mode = Quality::standard;
    std::array<int, 2> latency {};
    int fadeLength = 441;
    int settleExtra = 220;
    int position = 0; // 0 silent ... fadeLength full, during the fades
    int settleLeft = 0;
};
} // namespace zr
