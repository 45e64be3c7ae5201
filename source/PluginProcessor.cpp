#include "PluginProcessor.h"

#include "PluginEditor.h"

namespace zr
{
namespace
{
    constexpr const char* stateType = "ZR4";
    constexpr const char* programProperty = "program";
} // namespace

ZR4Processor::ZR4Processor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout())
{
    xoverSplit1.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    xoverSplit2.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    xoverSplit3.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    band1Allpass2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    band1Allpass3.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    band2Allpass3.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    lowCutFilter.setType (juce::dsp::LinkwitzRileyFilterType::highpass);
    highCutBandFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    highCutSumFilter.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
}

ZR4Processor::~ZR4Processor() = default;

const juce::String ZR4Processor::getName() const { return "ZR-4 Veredovid Azuz"; }

//==============================================================================
// Signal path

void ZR4Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    juce::ignoreUnused (sampleRate, samplesPerBlock);
}

void ZR4Processor::releaseResources()
{
    // Everything stays allocated: a host may process again without re-preparing.
}

void ZR4Processor::updateFilters() {}

void ZR4Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const auto n = juce::jmin (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const auto nch = juce::jmin (n, 2);

    for (auto ch = nch; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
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
int ZR4Processor::getCurrentProgram() { return currentProgram; }

void ZR4Processor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numFactoryPresets))
        return;

    currentProgram = index;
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
    state.setProperty (programProperty, currentProgram, nullptr);

    destData.reset();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZR4Processor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    const auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    currentProgram = juce::jlimit (0, numFactoryPresets - 1, (int) restored.getProperty (programProperty, 0));

    // Keeps the live tree's type canonical even when the document's tag differs in
    // case, and keeps the program index out of the live tree.
    juce::ValueTree tree (apvts.state.getType());
    tree.copyPropertiesAndChildrenFrom (restored, nullptr);
    tree.removeProperty (programProperty, nullptr);
    apvts.replaceState (tree);
}
} // namespace zr

// The plug-in wrappers' entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zr::ZR4Processor();
}
