/*
 * Carries a quality change through silence with a small state machine driven once per stretch.
 * next() first lets follow() settle the phase for the wanted mode and the latency the host was
 * told, then returns a stretch that ends no later than the phase does. The engine runs those
 * samples and apply() must then get the same count, because only apply() moves position and
 * settleLeft, on which the next transition depends.
 */
#include "engine/QualityFade.h"

#include "engine/FadeCurve.h"

#include <algorithm>
#include <cmath>

namespace zr
{
void QualityFade::prepare (double sampleRate, Quality startMode, std::array<int, 2> latencies) noexcept
{
    phase = Phase::steady;
    mode = target = startMode;
    latency = latencies;
    // At 48 kHz this gives a fade of 480 samples and a settling margin of 240.
    fadeLength = std::max (1, (int) std::lround (sampleRate * fadeSeconds));
    settleExtra = std::max (1, (int) std::lround (sampleRate * settleSeconds));
    position = fadeLength;
    settleLeft = 0;
}

void QualityFade::follow (Quality wanted, int reportedLatency) noexcept
{
    target = wanted;
    // Repeats until no row applies, so phases that end at once are not returned as empty
    // stretches. The turn-round row comes before the bottom row: going back to the running mode at
    // position 0 fades in without waiting.
    for (;;)
    {
        if ((phase == Phase::steady || phase == Phase::fadingIn) && wanted != mode)
            phase = Phase::fadingOut;
        else if (phase == Phase::fadingOut && wanted == mode)
            // NOLINTNEXTLINE(bugprone-branch-clone): one transition per row, and the rows' order matters
            phase = Phase::fadingIn;
        else if ((phase == Phase::fadingOut && position == 0) || (phase == Phase::settling && wanted != mode))
            phase = Phase::waiting; // silent; the engine keeps running the mode it has
        else if (phase == Phase::waiting && reportedLatency == latency[(size_t) wanted])
        {
            if (wanted == mode)
                phase = Phase::fadingIn;
            else
            {
                // The host knows the new latency: the engine takes the new mode with its
                // next samples, and the output stays silent until that mode's path
                // carries the signal through.
                mode = wanted;
                phase = Phase::settling;
                settleLeft = latency[(size_t) mode] + settleExtra;
            }
        }
        else if (phase == Phase::settling && settleLeft == 0)
            phase = Phase::fadingIn;
        else if (phase == Phase::fadingIn && position == fadeLength)
            phase = Phase::steady;
        else
            return;
    }
}

int QualityFade::remainingInPhase() const noexcept
{
    switch (phase)
    {
        case Phase::fadingOut: return position;
        case Phase::settling: return settleLeft;
        case Phase::fadingIn: return fadeLength - position;
        case Phase::waiting:
        case Phase::steady: break;
    }
    // No end of their own: the stretch is limited by maxSamples alone.
    return 1 << 30;
}

QualityFade::Segment QualityFade::next (Quality wanted, int reportedLatency, int maxSamples) noexcept
{
    follow (wanted, reportedLatency);
    return { mode, std::min (maxSamples, remainingInPhase()) };
}

float QualityFade::gainAt (int pos) const noexcept { return fadeGain (pos, fadeLength); }

void QualityFade::apply (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (phase == Phase::steady)
        return;

    if (phase == Phase::settling || phase == Phase::waiting)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
        // Waiting has no countdown; it ends when the reported latency matches.
        if (phase == Phase::settling)
            settleLeft -= numSamples;
        return;
    }

    const int direction = phase == Phase::fadingOut ? -1 : 1;
    for (int i = 0; i < numSamples; ++i)
    {
        // Stepping before reading the gain puts the last sample of a fade out at position 0 and
        // the last of a fade in at fadeLength, the exact values follow() compares with.
        position += direction;
        const auto gain = gainAt (position);
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}
} // namespace zr
