/*
 * Turns one block's settings in decibels and percent into linear gains, resolving solo across all
 * bands before any level is set.
 */
#include "engine/EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zr
{
GainTargets gainTargetsOf (const EngineSettings& settings, MuteAndSolo muteAndSolo) noexcept
{
    // A soloed band counts even when muted, so if it is the only solo, all four bands fall silent.
    bool anySolo = false;
    for (const auto& band : settings.bands)
        anySolo = anySolo || band.solo;

    GainTargets targets;
    for (size_t k = 0; k < settings.bands.size(); ++k)
    {
        const auto& band = settings.bands[k];
        // Muted wins over soloed: a band that is both stays silent.
        const bool audible = muteAndSolo == MuteAndSolo::ignored || (! band.mute && (! anySolo || band.solo));
        // Summed decibels multiply as gains: 6 dB drive with -6 dB input gives 0 dB, a gain of 1.
        targets.drive[k] = juce::Decibels::decibelsToGain (band.driveDb + settings.inputDb);
        targets.level[k] = audible ? juce::Decibels::decibelsToGain (band.levelDb) : 0.0f;
        targets.bandMix[k] = band.mixPercent * 0.01f;
    }
    targets.output = juce::Decibels::decibelsToGain (settings.outputDb);
    targets.mix = settings.mixPercent * 0.01f;
    targets.delta = settings.delta ? 1.0f : 0.0f;
    return targets;
}
} // namespace zr
