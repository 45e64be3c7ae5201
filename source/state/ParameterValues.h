#pragma once

#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace zr
{
// Every parameter's raw value by parameter index, and the last finite value the audio
// thread read from it. A host can set a parameter to NaN; the signal path then keeps what
// it had, so no band and no block drops out, and a save writes that value in its place.
class ParameterValues
{
public:
    // Looks every parameter of the table up once; each starts at its default.
    explicit ParameterValues (juce::AudioProcessorValueTreeState& apvts);

    // The raw value, or the last finite one if it is not a number (the default before
    // any). Audio thread (or preparation) only: it records what it read.
    float read (int index) noexcept;

    // The same answer without recording it: what a save writes. Any thread.
    float savable (int index) const noexcept;

    // The raw value the engine reads and the framework writes.
    std::atomic<float>& raw (int index) noexcept { return *values[(size_t) index].raw; }

private:
    struct Value
    {
        std::atomic<float>* raw = nullptr;
        std::atomic<float> lastFinite { 0.0f };
    };

    std::array<Value, numParameters> values;
};
} // namespace zr
