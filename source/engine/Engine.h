#pragma once

#include "engine/CrossoverNetwork.h"
#include "engine/CurveOversampler.h"
#include "engine/EngineSettings.h"
#include "engine/HighDecimator.h"
#include "engine/HighInterpolator.h"
#include "engine/LinkwitzRiley4.h"
#include "engine/Oversampler4x.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zr
{
// The signal path, free of any host or parameter tree: 4x oversampling, the low cut,
// three Linkwitz-Riley crossovers and the high cut, the four bands' drive, curve,
// level and mix, their sum, the high cut of the sum, the DC blocker, the output gain
// and the master mix against the phase-matched clean sum of the bands.
//
// prepare() allocates; process() and reset() never do, and take no lock.
class Engine
{
public:
    // The DC blocker's corner: a one-pole high-pass well below anything audible.
    static constexpr double dcBlockerCornerHz = 10.0;

    // Allocates for blocks of up to maxBlockSize host samples (a longer block is taken
    // in passes of that size) and starts every smoother at the settings' values. A rate
    // that is not a positive number leaves the engine unprepared.
    void prepare (double sampleRate, int maxBlockSize, const EngineSettings& settings);

    bool isPrepared() const noexcept { return oversampler != nullptr; }

    // The instruction set the curves run on, chosen when prepared (see CurveKernels).
    SimdPath getSimdPath() const noexcept;

    // The delay of the whole path in host samples in the mode the engine runs now, and
    // in either mode (0 while unprepared). prepare() readies both modes.
    int getLatencySamples() const noexcept;
    int getLatencySamples (Quality mode) const noexcept;

    // How long the output rings on after the input stops, beyond the latency, at the
    // settings that ring longest: the low cut at its lowest engaged corner (the lowest any
    // edge reaches). Its Linkwitz-Riley pole pair is double, so the ring decays as
    // t e^(-st) with s = 2 pi f / sqrt 2, which falls 90 dB below its own peak at st = 14;
    // the DC blocker in cascade holds it back by one more time constant of its own.
    static double ringSeconds() noexcept;

    // The time after which an impulse's response stays below -90 dB of its peak, in
    // either mode at the prepared rate (the ring alone while unprepared).
    double getTailSeconds() const noexcept;

    // How long a band's curve fades from one rate to the other when an edge moves it.
    static constexpr double rateFadeSeconds = 0.005;

    // Clears everything the signal carries from one sample to the next: the
    // oversampler, the filters and the DC blocker.
    void reset() noexcept;

    // Processes one or two channels in place, gliding to the settings from where the
    // last block left off. A block whose settings ask for the other quality mode
    // switches to it at its start: the state both modes share is kept, that mode's own
    // stages start cleared. Does nothing while unprepared.
    void process (float* const* channels, int numChannels, int numSamples, const EngineSettings& settings) noexcept;

private:
    std::unique_ptr<Oversampler4x> oversampler;
    const CurveKernels* curveKernels = &CurveKernels::baseline();
    double hostRate = 44100.0;
    double oversampledRate = 176400.0;

    // High quality: each band's two curve paths (the one it runs and the one it fades
    // to when an edge moves its curve rate), the delays that keep each band's clean
    // part and the clean sum in step with it (samples at four times the host rate), and
    // the buffers the curve paths work in.
    struct HighQuality
    {
        std::array<std::array<CurveOversampler, 2>, 4> paths;
        std::array<int, 4> running {};                  // the path each band runs
        std::array<int, 4> switchAt { -1, -1, -1, -1 }; // samples into a change of path, -1 while none
        std::array<double, 4> reachHz {};               // how high each band drives hard (see curve_rate)
        std::array<FrameDelay, 4> bandDry;
        FrameDelay sumDry;
        std::vector<float> driven, incoming, scratchA, scratchB;
        std::array<ShapeModel, 4> pathModel {};
        std::array<bool, 4> live {};   // false: the band's path starts cleared when it next runs
        bool rateCheckDue = true;      // a band's rate is looked at as each block starts
        int warmSamples = 0;           // a new path runs this long before it is heard
        int fadeSamples = 0;           // then fades in over this long
        HighInterpolator interpolator; // the way up, over the oversampler's
        HighDecimator decimator;       // the way down, in place of the oversampler's
        int channels = 0;
        int delay = 0;
        int latency = 0; // host samples, the whole path
    };
    HighQuality high;

    // The band-splitting network (with band 1's low cut and band 4's high cut) and the
    // high cut of the shaped sum, both channels in the lanes of each register.
    CrossoverNetwork network;
    lr4::Filter highCutSumFilter;
    bool lowCutOn = true;
    bool highCutOn = false;

    // Coefficients per edge (sorted crossovers, low cut, high cut), recomputed only
    // when an edge moves.
    std::array<lr4::Coefficients, 5> edgeCoefficients {};
    std::array<float, 5> coefficientCutoffs {};
    bool coefficientsValid = false;

    std::array<juce::SmoothedValue<float>, 4> driveSmooth;
    std::array<juce::SmoothedValue<float>, 4> levelSmooth;
    std::array<juce::SmoothedValue<float>, 4> bandMixSmooth;
    juce::SmoothedValue<float> outputSmooth;
    juce::SmoothedValue<float> mixSmooth;
    juce::SmoothedValue<float> deltaSmooth;

    std::array<float, 2> dcX1 {};
    std::array<float, 2> dcY1 {};
    float dcCoeff = 0.9995f;

    std::array<ShapeModel, 4> bandModel {};
    Quality quality = Quality::standard;
    int preparedBlockSize = 0; // host samples the oversampler can take in one pass

    // The oversampled block is taken in chunks of this many samples, each chunk stage
    // by stage through these buffers (interleaved frames of one or two channels).
    static constexpr int chunkSize = 256;
    static constexpr int chunkFloats = chunkSize * 2 + 4; // room to round up to whole registers

    struct ChunkBuffers
    {
        alignas (16) std::array<std::array<float, chunkFloats>, 4> band {};
        alignas (16) std::array<float, chunkFloats> band1BeforeLowCut {}, band4BeforeHighCut {};
        alignas (16) std::array<float, chunkFloats> dry {}, shaped {};
        alignas (16) std::array<std::array<float, chunkFloats>, 4> drive {}, level {}, bandMix {};
        alignas (16) std::array<float, chunkFloats> output {}, mix {}, delta {};
        std::array<std::optional<float>, 15> held {}; // the settled value a gain buffer holds throughout
    };
    ChunkBuffers chunk;

    void startSmoothers (const EngineSettings& settings);
    void switchQuality (Quality mode) noexcept;
    void setTargets (const EngineSettings& settings) noexcept;
    void updateFilters (const EngineSettings& settings) noexcept;
    void processOversampled (float* const* host, int numChannels, int numSamples) noexcept;
    template <int Channels>
    void processChunk (float* const* channels, int start, int length) noexcept;
    template <int Channels>
    void fillGainRamps (int length) noexcept;
    template <int Channels>
    void splitIntoBands (float* const* channels, int start, int length) noexcept;
    void shapeBands (int count, const std::array<bool, 4>& bandActive) noexcept;
    void prepareHighQuality();
    void resetHighQuality() noexcept;
    template <int Channels>
    void shapeBandsHigh (int length, const std::array<bool, 4>& bandActive) noexcept;
    void choosePathHigh (size_t k) noexcept;
    template <int Channels>
    void shapeBandHigh (size_t k, int length) noexcept;
    template <int Channels>
    void fadeInIncoming (size_t k, int length) noexcept;
    template <int Channels>
    void finishChunk (float* const* channels, int start, int length) noexcept;
};
} // namespace zr
