#pragma once

#include <array>
#include <vector>

namespace zr
{
// The plug-in's own bypass: the processed signal crossfaded with the input delayed by
// the latency the host was told of, so a bypassed track stays in time with every other
// track and a toggle never clicks. The engine keeps running underneath, so nothing it
// held from before a bypass comes back after it.
//
// The input of each piece is kept before the engine overwrites it in place; the blend
// then reads it back that many samples late. When the reported latency changes, the dry
// signal glides from the old delay to the new one instead of jumping.
//
// prepare() allocates; everything else runs on the audio thread: no allocation, no lock.
class BypassBlend
{
public:
    // Each toggle's crossfade, and the glide between two dry delays.
    static constexpr double fadeSeconds = 0.015;

    // The longest piece keepInput() and blend() take at once.
    static constexpr int maxPiece = 512;

    static constexpr int maxChannels = 2;

    // Allocates for dry delays up to maxDelay samples and starts steady: bypassed or
    // not, with the dry delay given and no history.
    void prepare (double sampleRate, int maxDelay, bool bypassed, int delay);

    // Forgets the kept input.
    void reset() noexcept;

    // Keeps a piece's input; call before the engine runs on it. A piece to be blended
    // toward or from the dry signal is at most maxPiece samples; one the processed signal
    // alone goes through (isProcessedOnly(), not bypassed) may be of any length.
    void keepInput (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Blends the processed piece in place with the kept input, moving toward `bypassed`
    // and toward a dry delay of `delay` samples (clamped to the prepared maximum).
    void blend (float* const* channels, int numChannels, int numSamples, bool bypassed, int delay) noexcept;

    // True while the output is the processed signal alone, untouched.
    bool isProcessedOnly() const noexcept { return processedGain >= 1.0f && ! wantsBypass; }

    // The dry delay the output follows now (the target of a glide under way).
    int dryDelay() const noexcept { return glideSteps > 0 ? glideTo : delayNow; }

private:
    float dryAt (int channel, int position) const noexcept;
    float drySample (int channel, int position) const noexcept;
    void advanceGlide (int delay) noexcept;

    std::array<std::vector<float>, maxChannels> history;
    int mask = 0;
    int writePosition = 0;
    int maxDryDelay = 0;
    int fadeLength = 1;

    float processedGain = 1.0f;
    bool wantsBypass = false;

    // The dry delay, and a glide toward another one: glideSteps samples left of fadeLength.
    int delayNow = 0;
    int glideTo = 0;
    int glideSteps = 0;
};
} // namespace zr
