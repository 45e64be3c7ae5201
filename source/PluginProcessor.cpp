#include "PluginProcessor.h"

#include "engine/FastShaper.h"
#include "face/PluginEditor.h"
#include "state/StateChunk.h"

#include <algorithm>
#include <cmath>
#include <optional>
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

    // A saved state is the root and its PARAM children.
    constexpr int stateDepth = 2;
} // namespace

ZR4Processor::ZR4Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout())
{
    for (size_t e = 0; e < edgeParams.size(); ++e)
        edgeParams[e] = &rawParameter (id::edges[e]);

    for (int k = 1; k <= numBands; ++k)
    {
        auto& band = bandParams[(size_t) k - 1];
        band.drive = &rawParameter (id::band ("drive", k));
        band.level = &rawParameter (id::band ("level", k));
        band.shape = &rawParameter (id::band ("shape", k));
        band.mix = &rawParameter (id::band ("bmix", k));
        band.solo = &rawParameter (id::band ("solo", k));
        band.mute = &rawParameter (id::band ("mute", k));
    }

    inputParam = &rawParameter (id::input);
    outputParam = &rawParameter (id::output);
    mixParam = &rawParameter (id::mix);
}

ZR4Processor::~ZR4Processor() = default;

const juce::String ZR4Processor::getName() const { return "ZR-4 Veredovid Azuz"; }

//==============================================================================
// Signal path

std::atomic<float>& ZR4Processor::rawParameter (const juce::String& paramId) const
{
    auto* value = apvts.getRawParameterValue (paramId);
    jassert (value != nullptr); // every ID comes from the layout itself
    return *value;
}

void ZR4Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    inputLevel.store (0.0f);
    outputLevel.store (0.0f);

    // A host that prepares with no usable rate gets the unprepared pass-through, which
    // delays nothing.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
    {
        oversampler.reset();
        setLatencySamples (0);
        return;
    }

    // The oversampler keeps state for two channels whatever the current layout: nch
    // never exceeds two, so a layout change that reaches processBlock before a new
    // prepareToPlay cannot run past its per-channel state.
    const auto hostBlock = juce::jmax (1, samplesPerBlock);

    oversampler = std::make_unique<Oversampler4x>();
    oversampler->prepare (hostBlock);
    oversampledRate = sampleRate * 4.0;
    setLatencySamples (oversampler->getLatencyInSamples());

    coefficientsValid = false;
    resetSignalPath();

    // 20 ms ramps counted in oversampled samples; every smoother starts at its value,
    // so only the mute/solo levels applied by the first block fade in.
    const auto rampSteps = (int) std::floor (0.02 * oversampledRate);
    const auto inputDb = inputParam->load();
    for (size_t k = 0; k < 4; ++k)
    {
        const auto& band = bandParams[k];
        driveSmooth[k].reset (rampSteps);
        driveSmooth[k].setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputDb + band.drive->load()));
        levelSmooth[k].reset (rampSteps);
        levelSmooth[k].setCurrentAndTargetValue (juce::Decibels::decibelsToGain (band.level->load()));
        bandMixSmooth[k].reset (rampSteps);
        bandMixSmooth[k].setCurrentAndTargetValue (band.mix->load() * 0.01f);
    }
    outputSmooth.reset (rampSteps);
    outputSmooth.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (outputParam->load()));
    mixSmooth.reset (rampSteps);
    mixSmooth.setCurrentAndTargetValue (mixParam->load() * 0.01f);

    dcCoeff = (float) (1.0 - 62.83185307179586 / oversampledRate);

    preparedBlockSize = hostBlock;

    updateFilters();
}

void ZR4Processor::releaseResources()
{
    // Everything stays allocated: a host may process again without re-preparing.
}

void ZR4Processor::resetSignalPath() noexcept
{
    if (oversampler != nullptr)
        oversampler->reset();

    network.reset();
    highCutSumFilter.reset();

    dcX1 = {};
    dcY1 = {};
}

