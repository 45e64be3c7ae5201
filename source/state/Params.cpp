/*
 * Builds the host's parameter layout from the table, with the value mapping and texts its
 * parameters use. createLayout walks the indices in order, and makeParameter picks the parameter
 * class and range from the row's mapping; a float parameter also gets a text function. The
 * logarithmic range pairs logFrom0to1 with an inverse that searches for an exact match, so a value
 * survives the trip to normalised and back.
 */
#include "state/Params.h"

#include <bit>
#include <cmath>

namespace zr
{
namespace
{
    float logFrom0to1 (float lo, float hi, float normalised) { return lo * std::pow (hi / lo, normalised); }

    // The normalised value that logFrom0to1 maps back to exactly this value when there
    // is one (there is for every value a parameter can hold), else the nearest. The log
    // formula alone can land a float or two off, and a restore would then move the value.
    float logTo0to1 (float lo, float hi, float value)
    {
        // For a range of 20 to 1000, a value of 200 gives log 10 / log 50, about 0.589. A guess
        // within 0 to 1 is returned if it maps back to the same float. A NaN is returned at once,
        // since the search below works by less-than and could not place it.
        const auto guess = std::log (value / lo) / std::log (hi / lo);
        if (std::isnan (value)
            || (guess >= 0.0f && guess <= 1.0f && juce::exactlyEqual (logFrom0to1 (lo, hi, guess), value)))
            return guess;

        // The mapping rises with the normalised value, and so do the bit patterns of the
        // floats in [0, 1]: bisect them for the first one that maps to value or above.
        const auto toFloat = [] (juce::uint32 bits) { return std::bit_cast<float> (bits); };
        juce::uint32 below = 0, above = std::bit_cast<juce::uint32> (1.0f);
        // No normalised value reaches one beyond the top. Ruling that out here also ensures that
        // above starts on a pattern that maps to value or more.
        if (logFrom0to1 (lo, hi, 1.0f) < value)
            return 1.0f;
        // Every pattern under below maps to less than value, and the one at above maps to at least
        // value. Each pass halves the gap, so about 30 passes close it.
        while (below < above)
        {
            const auto middle = below + (above - below) / 2;
            if (logFrom0to1 (lo, hi, toFloat (middle)) < value)
                below = middle + 1;
            else
                above = middle;
        }

        const auto first = toFloat (above);
        // above ends at 0 only when value is no greater than lo. No float in the range comes
        // before that one, and above - 1 would wrap around.
        if (above == 0 || juce::exactlyEqual (logFrom0to1 (lo, hi, first), value))
            return first;
        const auto previous = toFloat (above - 1);
        return value - logFrom0to1 (lo, hi, previous) < logFrom0to1 (lo, hi, first) - value ? previous : first;
    }
} // namespace

juce::NormalisableRange<float> logRange (float min, float max)
{
    return { min, max, logFrom0to1, logTo0to1,
             [] (float lo, float hi, float value) { return value < lo ? lo : juce::jmin (value, hi); } };
}

// Two decimals below 10 kHz, one from there on: 12500 reads "12.5 kHz". This too is chosen before
// rounding, so 9999 reads "10.00 kHz".
juce::String formatHz (float hz)
{
    // The kHz branch is chosen before rounding, so 999.6 Hz reads "1000 Hz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}

namespace
{
    juce::String formatDb (float value, int /*maximumLength*/)
    {
        return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
    }

    juce::String formatPercent (float value, int) { return juce::String (juce::roundToInt (value)) + " %"; }

    // The cut edges read "Off" at the same thresholds that disengage their filters.
    juce::String lowCutText (float hz, int) { return lowCutEngaged (hz) ? formatHz (hz) : juce::String ("Off"); }
    juce::String highCutText (float hz, int) { return highCutEngaged (hz) ? formatHz (hz) : juce::String ("Off"); }

    std::function<juce::String (float, int)> textFunction (param::ValueText text)
    {
        switch (text)
        {
            case param::ValueText::lowCutHz: return lowCutText;
            case param::ValueText::highCutHz: return highCutText;
            case param::ValueText::decibels: return formatDb;
            case param::ValueText::percent: return formatPercent;
            case param::ValueText::hz:
            case param::ValueText::shapeNames:
            case param::ValueText::qualityNames:
            case param::ValueText::offOn: break;
        }
        // Only hz should arrive here: makeParameter returns for choice and toggle rows before it
        // asks for a text function.
        return [] (float hz, int) { return formatHz (hz); };
    }

    juce::StringArray choiceNames (param::ValueText text)
    {
        // Any text other than qualityNames gets the shape names, so a choice row with names of its
        // own needs a branch here.
        return text == param::ValueText::qualityNames ? qualityNames : shapeNames;
    }

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (int index)
    {
        const auto& row = param::rowOf (index);
        const juce::ParameterID id { param::idOf (index), row.versionHint };
        const auto name = param::nameOf (index);
        const auto unit = juce::String (row.unit.data(), row.unit.size());

        switch (row.mapping)
        {
            case param::Mapping::choice:
            {
                const auto names = choiceNames (row.text);
                jassert (names.size() == (int) row.max + 1); // one name per step
                return std::make_unique<juce::AudioParameterChoice> (
                    id, name, names, (int) row.defaultValue,
                    juce::AudioParameterChoiceAttributes().withLabel (unit).withAutomatable (row.automatable));
            }
            case param::Mapping::toggle:
                return std::make_unique<juce::AudioParameterBool> (
                    id, name, row.defaultValue >= 0.5f,
                    juce::AudioParameterBoolAttributes().withLabel (unit).withAutomatable (row.automatable));
            case param::Mapping::logarithmic:
            case param::Mapping::linear: break;
        }

        const auto range = row.mapping == param::Mapping::logarithmic
                               ? logRange (row.min, row.max)
                               : juce::NormalisableRange<float> (row.min, row.max, row.step, 1.0f);
        return std::make_unique<juce::AudioParameterFloat> (id, name, range, row.defaultValue,
                                                            juce::AudioParameterFloatAttributes()
                                                                .withStringFromValueFunction (textFunction (row.text))
                                                                .withLabel (unit)
                                                                .withAutomatable (row.automatable));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    std::unique_ptr<juce::AudioProcessorParameterGroup> group;
    for (int i = 0; i < numParameters; ++i)
    {
        // A new group starts where the group identifier changes. This relies on each group being
        // one run in host order, as the table asserts; a group that came back later would be added
        // twice under the same identifier.
        if (group == nullptr || group->getID() != param::groupIdOf (i))
        {
            if (group != nullptr)
                layout.add (std::move (group));
            group = std::make_unique<juce::AudioProcessorParameterGroup> (param::groupIdOf (i), param::groupNameOf (i),
                                                                          "|");
        }
        group->addChild (makeParameter (i));
    }
    // The loop hands a group over only when the next one begins, so the last is still held here.
    layout.add (std::move (group));
    return layout;
}
} // namespace zr
