#pragma once

#include "state/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace zr
{
// The A and B settings a user compares: two complete sounds, each holding every parameter
// that is part of a sound (param::isSound). The live parameters are always the current
// slot's, so whatever moves them (the face, the host, a program) changes the current slot
// alone; this keeps the other slot's values and which slot is current.
//
// A switch swaps the two through the parameters, one host gesture for each parameter whose
// value differs; the audio thread hears of it through switchCount() and fades across it,
// since shapes and edges step. Changes on the message thread; a save may read on any thread.
class ComparisonSlots
{
public:
    enum class Slot
    {
        a,
        b
    };

    // Plain values by parameter index; only a sound's parameters are used.
    using Values = std::array<float, numParameters>;

    // Starts on A with B equal to it, once the parameters have their first values.
    ComparisonSlots (juce::AudioProcessorValueTreeState& apvts, ParameterValues& values);

    Slot current() const noexcept { return currentSlot.load() == 0 ? Slot::a : Slot::b; }

    // The other slot becomes current: its values go to the parameters, theirs into it.
    void switchSlots();

    // The current slot's values go into the other slot; the sound does not change.
    void copyToOther() noexcept;

    // The other slot's values, and setting them (an undone copy, a restored state).
    Values other() const noexcept;
    void setOther (const Values& values) noexcept;

    // A restored state: which slot is current, the other slot's values. No fade: a state
    // restored is a new start.
    void restore (Slot current, const Values& otherValues) noexcept;

    // The live value of a parameter, as a save writes it.
    float live (int index) const noexcept { return values.savable (index); }

    // A parameter's value as it would hold it: clamped to its range and on its steps.
    float held (int index, double plain) const noexcept;

    // Odd while a switch is writing the parameters, counting up by two with each switch.
    // Read it after the parameters: an even count unchanged since the last block means
    // every parameter read before it is one slot's.
    std::uint32_t switchCount() const noexcept { return switches.load(); }

private:
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    ParameterValues& values;
    std::array<std::atomic<float>, numParameters> otherValues {};
    std::atomic<int> currentSlot { 0 };
    std::atomic<std::uint32_t> switches { 0 };

    void setLive (int index, float plain);
};
} // namespace zr