void ZR4Processor::updateFilters()
{
    const auto limit = (float) oversampledRate * 0.49f;
    const auto cutoff = [limit] (const std::atomic<float>* param) { return juce::jmin (param->load(), limit); };

    // Crossovers may be set in any order; the split always runs low to high.
    std::array<float, 3> c { cutoff (edgeParams[1]), cutoff (edgeParams[2]), cutoff (edgeParams[3]) };
    std::sort (c.begin(), c.end());

    // The same thresholds at which the value texts read "Off".
    const auto lowCut = edgeParams[0]->load();
    const auto highCut = edgeParams[4]->load();
    lowCutOn = lowCutEngaged (lowCut);
    highCutOn = highCutEngaged (highCut);

    // The cut-offs are kept whether or not the cuts are engaged.
    const std::array<float, 5> cutoffs { c[0], c[1], c[2], juce::jmin (lowCut, limit), juce::jmin (highCut, limit) };
    for (size_t e = 0; e < cutoffs.size(); ++e)
    {
        if (coefficientsValid && juce::exactlyEqual (cutoffs[e], coefficientCutoffs[e]))
            continue;
        edgeCoefficients[e] = lr4::uniform (cutoffs[e], oversampledRate);
        coefficientCutoffs[e] = cutoffs[e];
    }
    coefficientsValid = true;

    network.setEdges ({ edgeCoefficients[0], edgeCoefficients[1], edgeCoefficients[2], edgeCoefficients[3],
                        edgeCoefficients[4], lowCutOn, highCutOn });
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

    // The model index of a raw shape value; a value that is no number reads as Tube.
    int modelOf (float shape)
    {
        return std::isfinite (shape) ? (int) juce::jlimit (0.0f, 4.0f, shape) : 0;
    }
} // namespace

