/*
 * Builds the parameter tree a host sees, with the mapping and value text of each kind of
 * parameter. createLayout makes one group for the band edges, one per band and one for the master
 * controls, through small local factories that fix step, label and text. The band edges go through
 * logRange, whose two mapping functions form a pair: logFrom0to1 must turn what logTo0to1 returns
 * back into the same frequency, so a change to one needs the matching change in the other.
 */
#include "state/Params.h"

#include <bit>
#include <cmath>

namespace zr
{
namespace
{
    // Equal steps of the normalised value multiply the frequency by equal factors, so lo must be
    // above zero. For 20 to 1000 Hz, 0.5 gives 20 * sqrt (50), about 141 Hz.
    float logFrom0to1 (float lo, float hi, float normalised) { return lo * std::pow (hi / lo, normalised); }

    // The normalised value that logFrom0to1 maps back to exactly this value when there
    // is one (there is for every value a parameter can hold), else the nearest. The log
    // formula alone can land a float or two off, and a restore would then move the value.
    float logTo0to1 (float lo, float hi, float value)
    {
        const auto guess = std::log (value / lo) / std::log (hi / lo);
        // A NaN goes straight back out: each comparison in the bisection below would be false for
        // it, which would end at 0 and turn the NaN into the minimum.
        if (std::isnan (value)
            || (guess >= 0.0f && guess <= 1.0f && juce::exactlyEqual (logFrom0to1 (lo, hi, guess), value)))
            return guess;

        // The mapping rises with the normalised value, and so do the bit patterns of the
        // floats in [0, 1]: bisect them for the first one that maps to value or above.
        const auto toFloat = [] (juce::uint32 bits) { return std::bit_cast<float> (bits); };
        juce::uint32 below = 0, above = std::bit_cast<juce::uint32> (1.0f);
        // Keeps the rule the loop relies on, that above maps to value or more. A value beyond the
        // top of the range ends here.
        if (logFrom0to1 (lo, hi, 1.0f) < value)
            return 1.0f;
        // The answer stays within below to above, and the gap at least halves on each pass. The
        // bit pattern of 1.0f is just under 2^30, so 30 passes are enough.
        while (below < above)
        {
            const auto middle = below + (above - below) / 2;
            if (logFrom0to1 (lo, hi, toFloat (middle)) < value)
                below = middle + 1;
            else
                above = middle;
        }

        const auto first = toFloat (above);
        // At above == 0, reached when value is at or below lo, there is no earlier float to
        // compare with.
        if (above == 0 || juce::exactlyEqual (logFrom0to1 (lo, hi, first), value))
            return first;
        const auto previous = toFloat (above - 1);
        // Neither neighbour hits the value, so the closer one wins, and a tie goes to the upper.
        return value - logFrom0to1 (lo, hi, previous) < logFrom0to1 (lo, hi, first) - value ? previous : first;
    }
} // namespace

juce::NormalisableRange<float> logRange (float min, float max)
{
    // The last function clamps without a step, so a frequency inside the range is kept to the bit.
    // A NaN fails both comparisons and passes through.
    return { min, max, logFrom0to1, logTo0to1,
             [] (float lo, float hi, float value) { return value < lo ? lo : juce::jmin (value, hi); } };
}

// The number of decimals is also chosen before rounding, so 9999 Hz reads "10.00 kHz" and 10000 Hz
// reads "10.0 kHz".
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
        // The sign is chosen before rounding, so 0.04 dB reads "+0.0 dB" while an exact 0 reads
        // "0.0 dB".
        return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
    }

    juce::AudioParameterFloatAttributes percentAttrs()
    {
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (
                [] (float value, int) { return juce::String (juce::roundToInt (value)) + " %"; })
            .withLabel ("%");
    }

    // The cut edges read "Off" at the same thresholds that disengage their filters.
    juce::String lowCutText (float hz, int) { return lowCutEngaged (hz) ? formatHz (hz) : juce::String ("Off"); }
    juce::String highCutText (float hz, int) { return highCutEngaged (hz) ? formatHz (hz) : juce::String ("Off"); }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using TextFunction = std::function<juce::String (float, int)>;

    auto makeFreqParam = [] (const juce::String& id, const juce::String& name, float min, float max, float defaultValue,
                             TextFunction text) {
        if (! text)
            text = [] (float hz, int) { return formatHz (hz); };

        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, logRange (min, max), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (text)).withLabel ("Hz"));
    };

    auto makeDbParam = [] (const juce::String& id, const juce::String& name, float min, float max) {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (min, max, 0.01f, 1.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatDb).withLabel ("dB"));
    };

    auto makePercentParam = [] (const juce::String& id, const juce::String& name) {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                            juce::NormalisableRange<float> (0.0f, 100.0f, 0.1f, 1.0f),
                                                            100.0f, percentAttrs());
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto xover = std::make_unique<juce::AudioProcessorParameterGroup> ("xover", "Crossover", "|");
    // The ranges overlap and nothing here keeps the edges in order: crossover 1 reaches 3000 Hz
    // while crossover 3 goes down to 300 Hz. Code that reads them must accept any order.
    xover->addChild (makeFreqParam (id::lowCut, "Low Cut", 20.0f, 1000.0f, 25.0f, lowCutText));
    xover->addChild (makeFreqParam (id::xover1, "Crossover 1", 30.0f, 3000.0f, 136.0f, {}));
    xover->addChild (makeFreqParam (id::xover2, "Crossover 2", 100.0f, 8000.0f, 742.0f, {}));
    xover->addChild (makeFreqParam (id::xover3, "Crossover 3", 300.0f, 16000.0f, 4046.0f, {}));
    xover->addChild (makeFreqParam (id::highCut, "High Cut", 1000.0f, 22000.0f, 22000.0f, highCutText));
    layout.add (std::move (xover));

    // Six parameters per band make 24, which with the five edges and the four master controls
    // gives numParameters, 33.
    for (int b = 1; b <= numBands; ++b)
    {
        const auto number = juce::String (b);
        const auto prefix = "Band " + number;
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("band" + number, prefix, "|");
        group->addChild (makeDbParam (id::band ("drive", b), prefix + " Drive", -24.0f, 24.0f));
        group->addChild (makeDbParam (id::band ("level", b), prefix + " Level", -18.0f, 18.0f));
        group->addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id::band ("shape", b), 1 },
                                                                       prefix + " Shape", shapeNames, 0));
        group->addChild (makePercentParam (id::band ("bmix", b), prefix + " Mix"));
        group->addChild (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id::band ("solo", b), 1 },
                                                                     prefix + " Solo", false));
        group->addChild (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id::band ("mute", b), 1 },
                                                                     prefix + " Mute", false));
        layout.add (std::move (group));
    }

    auto master = std::make_unique<juce::AudioProcessorParameterGroup> ("master", "Master", "|");
    master->addChild (makeDbParam (id::input, "Input", -24.0f, 24.0f));
    master->addChild (makeDbParam (id::output, "Output", -36.0f, 12.0f));
    master->addChild (makePercentParam (id::mix, "Mix"));
    // Not automatable: switching changes the latency, which a host cannot follow mid-play.
    master->addChild (
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id::quality, 2 }, "Quality", qualityNames, 0,
                                                      juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    layout.add (std::move (master));

    return layout;
}
} // namespace zr
