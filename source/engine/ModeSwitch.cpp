#include "engine/ModeSwitch.h"

namespace zr
{
void processThroughModeSwitch (Engine& engine, QualityFade& fade, float* const* channels, int numChannels,
                               int numSamples, EngineSettings settings, int reportedLatency) noexcept
{
    const auto wanted = settings.quality;
    for (int done = 0; done < numSamples;)
    {
        const auto segment = fade.next (wanted, reportedLatency, numSamples - done);
        settings.quality = segment.mode;
        float* const stretch[2] { channels[0] + done, numChannels > 1 ? channels[1] + done : nullptr };
        engine.process (stretch, numChannels, segment.length, settings);
        fade.apply (stretch, numChannels, segment.length);
        done += segment.length;
    }
}
} // namespace zr
