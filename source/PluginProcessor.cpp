#include "PluginProcessor.h"

#include "face/PluginEditor.h"
#include "state/StateChunk.h"

#include <cmath>
#include <vector>

namespace zr
{
namespace
{
    constexpr const char* stateType = "ZR4";
    constexpr const char* programProperty = "program";
    constexpr const char* paramTag = "PARAM";
    constexpr const char* idProperty = "id";
    constexpr const char* valueProperty = "value";
    constexpr const char* spectrumProperty = "spectrum";
    constexpr const char* editorWidthProperty = "editorWidth";
    constexpr const char* editorHeightProperty = "editorHeight";

    // The spectrum choices as saved, in the order of SpectrumSource.
    const juce::StringArray spectrumNames { "Off", "Input", "Output" };

    // A saved state is the root and its PARAM children.
    constexpr int stateDepth = 2;

    // How often the message thread looks for a mode change made on another thread.
    constexpr int latencyPollMs = 100;

    Quality qualityOf (float value) noexcept { return value >= 0.5f ? Quality::high : Quality::standard; }
} // namespace

ZR4Processor::ZR4Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout())
{
    for (auto* param : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        jassert (ranged != nullptr); // every parameter comes from the layout
        auto& finite = finiteParams[(size_t) param->getParameterIndex()];
        finite.raw = apvts.getRawParameterValue (ranged->getParameterID());
        finite.lastFinite.store (ranged->convertFrom0to1 (ranged->getDefaultValue()));
    }

    for (size_t e = 0; e < edgeParams.size(); ++e)
        edgeParams[e] = &finiteParam (id::edges[e]);

    for (int k = 1; k <= numBands; ++k)
    {
        auto& band = bandParams[(size_t) k - 1];
        band.drive = &finiteParam (id::band ("drive", k));
        band.level = &finiteParam (id::band ("level", k));
        band.shape = &finiteParam (id::band ("shape", k));
        band.mix = &finiteParam (id::band ("bmix", k));
        band.solo = &finiteParam (id::band ("solo", k));
        band.mute = &finiteParam (id::band ("mute", k));
    }

    inputParam = &finiteParam (id::input);
    outputParam = &finiteParam (id::output);
    mixParam = &finiteParam (id::mix);
    qualityParam = &finiteParam (id::quality);

    apvts.addParameterListener (id::quality, this);
    startTimer (latencyPollMs);
}

ZR4Processor::~ZR4Processor()
{
    stopTimer();
    cancelPendingUpdate();
    apvts.removeParameterListener (id::quality, this);
}

const juce::String ZR4Processor::getName() const { return "ZR-4 Veredovid Azuz"; }

//==============================================================================
// The engine and the parameters it reads

ZR4Processor::FiniteParam& ZR4Processor::finiteParam (const juce::String& paramId)
{
    auto* param = apvts.getParameter (paramId);
    jassert (param != nullptr); // every ID comes from the layout itself
    return finiteParams[(size_t) param->getParameterIndex()];
}

float ZR4Processor::FiniteParam::read() noexcept
{
    const auto value = raw->load();
    if (! std::isfinite (value))
        return lastFinite.load (std::memory_order_relaxed);
    lastFinite.store (value, std::memory_order_relaxed);
    return value;
}

float ZR4Processor::FiniteParam::savable() const noexcept
{
    const auto value = raw->load();
    return std::isfinite (value) ? value : lastFinite.load (std::memory_order_relaxed);
}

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
    tailSeconds.store (engine.getTailSeconds());
    spectrumFeed.prepare (sampleRate);

    // Here too, not only when the mode changes: a host re-prepares after a latency change
    // and must find the latency it was told of.
    setLatencySamples (engine.getLatencySamples (settings.quality));
}

Quality ZR4Processor::requestedQuality() const noexcept { return qualityOf (qualityParam->savable()); }

