/*
 * Runs the engine over a block in place, stretch by stretch, and blends the result with the kept
 * input. Each stretch passes through the fade's next, the engine and the fade's apply in that
 * order; the bypass path wraps that loop between keepInput and blend.
 */
#include "engine/ModeSwitch.h"

#include <algorithm>

namespace zr
{
void processThroughModeSwitch (Engine& engine, QualityFade& fade, float* const* channels, int numChannels,
                               int numSamples, EngineSettings settings, int reportedLatency) noexcept
{
    // Kept apart because settings.quality is overwritten for each stretch, while the fade must
    // still be asked for the caller's mode.
    const auto wanted = settings.quality;
    for (int done = 0; done < numSamples;)
    {
        const auto segment = fade.next (wanted, reportedLatency, numSamples - done);
        settings.quality = segment.mode;
        float* const stretch[2] { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        engine.process (stretch, numChannels, segment.length, settings);
        fade.apply (stretch, numChannels, segment.length);
        // The loop ends only if each segment is at least one sample long, and stays in the block
        // only if none exceeds the remainder passed to next.
        done += segment.length;
    }
}

void processThroughBypass (Engine& engine, QualityFade& fade, BypassBlend& blend, float* const* channels,
                           int numChannels, int numSamples, const EngineSettings& settings, bool bypassed,
                           int reportedLatency) noexcept
{
    if (! bypassed && blend.isProcessedOnly())
    {
        blend.keepInput (channels, numChannels, numSamples);
        processThroughModeSwitch (engine, fade, channels, numChannels, numSamples, settings, reportedLatency);
        blend.blend (channels, numChannels, numSamples, false, reportedLatency);
        return;
    }

    for (int done = 0; done < numSamples;)
    {
        // The last piece may be shorter: if maxPiece were 512, 1200 samples would go as 512, 512
        // and 176.
        const auto length = std::min (BypassBlend::maxPiece, numSamples - done);
        float* const piece[2] { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        // Must come before the engine, which overwrites these same buffers.
        blend.keepInput (piece, numChannels, length);
        processThroughModeSwitch (engine, fade, piece, numChannels, length, settings, reportedLatency);
        blend.blend (piece, numChannels, length, bypassed, reportedLatency);
        done += length;
    }
}
} // namespace zr
