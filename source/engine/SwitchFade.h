#pragma once

namespace zr
{
// Takes the output through silence around a change the signal path cannot glide across
// (an A/B switch steps shapes and edges): a short fade out on the old settings, the new
// ones taken at the bottom, a fade back in. Asked again midway, a fade in turns round.
// The same raised cosine as the quality mode's fade (FadeCurve.h).
//
// Runs on the audio thread: no allocation, no lock.
class SwitchFade
{
public:
    static constexpr double fadeSeconds = 0.008;

    // Steady at full gain.
    void prepare (double sampleRate) noexcept;

    // Starts the fade out toward a change, or goes on with the one under way.
    void request() noexcept;

    // True while the old settings still play: from a request until the bottom.
    bool isHolding() const noexcept { return phase == Phase::fadingOut; }

    // True at the bottom, silent: the new settings may be taken now, then resume().
    bool isSilent() const noexcept { return phase == Phase::fadingOut && position == 0; }

    // Fades back in from the bottom.
    void resume() noexcept;

    // How many of the next maxSamples (> 0) follow one rule: then pass them to apply().
    int next (int maxSamples) const noexcept;

    // Applies the fade to the samples of the stretch next() gave, in place.
    void apply (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    enum class Phase
    {
        steady,
        fadingOut,
        fadingIn
    };

    Phase phase = Phase::steady;
    int fadeLength = 353;
    int position = 353; // 0 silent ... fadeLength full
};
} // namespace zr