int ZR4Processor::latencyOf (Quality mode) const noexcept { return modeLatency[(size_t) mode].load(); }

void ZR4Processor::reportLatency()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    const auto latency = latencyOf (requestedQuality());
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void ZR4Processor::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
}

void ZR4Processor::handleAsyncUpdate() { reportLatency(); }
void ZR4Processor::timerCallback() { reportLatency(); }

void ZR4Processor::releaseResources()
{
    // Everything stays allocated: a host may process again without re-preparing.
}

EngineSettings ZR4Processor::engineSettings() noexcept
{
    EngineSettings settings;
    for (size_t e = 0; e < edgeParams.size(); ++e)
        settings.edgesHz[e] = edgeParams[e]->read();

    for (size_t k = 0; k < bandParams.size(); ++k)
    {
        const auto& param = bandParams[k];
        auto& band = settings.bands[k];
        band.driveDb = param.drive->read();
        band.levelDb = param.level->read();
        band.model = shapeModelOf (param.shape->read());
        band.mixPercent = param.mix->read();
        band.solo = param.solo->read() > 0.5f; // solo above half way, mute from it
        band.mute = param.mute->read() >= 0.5f;
    }

    settings.inputDb = inputParam->read();
    settings.outputDb = outputParam->read();
    settings.mixPercent = mixParam->read();
    settings.quality = qualityOf (qualityParam->read());
    return settings;
}

namespace
{
    // Far louder than any real signal (+120 dBFS). Input samples beyond it, or not
    // numbers at all, come from a broken source: they are silenced before the filters,
    // whose memory would otherwise carry them on for seconds or for ever.
    constexpr float inputCeiling = 1.0e6f;

    // Sum of squares over the first nch channels, accumulated in double: not finite
    // exactly when a sample is NaN or infinite.
    double sumOfSquares (const juce::AudioBuffer<float>& buffer, int nch, int numSamples)
    {
        double sum = 0.0;
        for (int ch = 0; ch < nch; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[i] * (double) data[i];
        }
        return sum;
    }

    // The block's RMS folded into a published level; finite for any finite sum.
    float smoothedLevel (double sumSquares, int count, float previous)
    {
        const auto rms = (float) std::sqrt (juce::jmin (sumSquares / (double) juce::jmax (1, count), 1.0e30));
        return 0.4f * rms + 0.6f * previous;
    }

    void silenceBrokenSamples (juce::AudioBuffer<float>& buffer, int nch, int numSamples)
    {
        for (int ch = 0; ch < nch; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                if (! (std::abs (data[i]) <= inputCeiling))
                    data[i] = 0.0f;
        }
    }
} // namespace

