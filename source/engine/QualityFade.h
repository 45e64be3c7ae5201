#pragma once

#include "engine/Quality.h"

#include <array>
#include <cstddef>

namespace zr
{
// Takes the output through silence when the quality mode changes. The two modes delay
// the signal by different amounts and the engine starts the new mode's own stages
// cleared, so a plain cut would click: the output fades out, the engine switches while
// it is silent, the new path fills with signal for its own latency and a little more,
// then the output fades back in. A change asked for midway turns the fade round.
//
// The host must hear of the new latency before it hears the new mode, and only the
// message thread may tell it: silent, the fade asks for the new mode's latency
// (latencyWanted()) and waits until the latency the host was told equals it; only then
// does the engine switch. So every block a host hears carries the latency it reads.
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

    // The next stretch of at most maxSamples (> 0) while `wanted` is asked for and the host
    // was last told of `reportedLatency`. Process that many samples with the engine in
    // segment.mode, then pass them to apply().
    Segment next (Quality wanted, int reportedLatency, int maxSamples) noexcept;

    // Applies the fade to the samples of the stretch next() returned, in place.
    void apply (float* const* channels, int numChannels, int numSamples) noexcept;

    Quality running() const noexcept { return mode; }

    // The latency the host should be told of now: the running mode's, or while the fade
    // waits in silence, the mode it waits to switch to.
    int latencyWanted() const noexcept { return latency[(std::size_t) (phase == Phase::waiting ? target : mode)]; }

    // True while silent, waiting for the host to be told of latencyWanted().
    bool isWaiting() const noexcept { return phase == Phase::waiting; }

private:
    enum class Phase
    {
        steady,
        fadingOut,
        waiting,
        settling,
        fadingIn
    };

    // Moves on from a phase that has run its course, and turns a fade round when the
    // wanted mode changes during it.
    void follow (Quality wanted, int reportedLatency) noexcept;
    int remainingInPhase() const noexcept;
    float gainAt (int position) const noexcept;

    Phase phase = Phase::steady;
    Quality mode = Quality::standard;
    Quality target = Quality::standard; // the mode asked for, while waiting
    std::array<int, 2> latency {};
    int fadeLength = 441;
    int settleExtra = 220;
    int position = 0; // 0 silent ... fadeLength full, during the fades
    int settleLeft = 0;
};
} // namespace zr
