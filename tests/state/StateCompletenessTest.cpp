#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

// A save holds every parameter with its value, whatever was restored before it: the
// state after a restore is exactly what the next save writes, and reloading any save,
// into any instance, gives the values the saving instance had.
namespace
{
juce::MemoryBlock save (zr::ZR4Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (zr::ZR4Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

std::vector<float> rawValues (zr::ZR4Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (
            p.apvts.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID())->load());
    return values;
}

// Every parameter away from its default, each instance's pattern its own: switches on,
// shapes and quality off their first step, the rest somewhere inside their ranges.
void alter (zr::ZR4Processor& p, float shift)
{
    for (auto* param : p.getParameters())
    {
        const auto index = param->getParameterIndex();
        param->setValueNotifyingHost (std::fmod (0.37f + shift + 0.113f * (float) index, 0.8f) + 0.15f);
    }
}

// A save with one parameter's PARAM taken out, as an older or hand-edited state has it.
juce::MemoryBlock without (const juce::MemoryBlock& chunk, const juce::String& paramId)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == paramId)
        {
            xml->removeChildElement (child, true);
            break;
        }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Each PARAM of a save and its value; a PARAM without one counts as missing.
std::map<juce::String, double> writtenValues (const juce::MemoryBlock& chunk)
{
    std::map<juce::String, double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    for (const auto* child : xml->getChildIterator())
        if (child->hasAttribute ("value"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}
} // namespace

TEST (StateCompleteness, AChunkLackingAParameterRestoresItsDefaultAndEverySaveWritesEveryValue)
{
    zr::ZR4Processor fresh;
    const auto defaults = rawValues (fresh);

    zr::ZR4Processor source;
    alter (source, 0.0f);
    const auto full = save (source);

    for (auto* param : fresh.getParameters())
    {
        const auto index = param->getParameterIndex();
        const auto paramId = dynamic_cast<juce::RangedAudioParameter*> (param)->getParameterID();
        const auto lacking = without (full, paramId);

        // Restored over a fresh instance (the missing one already at its default) and
        // over an altered one: the missing one takes its default, the rest the chunk's values.
        auto expected = rawValues (source);
        expected[(size_t) index] = defaults[(size_t) index];
        zr::ZR4Processor overAltered;
        alter (overAltered, 0.21f);
        restore (overAltered, lacking);
        EXPECT_EQ (rawValues (overAltered), expected) << "without " << paramId;

        zr::ZR4Processor restored;
        restore (restored, lacking);
        EXPECT_EQ (rawValues (restored), expected) << "without " << paramId;
        EXPECT_EQ (save (restored), save (overAltered)) << "without " << paramId;

        // The live tree the restore leaves holds every value the next save writes.
        for (const auto& child : restored.apvts.state)
            EXPECT_TRUE (child.hasProperty ("value")) << child.getProperty ("id").toString() << ", without " << paramId;

        // Its save has every parameter with a value, and is what it holds.
        const auto saved = save (restored);
        const auto written = writtenValues (saved);
        EXPECT_EQ (written.size(), (size_t) fresh.getParameters().size()) << "without " << paramId;
        EXPECT_EQ (written.count (paramId), 1u) << "without " << paramId;
        if (written.count (paramId) == 1)
        {
            EXPECT_EQ ((float) written.at (paramId), defaults[(size_t) index]) << paramId;
        }

        // Reloaded into instances that differ from it in every value, or not at all, it
        // gives the saving instance's values, and saves the same bytes again.
        for (const float shift : { 0.0f, 0.21f, 0.43f })
        {
            zr::ZR4Processor target;
            alter (target, shift);
            restore (target, saved);
            EXPECT_EQ (rawValues (target), rawValues (restored)) << "without " << paramId << ", shift " << shift;
            EXPECT_EQ (save (target), saved) << "without " << paramId << ", shift " << shift;
        }
    }
}

TEST (StateCompleteness, AnEmptyStateRestoresAFreshInstance)
{
    // Every parameter lacking: a state that keeps nothing gives what a fresh instance has.
    juce::MemoryBlock empty;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("ZR4"), empty);

    zr::ZR4Processor fresh;
    zr::ZR4Processor p;
    alter (p, 0.3f);
    p.setCurrentProgram (5);
    restore (p, empty);
    EXPECT_EQ (rawValues (p), rawValues (fresh));
    EXPECT_EQ (p.getCurrentProgram(), 0);
    for (auto* param : p.getParameters())
        EXPECT_EQ (param->getValue(), param->getDefaultValue()) << param->getParameterIndex();
    EXPECT_EQ (writtenValues (save (p)), writtenValues (save (fresh)));
}