void ZR4Processor::processThroughModeSwitch (juce::AudioBuffer<float>& buffer, int nch, int numSamples) noexcept
{
    // The block is cut where the engine changes mode, so it switches at a stretch's start.
    auto settings = engineSettings();
    const auto wanted = settings.quality;
    for (int done = 0; done < numSamples;)
    {
        const auto segment = qualityFade.next (wanted, numSamples - done);
        settings.quality = segment.mode;
        float* const channels[2] { buffer.getWritePointer (0) + done,
                                   nch > 1 ? buffer.getWritePointer (1) + done : nullptr };
        engine.process (channels, nch, segment.length, settings);
        qualityFade.apply (channels, nch, segment.length);
        done += segment.length;
    }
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

    // One look at the input's sum of squares, which the level needs anyway, tells
    // whether any sample is out of bounds; only then is the block searched.
    auto inputSum = sumOfSquares (buffer, nch, numSamples);
    if (! (inputSum <= (double) inputCeiling * (double) inputCeiling))
    {
        silenceBrokenSamples (buffer, nch, numSamples);
        inputSum = sumOfSquares (buffer, nch, numSamples);
    }
    inputLevel.store (smoothedLevel (inputSum, nch * numSamples, inputLevel.load()));

    float* const channels[2] { buffer.getWritePointer (0), nch > 1 ? buffer.getWritePointer (1) : nullptr };
    const auto spectrum = spectrumSource.load (std::memory_order_relaxed);
    if (spectrum == SpectrumSource::input)
        spectrumFeed.push (channels, nch, numSamples, juce::Decibels::decibelsToGain (inputParam->read()));
    processThroughModeSwitch (buffer, nch, numSamples);

    // Whatever got into the signal path (a parameter a host set to NaN, arithmetic
    // overflow), the host never receives a non-finite sample: the block is silenced
    // and the next one starts from a clean signal path.
    auto outputSum = sumOfSquares (buffer, nch, numSamples);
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

    outputLevel.store (smoothedLevel (outputSum, nch * numSamples, outputLevel.load()));
    if (spectrum == SpectrumSource::output)
        spectrumFeed.push (channels, nch, numSamples, 1.0f);

    if (n == 1 && getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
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
    const auto& p = factoryPresets[(size_t) index];

    // Written through the parameters so the host and every attached control hear of it.
    auto set = [this] (const juce::String& paramId, float value) {
        if (auto* param = apvts.getParameter (paramId))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
    };

    for (size_t e = 0; e < id::edges.size(); ++e)
        set (id::edges[e], p.edges[e]);

    for (int b = 1; b <= numBands; ++b)
    {
        set (id::band ("drive", b), p.drive[b - 1]);
        set (id::band ("level", b), p.level[b - 1]);
        set (id::band ("solo", b), 0.0f);
        set (id::band ("mute", b), 0.0f);
        set (id::band ("shape", b), (float) static_cast<int> (p.shape));
        set (id::band ("bmix", b), 100.0f);
    }

    set (id::input, p.input);
    set (id::output, p.output);
    set (id::mix, 100.0f);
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
    // The program index goes on the saved copy only; the live tree never carries it.
    auto state = apvts.copyState();
    state.setProperty (programProperty, currentProgram.load(), nullptr);
    state.setProperty (spectrumProperty, spectrumNames[(int) spectrumSource.load()], nullptr);
    const auto size = editorSize();
    state.setProperty (editorWidthProperty, size.x, nullptr);
    state.setProperty (editorHeightProperty, size.y, nullptr);

    // A value a host set to NaN is saved as the last finite value the sound used.
    for (auto child : state)
        if (auto* param = apvts.getParameter (child.getProperty (idProperty).toString()))
            if (! std::isfinite ((float) child.getProperty (valueProperty)))
                child.setProperty (valueProperty, finiteParams[(size_t) param->getParameterIndex()].savable(), nullptr);

    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> ZR4Processor::readStateDocument (const void* data, int sizeInBytes)
{
    auto xml = StateChunk::read (data, sizeInBytes, maxStateBytes, stateDepth);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return nullptr;
    return xml;
}

void ZR4Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateDocument (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // Only the first PARAM of each known parameter is taken, as a finite number within
    // the parameter's range (on its step, for switches and shapes); one whose value is
    // not a number keeps the parameter's current value. Nothing else in the document
    // reaches the live state, so a later save writes back only what belongs there.
    // The live tree's type stays canonical whatever the case of the document's tag.
    juce::ValueTree tree (apvts.state.getType());
    std::vector<bool> taken ((size_t) getParameters().size(), false);
    std::vector<std::pair<juce::RangedAudioParameter*, float>> restored;

    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != paramTag)
            continue;

        const auto paramId = child->getStringAttribute (idProperty);
        auto* param = apvts.getParameter (paramId);
        if (param == nullptr || taken[(size_t) param->getParameterIndex()])
            continue;
        taken[(size_t) param->getParameterIndex()] = true;

        auto value = finiteParams[(size_t) param->getParameterIndex()].savable();
        if (const auto stored = StateChunk::number (child->getStringAttribute (valueProperty)))
        {
            // The value the parameter will hold (on its step, for stepped ones), so the
            // tree, the parameter and the next save all carry the same float.
            const auto& range = param->getNormalisableRange();
            value = (float) juce::jlimit ((double) range.start, (double) range.end, *stored);
            value = param->convertFrom0to1 (param->convertTo0to1 (value));
            restored.emplace_back (param, value);
        }

        tree.appendChild (juce::ValueTree (paramTag, { { idProperty, paramId }, { valueProperty, value } }), nullptr);
    }

    // A number, clamped to the programs there are: a huge one means the last program,
    // never one it wraps round to.
    // Every state saved before the quality mode existed was made in Standard: one without
    // it restores Standard, whatever mode runs now.
    if (auto* quality = apvts.getParameter (id::quality); ! taken[(size_t) quality->getParameterIndex()])
    {
        tree.appendChild (juce::ValueTree (paramTag, { { idProperty, id::quality }, { valueProperty, 0.0f } }),
                          nullptr);
        restored.emplace_back (quality, 0.0f);
    }

    const auto program = StateChunk::number (xml->getStringAttribute (programProperty)).value_or (0.0);
    currentProgram.store ((int) juce::jlimit (0.0, (double) (numFactoryPresets - 1), program));

    // A state from before the choice was kept, or with a choice we do not know, shows the input.
    const auto spectrum = StateChunk::choice (xml->getStringAttribute (spectrumProperty), spectrumNames);
    spectrumSource.store ((SpectrumSource) spectrum.value_or ((int) SpectrumSource::input));

    // Likewise a state from before the size was kept, or with a size no editor can have,
    // opens the editor at the face's own size.
    setEditorSize (
        storedEditorSize (*xml).value_or (juce::Point<int> { editorsize::defaultWidth, editorsize::defaultHeight }));

    apvts.replaceState (tree);
    settleRestoredValues (restored);
    snapDiscreteParameters();
}

