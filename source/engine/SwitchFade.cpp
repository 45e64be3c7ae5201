/*
 * Fades the output down, holds it silent and fades it back up, with position as the gain's place
 * on the curve. Each stretch sized by next() goes through apply(), which moves position. The
 * bottom is no phase of its own but fadingOut at position 0, and lasts until resume().
 */
#include "engine/SwitchFade.h"

#include "engine/FadeCurve.h"

#include <algorithm>
#include <cmath>

namespace zr
{
void SwitchFade::prepare (double sampleRate) noexcept
{
    fadeLength = std::max (1, (int) std::lround (sampleRate * fadeSeconds));
    position = fadeLength;
    phase = Phase::steady;
}

// Position is kept, so a fade in turns round from its current gain without a jump.
void SwitchFade::request() noexcept { phase = Phase::fadingOut; }

void SwitchFade::resume() noexcept
{
    if (phase == Phase::fadingOut)
        phase = Phase::fadingIn;
}

int SwitchFade::next (int maxSamples) const noexcept
{
    switch (phase)
    {
        // Silent at the bottom, the stretch runs on in silence until resume().
        case Phase::fadingOut: return position == 0 ? maxSamples : std::min (maxSamples, position);
        case Phase::fadingIn: return std::min (maxSamples, fadeLength - position);
        case Phase::steady: break;
    }
    return maxSamples;
}

void SwitchFade::apply (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (phase == Phase::steady)
        return;

    if (isSilent())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill (channels[ch], channels[ch] + numSamples, 0.0f);
        return;
    }

    const int direction = phase == Phase::fadingOut ? -1 : 1;
    for (int i = 0; i < numSamples; ++i)
    {
        position = std::clamp (position + direction, 0, fadeLength);
        const auto gain = fadeGain (position, fadeLength);
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
    // Ends the fade here, since next() is const and would return 0 samples at full gain.
    if (phase == Phase::fadingIn && position == fadeLength)
        phase = Phase::steady;
}
} // namespace zr
