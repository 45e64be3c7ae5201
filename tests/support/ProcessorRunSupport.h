#pragma once

#include "PluginProcessor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

// Stereo renders through the processor as a host plays them: block by block, with the
// host's parameter changes between callbacks.
namespace zr::processortest
{
using Stereo = std::array<std::vector<float>, 2>;

inline void setParam (zr::ZR4Processor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    if (param == nullptr)
        throw std::invalid_argument ("no parameter " + id.toStdString());
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Runs both channels through in blocks of `blockSize`; `beforeBlock (start)` may change
// parameters between callbacks, as a host does. Processed on the message thread, so a
// quality switch is reported from within the callback.
inline Stereo run (zr::ZR4Processor& p, const Stereo& input, int blockSize,
                   const std::function<void (int)>& beforeBlock = {})
{
    Stereo output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto length = (int) input[0].size();
    for (auto& channel : output)
        channel.reserve ((size_t) length);
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                output[(size_t) ch].push_back (block.getSample (ch, i));
    }
    return output;
}
} // namespace zr::processortest