std::optional<juce::Point<int>> ZR4Processor::storedEditorSize (const juce::XmlElement& document)
{
    const auto whole = [&document] (const char* name, int lowest, int highest) -> std::optional<int> {
        const auto value = StateChunk::number (document.getStringAttribute (name));
        if (! value.has_value() || ! juce::exactlyEqual (*value, std::floor (*value)) || *value < lowest
            || *value > highest)
            return std::nullopt;
        return (int) *value;
    };
    const auto width = whole (editorWidthProperty, editorsize::minWidth, editorsize::maxWidth);
    const auto height = whole (editorHeightProperty, editorsize::minHeight, editorsize::maxHeight);
    if (! width.has_value() || ! height.has_value())
        return std::nullopt;
    return juce::Point<int> { *width, *height };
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

void ZR4Processor::settleRestoredValues (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& restored)
{
    for (const auto& [param, value] : restored)
    {
        const auto normalised = param->convertTo0to1 (value);
        if (! juce::exactlyEqual (param->getValue(), normalised))
            param->setValueNotifyingHost (normalised);

        // The tree already holds the value; the raw value the engine reads and a save
        // writes may still be a float or two away, below the framework's tolerance.
        auto& raw = *finiteParams[(size_t) param->getParameterIndex()].raw;
        if (! juce::exactlyEqual (raw.load(), value))
            raw.store (value);
    }
}

void ZR4Processor::snapDiscreteParameters()
{
    // The state only moves a parameter whose raw value changes, and a switch a host left
    // at 0.48 already reads 0 raw: without this it would keep reporting 0.48.
    for (auto* param : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        if (ranged == nullptr || ! ranged->isDiscrete())
            continue;

        const auto onStep = ranged->convertTo0to1 (apvts.getRawParameterValue (ranged->getParameterID())->load());
        if (! juce::exactlyEqual (ranged->getValue(), onStep))
            ranged->setValueNotifyingHost (onStep);
    }
}
} // namespace zr

// The plug-in wrappers' entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new zr::ZR4Processor(); }
