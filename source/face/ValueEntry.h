#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace zr
{
// Reads a value typed in the units the face shows: "1.2 kHz", "850 Hz", "850", "-3.5 dB",
// "40 %", "Off" for a cut edge, and a model by its number (1 to 5, as printed around the
// selectors) or its name; a decimal comma reads as a point ("1,2 kHz"). The result is the parameter's plain value, limited to its range;
// text that does not read as a value gives nothing.
inline std::optional<float> parseValueText (const juce::RangedAudioParameter& param, const juce::String& typed)
{
    // Many users write decimals with a comma; no value the face shows groups thousands.
    const auto text = typed.trim().replaceCharacter (',', '.');
    if (text.isEmpty())
        return std::nullopt;

    const auto range = param.getNormalisableRange();

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&param))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
            if (text.equalsIgnoreCase (choice->choices[i]))
                return (float) i;

        if (text.containsOnly ("0123456789"))
        {
            const int number = text.getIntValue();
            if (number >= 1 && number <= choice->choices.size())
                return (float) (number - 1);
        }
        return std::nullopt;
    }

    const auto label = param.getLabel();
    if (text.equalsIgnoreCase ("off") && label == "Hz")
    {
        // The cut edges switch off at the ends of their ranges.
        if (param.getText (0.0f, 16).equalsIgnoreCase ("off"))
            return range.start;
        if (param.getText (1.0f, 16).equalsIgnoreCase ("off"))
            return range.end;
        return std::nullopt;
    }

    auto number = text.initialSectionContainingOnly ("+-0123456789.");
    const auto unit = text.substring (number.length()).trim();
    if (! number.containsAnyOf ("0123456789") || number.lastIndexOfAnyOf ("+-") > 0
        || number.indexOfChar ('.') != number.lastIndexOfChar ('.'))
        return std::nullopt;

    double value = number.getDoubleValue();
    if (label == "Hz" && (unit.equalsIgnoreCase ("k") || unit.equalsIgnoreCase ("khz")))
        value *= 1000.0;
    else if (! (unit.isEmpty() || unit.equalsIgnoreCase (label)))
        return std::nullopt;

    return (float) juce::jlimit ((double) range.start, (double) range.end, value);
}
} // namespace zr