void ZR4Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto n = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());
    // A buffer with fewer channels than the buses promise is processed as far as it goes.
    const auto nch = juce::jmin (n, 2, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    for (auto ch = juce::jmax (nch, 0); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (numSamples == 0 || nch <= 0 || oversampler == nullptr)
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

    updateFilters();

    const auto inputDb = inputParam->load();
    bool anySolo = false;
    for (const auto& band : bandParams)
        anySolo = anySolo || band.solo->load() > 0.5f;

    for (size_t k = 0; k < 4; ++k)
    {
        const auto& band = bandParams[k];
        // Muted wins over soloed: a band that is both stays silent.
        const bool audible = band.mute->load() < 0.5f && (! anySolo || band.solo->load() > 0.5f);
        driveSmooth[k].setTargetValue (juce::Decibels::decibelsToGain (band.drive->load() + inputDb));
        levelSmooth[k].setTargetValue (audible ? juce::Decibels::decibelsToGain (band.level->load()) : 0.0f);
        bandMixSmooth[k].setTargetValue (band.mix->load() * 0.01f);
        bandModel[k] = modelOf (band.shape->load());
    }
    outputSmooth.setTargetValue (juce::Decibels::decibelsToGain (outputParam->load()));
    mixSmooth.setTargetValue (mixParam->load() * 0.01f);

    // The oversampler's buffers hold preparedBlockSize host samples; a longer block
    // from a host that broke its promise is taken in passes of that size.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        float* const host[2] { buffer.getWritePointer (0, start), nch > 1 ? buffer.getWritePointer (1, start) : nullptr };
        processOversampled (host, nch, length);
    }

    // Whatever got into the signal path (a parameter a host set to NaN, arithmetic
    // overflow), the host never receives a non-finite sample: the block is silenced
    // and the next one starts from a clean signal path.
    auto outputSum = sumOfSquares (buffer, nch, numSamples);
    if (! std::isfinite (outputSum))
    {
        for (int ch = 0; ch < nch; ++ch)
            buffer.clear (ch, 0, numSamples);
        resetSignalPath();
        outputSum = 0.0;
    }

    for (int ch = 0; ch < nch; ++ch)
        if (buffer.getMagnitude (ch, 0, numSamples) >= 0.999f)
            clipFlag.exchange (true);

    outputLevel.store (smoothedLevel (outputSum, nch * numSamples, outputLevel.load()));

    if (n == 1 && getTotalNumOutputChannels() >= 2 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

// The oversampled block runs in chunks, each stage by stage: the crossover network
// sample by sample with both channels in the lanes of one register, then every band's
// shaper over the whole chunk four values at a time, then the high cut, DC blocker and
// master mix. Each lane takes the same single-precision steps as one channel of the
// sample-by-sample form; only the transfer curves are evaluated differently.
void ZR4Processor::processOversampled (float* const* host, int numChannels, int numSamples) noexcept
{
    oversampler->processUp (host, numChannels, numSamples);
    const auto numUp = numSamples * Oversampler4x::factor;
    float* const channels[2] { oversampler->upsampled (0), numChannels > 1 ? oversampler->upsampled (1) : nullptr };

    for (int start = 0; start < numUp; start += chunkSize)
    {
        const auto length = juce::jmin (chunkSize, numUp - start);
        if (numChannels > 1)
            processChunk<2> (channels, start, length);
        else
            processChunk<1> (channels, start, length);
    }

    oversampler->processDown (host, numChannels, numSamples);
}

namespace
{
    // One smoother's values for the chunk, one per channel of each frame: the same
    // getNextValue steps the sample-by-sample form takes, or the settled value, which
    // stays in the buffer until the smoother moves again.
    template <int Channels, size_t Size>
    void fillRamp (juce::SmoothedValue<float>& smoother, std::array<float, Size>& out, int length,
                   std::optional<float>& held) noexcept
    {
        if (! smoother.isSmoothing())
        {
            const auto value = smoother.getTargetValue();
            if (! held.has_value() || ! juce::exactlyEqual (*held, value))
            {
                out.fill (value);
                held = value;
            }
            return;
        }

        held.reset();
        for (int i = 0; i < length; ++i)
        {
            const auto v = smoother.getNextValue();
            for (int c = 0; c < Channels; ++c)
                out[(size_t) (i * Channels + c)] = v;
        }
        // Rounding up to whole registers reads a few values past the chunk: keep them 0.
        std::fill (out.begin() + length * Channels, out.begin() + length * Channels + 4, 0.0f);
    }

    // One band's contribution to the shaped sum, four values at a time; a value whose
    // level gain is not above 0 adds nothing, exactly as a skipped band does.
    template <int Model>
    void accumulateBand (const float* band, const float* drive, const float* level, const float* bandMix,
                         float* shaped, int count) noexcept
    {
        using namespace simd;
        for (int i = 0; i < count; i += 4)
        {
            const F4 s = load (band + i);
            const F4 gl = load (level + i);
            const F4 y = fastcurve::shape<Model> (load (drive + i) * s);
            const F4 contribution = gl * (s + (y - s) * load (bandMix + i));
            store (shaped + i, load (shaped + i) + select (gl > 0.0f, contribution, splat (0.0f)));
        }
    }
} // namespace

template <int Channels>
void ZR4Processor::processChunk (float* const* channels, int start, int length) noexcept
{
    // A band whose level has settled at 0 is silent for the whole chunk: no shaper work.
    std::array<bool, 4> bandActive {};
    for (size_t k = 0; k < 4; ++k)
        bandActive[k] = levelSmooth[k].isSmoothing() || levelSmooth[k].getTargetValue() > 0.0f;

    auto* held = chunk.held.data();
    for (size_t k = 0; k < 4; ++k)
    {
        fillRamp<Channels> (driveSmooth[k], chunk.drive[k], length, *held++);
        fillRamp<Channels> (levelSmooth[k], chunk.level[k], length, *held++);
        fillRamp<Channels> (bandMixSmooth[k], chunk.bandMix[k], length, *held++);
    }
    fillRamp<Channels> (outputSmooth, chunk.output, length, *held++);
    fillRamp<Channels> (mixSmooth, chunk.mix, length, *held++);

    splitIntoBands<Channels> (channels, start, length);
    shapeBands (length * Channels, bandActive);
    finishChunk<Channels> (channels, start, length);
}

template <int Channels>
void ZR4Processor::splitIntoBands (float* const* channels, int start, int length) noexcept
{
    using namespace simd;
    // A cut that is off leaves its band as the split gave it: the band goes straight
    // where the shapers read it.
    auto* band1BeforeCut = lowCutOn ? chunk.band1BeforeLowCut.data() : chunk.band[0].data();
    auto* band4BeforeCut = highCutOn ? chunk.band4BeforeHighCut.data() : chunk.band[3].data();
    network.process<Channels> (channels[0] + start, Channels > 1 ? channels[1] + start : nullptr, length,
                               { band1BeforeCut, chunk.band[0].data(), chunk.band[1].data(), chunk.band[2].data(),
                                 band4BeforeCut, chunk.band[3].data() });

    // Rounding up to whole registers reads a few values past the chunk: keep them 0.
    const auto frames = length * Channels;
    for (auto* values : { chunk.band[0].data(), chunk.band[1].data(), chunk.band[2].data(), chunk.band[3].data(),
                          band1BeforeCut, band4BeforeCut })
        std::fill (values + frames, values + frames + 4, 0.0f);

    // The clean sum of the bands before the cuts, in the order the sample-by-sample
    // form adds them.
    for (int i = 0; i < frames; i += 4)
    {
        const F4 d = load (band1BeforeCut + i) + load (chunk.band[1].data() + i) + load (chunk.band[2].data() + i)
                     + load (band4BeforeCut + i);
        store (chunk.dry.data() + i, d);
    }
}

void ZR4Processor::shapeBands (int count, const std::array<bool, 4>& bandActive) noexcept
{
    std::fill (chunk.shaped.begin(), chunk.shaped.begin() + count + 4, 0.0f);

    // Band by band in order, so the sum is formed in the same order as sample by sample.
    for (size_t k = 0; k < 4; ++k)
    {
        if (! bandActive[k])
            continue;
        const auto* band = chunk.band[k].data();
        const auto* drive = chunk.drive[k].data();
        const auto* level = chunk.level[k].data();
        const auto* bandMix = chunk.bandMix[k].data();
        auto* shaped = chunk.shaped.data();
        switch (bandModel[k])
        {
            case 0: accumulateBand<0> (band, drive, level, bandMix, shaped, count); break;
            case 1: accumulateBand<1> (band, drive, level, bandMix, shaped, count); break;
            case 2: accumulateBand<2> (band, drive, level, bandMix, shaped, count); break;
            case 3: accumulateBand<3> (band, drive, level, bandMix, shaped, count); break;
            default: accumulateBand<4> (band, drive, level, bandMix, shaped, count); break;
        }
    }
}

template <int Channels>
void ZR4Processor::finishChunk (float* const* channels, int start, int length) noexcept
{
    using namespace simd;
    const auto& cHigh = edgeCoefficients[4];
    auto highCutSum = highCutSumFilter;
    const bool highOn = highCutOn;
    const F4 dcPole = splat (dcCoeff);
    F4 dcIn { dcX1[0], dcX1[1], 0.0f, 0.0f };
    F4 dcOut { dcY1[0], dcY1[1], 0.0f, 0.0f };

    float* out0 = channels[0] + start;
    float* out1 = Channels > 1 ? channels[1] + start : nullptr;

    for (int i = 0; i < length; ++i)
    {
        const auto frame = i * Channels;
        F4 w = loadFrame<Channels> (chunk.shaped.data() + frame);
        if (highOn)
            w = highCutSum.lowpass (cHigh, w);

        const F4 v = (w - dcIn) + dcPole * dcOut;
        dcIn = w;
        dcOut = v;

        const F4 d = loadFrame<Channels> (chunk.dry.data() + frame);
        const F4 out = d + (v * loadFrame<Channels> (chunk.output.data() + frame) - d)
                               * loadFrame<Channels> (chunk.mix.data() + frame);
        out0[i] = out[0];
        if constexpr (Channels > 1)
            out1[i] = out[1];
    }

    highCutSumFilter = highCutSum;
    dcX1 = { dcIn[0], dcIn[1] };
    dcY1 = { dcOut[0], dcOut[1] };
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

double ZR4Processor::getTailLengthSeconds() const { return 0.0; }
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
        set (id::band ("shape", b), (float) p.shape);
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

    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != paramTag)
            continue;

        const auto paramId = child->getStringAttribute (idProperty);
        auto* param = apvts.getParameter (paramId);
        if (param == nullptr || taken[(size_t) param->getParameterIndex()])
            continue;
        taken[(size_t) param->getParameterIndex()] = true;

        auto value = apvts.getRawParameterValue (paramId)->load();
        if (const auto stored = StateChunk::number (child->getStringAttribute (valueProperty)))
        {
            const auto& range = param->getNormalisableRange();
            value = (float) juce::jlimit ((double) range.start, (double) range.end, *stored);
            if (param->isDiscrete())
                value = range.snapToLegalValue (value);
        }

        tree.appendChild (juce::ValueTree (paramTag, { { idProperty, paramId }, { valueProperty, value } }), nullptr);
    }

    // A number, clamped to the programs there are: a huge one means the last program,
    // never one it wraps round to.
    const auto program = StateChunk::number (xml->getStringAttribute (programProperty)).value_or (0.0);
    currentProgram.store ((int) juce::jlimit (0.0, (double) (numFactoryPresets - 1), program));

    apvts.replaceState (tree);
    snapDiscreteParameters();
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
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zr::ZR4Processor();
}
