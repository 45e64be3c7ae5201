#pragma once

#include "engine/CrossoverNetwork.h"
#include "state/FactoryPresets.h"
#include "engine/LinkwitzRiley4.h"
#include "engine/Oversampler4x.h"
#include "state/Params.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace zr
{
// The four-band harmonic distortion processor: parameters, 4x oversampled
// crossover and shapers, factory programs and state.
class ZR4Processor : public juce::AudioProcessor
{
public:
    ZR4Processor();
    ~ZR4Processor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Retunes every filter from the five edge parameters.
    void updateFilters();

    // The largest state chunk setStateInformation looks at: a real one is about
    // 3 KB, so anything larger is not ours and is ignored unread.
    static constexpr int maxStateBytes = 64 * 1024;

    // The document of a state chunk when it can be one of ours: within maxStateBytes,
    // in the framework's envelope, complete, no deeper than a saved state and with the
    // root tag "ZR4" in any case. nullptr for anything else, without recursing into it.
    static std::unique_ptr<juce::XmlElement> readStateDocument (const void* data, int sizeInBytes);

    juce::AudioProcessorValueTreeState apvts;

    // Published for the editor: smoothed linear RMS of the last input and output
    // blocks, and a clip event that only the editor clears.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<bool> clipFlag { false };

    // The face background, rendered once by the first editor and kept here.
    juce::Image backgroundCache;

private:
    std::unique_ptr<Oversampler4x> oversampler;
    double oversampledRate = 176400.0;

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

    std::array<float, 2> dcX1 {};
    std::array<float, 2> dcY1 {};
    float dcCoeff = 0.9995f;

    // Written by program and state calls, read by the editor's timer; a host may make
    // those calls from a thread other than the editor's.
    std::atomic<int> currentProgram { 0 };

    // Signal-path bookkeeping: raw parameter values looked up once at construction,
    // and the preparation the block loop must respect.
    struct BandParams
    {
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* level = nullptr;
        std::atomic<float>* shape = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* solo = nullptr;
        std::atomic<float>* mute = nullptr;
    };

    std::array<std::atomic<float>*, 5> edgeParams {};
    std::array<BandParams, 4> bandParams {};
    std::atomic<float>* inputParam = nullptr;
    std::atomic<float>* outputParam = nullptr;
    std::atomic<float>* mixParam = nullptr;

    std::array<int, 4> bandModel {};
    int preparedBlockSize = 0;  // host samples the oversampler can take in one pass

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
        alignas (16) std::array<float, chunkFloats> output {}, mix {};
        std::array<std::optional<float>, 14> held {}; // the settled value a gain buffer holds throughout
    };
    ChunkBuffers chunk;

    std::atomic<float>& rawParameter (const juce::String& paramId) const;
    void processOversampled (float* const* host, int numChannels, int numSamples) noexcept;
    template <int Channels>
    void processChunk (float* const* channels, int start, int length) noexcept;
    template <int Channels>
    void splitIntoBands (float* const* channels, int start, int length) noexcept;
    void shapeBands (int count, const std::array<bool, 4>& bandActive) noexcept;
    template <int Channels>
    void finishChunk (float* const* channels, int start, int length) noexcept;

    // Clears everything the signal carries from one sample to the next: the
    // oversampler, the nine filters and the DC blocker. Allocates nothing.
    void resetSignalPath() noexcept;

    // Puts every switch and shape parameter whose normalised value lies between its
    // steps exactly on the step its raw value reads, telling the host of each one moved.
    void snapDiscreteParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR4Processor)
};
} // namespace zr
