/*
 * Keeps recent input in a power-of-two ring per channel and mixes it, read back late, with the
 * processed signal. For each piece, keepInput() writes at writePosition without moving it, and
 * blend() reads from there and then advances it, so the two calls must come in pairs with the same
 * length. One gain ramp carries the bypass crossfade, while a separate countdown moves the dry
 * delay.
 */
#include "engine/BypassBlend.h"

#include <algorithm>
#include <cmath>

namespace zr
{
void BypassBlend::prepare (double sampleRate, int maxDelay, bool bypassed, int delay)
{
    maxDryDelay = std::max (0, maxDelay);
    // The ring must hold a whole piece plus the longest delay, or writing a piece would overwrite
    // samples its start still needs: a maximum delay of 100 needs 613, giving 1024 and a mask of
    // 1023.
    int size = 1;
    while (size < maxDryDelay + maxPiece + 1)
        size <<= 1;
    for (auto& channel : history)
        channel.assign ((size_t) size, 0.0f);
    mask = size - 1;
    writePosition = 0;
    fadeLength = std::max (1, (int) std::lround (fadeSeconds * (sampleRate > 0.0 ? sampleRate : 44100.0)));

    wantsBypass = bypassed;
    processedGain = bypassed ? 0.0f : 1.0f;
    delayNow = glideTo = std::clamp (delay, 0, maxDryDelay);
    glideSteps = 0;
}

void BypassBlend::reset() noexcept
{
    // Only the samples are cleared; the write position, gain and any glide carry on.
    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

void BypassBlend::keepInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Of a piece longer than the history, only its end can ever be read back.
    const auto first = std::max (0, numSamples - (mask + 1));
    for (int ch = 0; ch < std::min (numChannels, maxChannels); ++ch)
    {
        auto& kept = history[(size_t) ch];
        for (int i = first; i < numSamples; ++i)
            kept[(size_t) ((writePosition + i) & mask)] = channels[ch][i];
    }
}

float BypassBlend::drySample (int channel, int position) const noexcept
{
    // Masking also wraps negative positions: with a mask of 1023, -1 reads index 1023.
    return history[(size_t) channel][(size_t) (position & mask)];
}

float BypassBlend::dryAt (int channel, int position) const noexcept
{
    const auto now = drySample (channel, position - delayNow);
    if (glideSteps == 0)
        return now;
    // With a fadeLength of 720 and 180 steps left, the mix is 0.75 toward the new delay.
    const auto toward = 1.0f - (float) glideSteps / (float) fadeLength;
    return now + (drySample (channel, position - glideTo) - now) * toward;
}

void BypassBlend::advanceGlide (int delay) noexcept
{
    // A delay requested during a glide waits here until that glide ends.
    if (glideSteps > 0 && --glideSteps == 0)
        delayNow = glideTo;
    if (glideSteps == 0 && delay != delayNow)
    {
        // Unheard, the dry signal may jump; heard, it glides to the new delay.
        if (processedGain >= 1.0f && ! wantsBypass)
            delayNow = glideTo = delay;
        else
        {
            glideTo = delay;
            glideSteps = fadeLength;
        }
    }
}

void BypassBlend::blend (float* const* channels, int numChannels, int numSamples, bool bypassed, int delay) noexcept
{
    const auto nch = std::min (numChannels, maxChannels);
    delay = std::clamp (delay, 0, maxDryDelay);
    wantsBypass = bypassed;

    if (processedGain >= 1.0f && ! bypassed)
    {
        // Steady and processing: the output is the engine's, untouched; the dry delay
        // follows the latency unheard.
        delayNow = glideTo = delay;
        glideSteps = 0;
        writePosition = (writePosition + numSamples) & mask;
        return;
    }

    const auto step = 1.0f / (float) fadeLength;
    for (int i = 0; i < numSamples; ++i)
    {
        advanceGlide (delay);
        // Stepping from the current gain lets a toggle in mid-fade turn back without a jump.
        processedGain = bypassed ? std::max (0.0f, processedGain - step) : std::min (1.0f, processedGain + step);
        const auto position = writePosition + i;
        for (int ch = 0; ch < nch; ++ch)
        {
            const auto dry = dryAt (ch, position);
            auto& out = channels[ch][i];
            // Fully bypassed, the output is the dry signal exactly, whatever the engine made.
            out = processedGain <= 0.0f ? dry : out * processedGain + dry * (1.0f - processedGain);
        }
    }
    writePosition = (writePosition + numSamples) & mask;
}
} // namespace zr
