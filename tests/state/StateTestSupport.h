#pragma once

#include "PluginProcessor.h"

#include <string>
#include <vector>

// Saving and restoring as a host does, and chunks made by hand around any text.
namespace zr::statetest
{
inline float raw (zr::ZR4Processor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

inline void setRaw (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline juce::MemoryBlock save (zr::ZR4Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline std::vector<float> allRaw (zr::ZR4Processor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

inline juce::MemoryBlock envelope (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

inline void restore (zr::ZR4Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// An enveloped chunk around any text, complete or not, exactly as the framework
// frames a saved document: magic, text length, text, a terminating zero.
inline juce::MemoryBlock rawEnvelope (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

inline std::string param (const char* id, const std::string& value)
{
    return std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
}

// Records every parameter change the host hears of.
struct HostRecorder : juce::AudioProcessorListener
{
    std::vector<int> changed;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace zr::statetest
