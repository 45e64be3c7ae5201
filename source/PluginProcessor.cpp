#include "PluginProcessor.h"

#include "engine/ModeSwitch.h"
#include "engine/SampleGuard.h"
#include "face/PluginEditor.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace zr
{
namespace
{
    // How often the message thread looks for a latency the audio thread waits to have
    // reported: a switch stays silent for up to this long beyond its fades.
    constexpr int latencyPollMs = 5;

    // The longest an offline host's processBlock waits for the message thread to report a
    // new latency; past it the block stays silent and the switch waits on.
    constexpr int offlineWaitMs = 200;

    Quality qualityOf (float value) noexcept { return value >= 0.5f ? Quality::high : Quality::standard; }
} // namespace

ZR4Processor::ZR4Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, StateIO::stateType, createLayout()),
      bypassParameter (getParameters()[param::bypass])
{
    messageThread.noteIfMessageThread();
    startTimer (latencyPollMs);
}

ZR4Processor::~ZR4Processor() { stopTimer(); }

const juce::String ZR4Processor::getName() const { return "ZR-4 Veredovid Azuz"; }

//==============================================================================
// The engine and the parameters it reads

void ZR4Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    inputLevel.store (0.0f);
    outputLevel.store (0.0f);

    const auto settings = engineSettings();
    engine.prepare (sampleRate, samplesPerBlock, settings);
    const std::array<int, 2> latencies { engine.getLatencySamples (Quality::standard),
                                         engine.getLatencySamples (Quality::high) };
    for (size_t m = 0; m < latencies.size(); ++m)
        modeLatency[m].store (latencies[m]);
    qualityFade.prepare (sampleRate, settings.quality, latencies);
    const auto latency = engine.getLatencySamples (settings.quality);
    bypassBlend.prepare (sampleRate, juce::jmax (latencies[0], latencies[1]),
                         parameterValues.read (param::bypass) >= 0.5f, latency);
    tailSeconds.store (engine.getTailSeconds());
    spectrumFeed.prepare (sampleRate);
    switchFade.prepare (sampleRate);
    heldSettings = settings;
    switchesTaken = slots.switchCount();

    // Here too, not only when the mode changes: a host re-prepares after a latency change
    // and must find the latency it was told of.
    setLatencySamples (latency);
    wantedLatency.store (latency);
    reportedLatency.store (latency);
}

Quality ZR4Processor::requestedQuality() const noexcept { return qualityOf (parameterValues.savable (param::quality)); }

int ZR4Processor::latencyOf (Quality mode) const noexcept { return modeLatency[(size_t) mode].load(); }

void ZR4Processor::reportLatency()
{
    jassert (juce::MessageManager::getInstanceWithoutCreating() == nullptr
             || juce::MessageManager::existsAndIsCurrentThread());
    const auto latency = wantedLatency.load();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
    reportedLatency.store (latency);
}

void ZR4Processor::timerCallback()
{
    messageThread.noteIfMessageThread();
    if (wantedLatency.load() != reportedLatency.load())
        reportLatency();
}

