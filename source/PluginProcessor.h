#pragma once

#include "MessageThreadId.h"
#include "engine/BypassBlend.h"
#include "engine/Engine.h"
#include "engine/QualityFade.h"
#include "engine/SpectrumFeed.h"
#include "engine/SwitchFade.h"
#include "face/GestureRelay.h"
#include "state/ComparisonSlots.h"
#include "state/EditorSize.h"
#include "state/FactoryPresets.h"
#include "state/ParameterValues.h"
#include "state/Params.h"
#include "state/StateIO.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr
{
// The host's view of the plug-in: buses, parameters, factory programs and state, the
// levels and clip flag the face shows, and a guard that no sample the host receives
// is anything but a finite number. The signal path itself is the Engine, fed a
// settings record read from the parameters once per block.
class ZR4Processor : public juce::AudioProcessor, private juce::Timer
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

    // The "bypass" parameter: the wrappers switch it instead of bypassing on their own.
    juce::AudioProcessorParameter* getBypassParameter() const override;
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

    // The engine's settings as the parameters stand now; read once per block, on the
    // audio thread (or while preparing). A parameter value that is not a finite number
    // reads as that parameter's last finite value, its default before any.
    EngineSettings engineSettings() noexcept;

    // The quality mode the parameter asks for; the engine follows it through a fade.
    Quality requestedQuality() const noexcept;

    // Each mode's latency in host samples, as last prepared (0 before).
    int latencyOf (Quality mode) const noexcept;

    // Tells the host the latency the audio thread asks for, if it has changed: the running
    // mode's, or while a switch waits in silence, the next mode's. Message thread only: a
    // host's restart request may lock and allocate.
    // Why the handshake, and not one latency for both modes: padding Standard to High's
    // delay would cost every Standard user latency for a mode they do not use. Why the
    // message thread: setLatencySamples notifies the host under a lock (the VST3 wrapper
    // then asks for a restart), which the audio thread must never do. Why it comes first:
    // the engine switches only once the host has been told, so the latency the host reads
    // with each block (the LV2 wrapper writes its port after every run) is that of the
    // audio the block carries; the switch's silence only stretches by the poll.
    void reportLatency();

    // The largest state chunk setStateInformation looks at (StateIO).
    static constexpr int maxStateBytes = StateIO::maxStateBytes;

    // The document of a state chunk when it can be one of ours, else nullptr (StateIO).
    static std::unique_ptr<juce::XmlElement> readStateDocument (const void* data, int sizeInBytes);

    juce::AudioProcessorValueTreeState apvts;

    // Published for the editor: smoothed linear RMS of the last input and output
    // blocks, and a clip event that only the editor clears.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<bool> clipFlag { false };

    // The samples of the editor's spectrum, and which signal feeds them; the choice is
    // kept in the state.
    SpectrumFeed spectrumFeed;
    std::atomic<SpectrumSource> spectrumSource { SpectrumSource::input };

    // The editor's window size, kept in the state: each new editor opens at it and every
    // resize stores it. Atomic, since a host may restore the state on another thread.
    juce::Point<int> editorSize() const noexcept;
    void setEditorSize (juce::Point<int> size) noexcept;

    // The face background, null until this processor's first editor opens; then the process's
    // one picture, held with every other processor that has opened an editor (SharedBackground).
    std::shared_ptr<const juce::Image> backgroundCache;

    // Every change gesture, handed to the editors' histories on the message thread; the
    // processor's only listener for its whole life.
    GestureRelay& gestures() noexcept { return gestureRelay; }

    // The A and B settings: the live parameters are the current one's. Message thread.
    ComparisonSlots& comparison() noexcept { return slots; }

private:
    GestureRelay gestureRelay { *this };
    Engine engine;
    QualityFade qualityFade;
    BypassBlend bypassBlend;
    juce::AudioProcessorParameter* const bypassParameter;

    // The latency handshake of a mode switch. The audio thread publishes the latency its
    // next audio needs (wantedLatency); the message thread tells the host and then stores
    // what it told (reportedLatency); the audio thread switches mode only once the two
    // agree, and the bypass's dry delay is always the reported one. See reportLatency().
    std::atomic<int> wantedLatency { 0 };
    std::atomic<int> reportedLatency { 0 };
    // Asked by processBlock, which may report the latency itself on the message thread.
    MessageThreadId messageThread;

    // Written by preparation, read by the message thread when the mode changes.
    std::array<std::atomic<int>, 2> modeLatency {};
    std::atomic<double> tailSeconds { Engine::ringSeconds() };

    // Written by program and state calls, read by the editor's timer; a host may make
    // those calls from a thread other than the editor's.
    std::atomic<int> currentProgram { 0 };

    // Width in the high half, height in the low.
    std::atomic<std::uint32_t> packedEditorSize { packSize ({ editorsize::defaultWidth, editorsize::defaultHeight }) };
    static constexpr std::uint32_t packSize (juce::Point<int> size) noexcept
    {
        return ((std::uint32_t) size.x << 16) | ((std::uint32_t) size.y & 0xFFFFu);
    }

    // Every parameter's value behind the finite-value guard, by parameter index.
    ParameterValues parameterValues { apvts };
    ComparisonSlots slots { apvts, parameterValues };

    // An A/B switch heard on the audio thread: the settings played while the output fades
    // out (the last ones read before the switch), and the switches taken so far.
    SwitchFade switchFade;
    EngineSettings heldSettings;
    std::uint32_t switchesTaken = 0;
    // The settings of a switch that has finished writing the parameters, if one has.
    bool takeSwitch() noexcept;

    // The timer polls wantedLatency; processBlock reports it itself when it runs on the
    // message thread, and an offline host's processBlock waits a little for the timer.
    void timerCallback() override;
    void meetWantedLatency();

    // The engine through the mode switch, crossfaded with the delayed input by the bypass.
    void processWithBypass (float* const* channels, int nch, int numSamples);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZR4Processor)
};
} // namespace zr
