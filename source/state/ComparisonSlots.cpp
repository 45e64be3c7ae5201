/*
 * Holds the values of the slot that is not playing and exchanges them with the live parameters.
 * Live values are read through ParameterValues and written by setLive, which goes through the
 * host's parameter first and the raw value second. Incoming values for the other slot pass through
 * held, so they land on the parameter's range and steps before they are stored.
 */
#include "state/ComparisonSlots.h"

namespace zr
{
ComparisonSlots::ComparisonSlots (juce::AudioProcessorValueTreeState& apvts, ParameterValues& v) : values (v)
{
    for (int i = 0; i < numParameters; ++i)
    {
        parameters[(size_t) i] = apvts.getParameter (param::idOf (i));
        jassert (parameters[(size_t) i] != nullptr);
    }
    copyToOther();
}

float ComparisonSlots::held (int index, double plain) const noexcept
{
    const auto& param = *parameters[(size_t) index];
    const auto& range = param.getNormalisableRange();
    const auto value = (float) juce::jlimit ((double) range.start, (double) range.end, plain);
    // The round trip through 0 to 1 puts the clamped value on the parameter's steps, so a value
    // between two steps comes back as a legal one.
    return param.convertFrom0to1 (param.convertTo0to1 (value));
}

void ComparisonSlots::setLive (int index, float plain)
{
    auto& param = *parameters[(size_t) index];
    const auto normalised = param.convertTo0to1 (plain);
    if (! juce::exactlyEqual (param.getValue(), normalised))
    {
        param.beginChangeGesture();
        param.setValueNotifyingHost (normalised);
        param.endChangeGesture();
    }
    // The framework skips a change below its tolerance: the slot's value is the one to hold.
    auto& raw = values.raw (index);
    if (! juce::exactlyEqual (raw.load(), plain))
        raw.store (plain);
}

void ComparisonSlots::switchSlots()
{
    switches.fetch_add (1); // odd: the parameters are moving
    for (int i = 0; i < numParameters; ++i)
        if (param::isSound (i))
        {
            const auto wanted = otherValues[(size_t) i].load();
            // The wanted value was read first, because this store overwrites it; the live value
            // must also be saved before setLive replaces it.
            otherValues[(size_t) i].store (live (i));
            setLive (i, wanted);
        }
    currentSlot.store (1 - currentSlot.load());
    // Even again, only after the last parameter and the slot index are written: a first switch
    // takes the count from 0 to 1 and then 2.
    switches.fetch_add (1);
}

void ComparisonSlots::copyToOther() noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (param::isSound (i))
            otherValues[(size_t) i].store (live (i));
}

ComparisonSlots::Values ComparisonSlots::other() const noexcept
{
    Values v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = otherValues[i].load();
    return v;
}

void ComparisonSlots::setOther (const Values& v) noexcept
{
    for (int i = 0; i < numParameters; ++i)
        if (param::isSound (i))
            otherValues[(size_t) i].store (held (i, v[(size_t) i]));
}

void ComparisonSlots::restore (Slot slot, const Values& otherSlot) noexcept
{
    setOther (otherSlot);
    currentSlot.store (slot == Slot::a ? 0 : 1);
}
} // namespace zr