void ZR4Processor::meetWantedLatency()
{
    if (wantedLatency.load() == reportedLatency.load())
        return;

    // A host calling from the message thread (or with none at all) is told at once.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || messageThread.isCurrent())
    {
        reportLatency();
        return;
    }

    // Offline, no one listens in real time: rather than stretch the switch's silence by
    // however many blocks the host runs in one poll, wait (a bounded time) for the timer.
    if (isNonRealtime())
        for (int waited = 0; waited < offlineWaitMs && wantedLatency.load() != reportedLatency.load(); ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void ZR4Processor::releaseResources()
{
    // Everything stays allocated: a host may process again without re-preparing.
}

EngineSettings ZR4Processor::engineSettings() noexcept
{
    auto& values = parameterValues;
    EngineSettings settings;
    for (size_t e = 0; e < settings.edgesHz.size(); ++e)
        settings.edgesHz[e] = values.read (param::edges[e]);

    for (int b = 1; b <= numBands; ++b)
    {
        auto& band = settings.bands[(size_t) b - 1];
        band.driveDb = values.read (param::drive.of (b));
        band.levelDb = values.read (param::level.of (b));
        band.model = shapeModelOf (values.read (param::shape.of (b)));
        band.mixPercent = values.read (param::bandMix.of (b));
        band.solo = values.read (param::solo.of (b)) > 0.5f; // solo above half way, mute from it
        band.mute = values.read (param::mute.of (b)) >= 0.5f;
    }

    settings.inputDb = values.read (param::input);
    settings.outputDb = values.read (param::output);
    settings.mixPercent = values.read (param::mix);
    settings.quality = qualityOf (values.read (param::quality));
    settings.delta = values.read (param::delta) >= 0.5f;
    return settings;
}

void ZR4Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto n = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());
    // A buffer with fewer channels than the buses promise is processed as far as it goes.
    const auto nch = juce::jmin (n, 2, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    for (auto ch = juce::jmax (nch, 0); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numSamples == 0 || nch <= 0 || ! engine.isPrepared())
        return;

    meetWantedLatency();

    // One look at the input's sum of squares, which the level needs anyway, tells
    // whether any sample is out of bounds; only then is the block searched.
    auto inputSum = SampleGuard::sumOfSquares (buffer, nch, numSamples);
    if (! (inputSum <= (double) SampleGuard::inputCeiling * (double) SampleGuard::inputCeiling))
    {
        SampleGuard::silenceBrokenSamples (buffer, nch, numSamples);
        inputSum = SampleGuard::sumOfSquares (buffer, nch, numSamples);
    }
    inputLevel.store (SampleGuard::smoothedLevel (inputSum, nch * numSamples, inputLevel.load()));

    float* const channels[2] { buffer.getWritePointer (0), nch > 1 ? buffer.getWritePointer (1) : nullptr };
    const auto spectrum = spectrumSource.load (std::memory_order_relaxed);
    if (spectrum == SpectrumSource::input)
        spectrumFeed.push (channels, nch, numSamples,
                           juce::Decibels::decibelsToGain (parameterValues.read (param::input)));
    processWithBypass (channels, nch, numSamples);

    // Whatever got into the signal path (a parameter a host set to NaN, arithmetic
    // overflow), the host never receives a non-finite sample: the block is silenced
    // and the next one starts from a clean signal path.
    auto outputSum = SampleGuard::sumOfSquares (buffer, nch, numSamples);
    if (! std::isfinite (outputSum))
    {
        for (int ch = 0; ch < nch; ++ch)
            buffer.clear (ch, 0, numSamples);
        engine.reset();
        outputSum = 0.0;
    }

    for (int ch = 0; ch < nch; ++ch)
        if (buffer.getMagnitude (ch, 0, numSamples) >= 0.999f)
            clipFlag.exchange (true);

    outputLevel.store (SampleGuard::smoothedLevel (outputSum, nch * numSamples, outputLevel.load()));
    if (spectrum == SpectrumSource::output)
        spectrumFeed.push (channels, nch, numSamples, 1.0f);

    if (n == 1 && getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

bool ZR4Processor::takeSwitch() noexcept
{
    // Even: no switch is writing. Read after the settings and unchanged, it vouches that
    // every value read is the new slot's.
    const auto count = slots.switchCount();
    if ((count & 1u) != 0)
        return false;
    const auto settings = engineSettings();
    if (slots.switchCount() != count)
        return false;
    heldSettings = settings;
    switchesTaken = count;
    return true;
}

void ZR4Processor::processWithBypass (float* const* channels, int nch, int numSamples)
{
    const bool bypassed = parameterValues.read (param::bypass) >= 0.5f;
    const auto settings = engineSettings();
    // An A/B switch steps shapes and edges: the old settings play on while the output fades
    // out, the new ones come in at the bottom. Bypassed, only the dry signal is heard, so
    // the switch is taken at once.
    if (slots.switchCount() != switchesTaken)
    {
        if (! bypassed || switchFade.isHolding() || ! takeSwitch())
            switchFade.request();
    }
    else if (! switchFade.isHolding())
        heldSettings = settings;

    for (int done = 0; done < numSamples;)
    {
        if (switchFade.isSilent() && takeSwitch())
            switchFade.resume();
        const auto length = switchFade.next (numSamples - done);
        float* const piece[2] { channels[0] + done, nch > 1 ? channels[1] + done : nullptr };
        processThroughBypass (engine, qualityFade, bypassBlend, piece, nch, length, heldSettings, bypassed,
                              reportedLatency.load());
        switchFade.apply (piece, nch, length);
        done += length;
    }
    wantedLatency.store (qualityFade.latencyWanted());
}

//==============================================================================
// Host-facing answers

bool ZR4Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

double ZR4Processor::getTailLengthSeconds() const { return tailSeconds.load(); }
juce::AudioProcessorParameter* ZR4Processor::getBypassParameter() const { return bypassParameter; }
bool ZR4Processor::acceptsMidi() const { return false; }
bool ZR4Processor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ZR4Processor::createEditor() { return new ZR4Editor (*this); }
bool ZR4Processor::hasEditor() const { return true; }

//==============================================================================
// Factory programs

int ZR4Processor::getNumPrograms() { return numFactoryPresets; }
int ZR4Processor::getCurrentProgram() { return currentProgram.load(); }

void ZR4Processor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numFactoryPresets))
        return;

    currentProgram.store (index);

    // Written through the parameters so the host and every attached control hear of it.
    const auto& params = getParameters();
    for (const auto& write : parameterWritesOf (factoryPresets[(size_t) index]))
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[write.index]))
            param->setValueNotifyingHost (param->convertTo0to1 (write.value));
}

const juce::String ZR4Processor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, numFactoryPresets))
        return {};

    return factoryPresets[(size_t) index].name;
}

void ZR4Processor::changeProgramName (int, const juce::String&)
{
    // Factory program names are fixed.
}

//==============================================================================
// State

void ZR4Processor::getStateInformation (juce::MemoryBlock& destData)
{
    StateIO::write (apvts, parameterValues, { currentProgram.load(), spectrumSource.load(), editorSize() }, slots,
                    destData);
}

std::unique_ptr<juce::XmlElement> ZR4Processor::readStateDocument (const void* data, int sizeInBytes)
{
    return StateIO::readDocument (data, sizeInBytes);
}

void ZR4Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto document = StateIO::readDocument (data, sizeInBytes);
    if (document == nullptr)
        return;

    const auto session = StateIO::sessionOf (*document);
    currentProgram.store (session.program);
    spectrumSource.store (session.spectrum);
    setEditorSize (session.editorSize);
    StateIO::restoreParameters (apvts, parameterValues, *document);
    StateIO::restoreSlots (*document, slots);
}

juce::Point<int> ZR4Processor::editorSize() const noexcept
{
    const auto packed = packedEditorSize.load();
    return { (int) (packed >> 16), (int) (packed & 0xFFFFu) };
}

void ZR4Processor::setEditorSize (juce::Point<int> size) noexcept
{
    packedEditorSize.store (packSize ({ juce::jlimit (0, 0xFFFF, size.x), juce::jlimit (0, 0xFFFF, size.y) }));
}
} // namespace zr

// The plug-in wrappers' entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new zr::ZR4Processor(); }
