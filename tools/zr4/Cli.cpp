/*
 * Turns command-line text into checked values and applies them to a ZR4Processor. ArgReader hands
 * out arguments one at a time; Settings collects program and parameter choices while the arguments
 * are read and touches the processor only in applyTo. The parse functions refuse malformed text
 * with an Error rather than guess a value. The rest formats parameters for printing, loads a state
 * chunk after checking it, and draws a progress bar on the terminal.
 */
#include "Cli.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace zr::cli
{
ArgReader::ArgReader (Args a) : args (std::move (a)) {}

juce::String ArgReader::next()
{
    if (empty())
        throw Error ("missing argument");
    return args[pos++];
}

// Takes the next argument whatever it looks like, so a value may begin with a dash.
juce::String ArgReader::optionValue (const juce::String& option)
{
    if (empty())
        throw Error (option + " needs a value");
    return args[pos++];
}

// Expects the option's name to have been taken from the reader already, since the value is the
// next argument. On false the reader has not moved, and the caller can try the option itself.
bool Settings::consume (const juce::String& option, ArgReader& reader)
{
    if (option == "--program")
    {
        program = parseProgram (reader.optionValue (option));
        return true;
    }

    if (option == "--set")
    {
        const auto assignment = reader.optionValue (option);
        if (! assignment.containsChar ('='))
            throw Error ("--set expects ID=VALUE, got \"" + assignment + "\"");

        // The split is at the first equals sign. An empty value, as in "ID=", is refused by
        // parseNumber; the ID itself is not looked up until applyTo.
        const auto paramId = assignment.upToFirstOccurrenceOf ("=", false, false);
        const auto value = parseNumber (assignment.fromFirstOccurrenceOf ("=", false, false), "value of " + paramId);
        sets.emplace_back (paramId, (float) value);
        return true;
    }

    return false;
}

// The program goes first so that the sets land on top of it. Sets apply in the order given, so the
// last one wins for a repeated ID. An Error part-way leaves the earlier changes in place.
void Settings::applyTo (ZR4Processor& processor) const
{
    if (program >= 0)
        processor.setCurrentProgram (program);

    for (const auto& [paramId, value] : sets)
    {
        auto& param = findParameter (processor, paramId);
        const auto& range = param.getNormalisableRange();

        // Checked here because convertTo0to1 would quietly clamp the value to the range instead of
        // reporting it.
        if (value < range.start || value > range.end)
            throw Error ("value " + compact (value) + " for " + paramId + " is out of range (" + compact (range.start)
                         + " to " + compact (range.end) + ")");

        const bool discrete = dynamic_cast<juce::AudioParameterChoice*> (&param) != nullptr
                              || dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr;
        // A choice or switch would snap 1.5 to a neighbouring step, so a fraction is refused
        // rather than rounded.
        if (discrete && std::abs (value - std::round (value)) > 0.0f)
            throw Error ("value " + compact (value) + " for " + paramId + " must be a whole number");

        param.beginChangeGesture();
        // The host-facing setter takes a normalised 0 to 1 value, hence the conversion from the
        // parameter's own units.
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        param.endChangeGesture();
    }
}

int parseProgram (const juce::String& text)
{
    const auto t = text.trim();
    if (t.containsOnly ("0123456789") && t.isNotEmpty())
    {
        const auto index = t.getIntValue();
        // The length test catches digit strings too long for an int, whose converted value could
        // wrap into the valid range. It also refuses padded forms such as "0007".
        if (index >= numFactoryPresets || t.length() > 3)
            throw Error ("unknown program " + t + " (programs are 0 to " + juce::String (numFactoryPresets - 1) + ")");
        return index;
    }

    for (int i = 0; i < numFactoryPresets; ++i)
        if (t.equalsIgnoreCase (factoryPresets[(size_t) i].name))
            return i;

    throw Error ("unknown program \"" + t + "\" (see zr4 programs)");
}

namespace
{
    // Plain decimal notation only: an optional minus, digits, and a fraction after a
    // point. Spaces, a plus, hex, exponents, "inf" and "nan" are typos or tricks.
    bool isDecimal (const juce::String& t, bool allowFraction)
    {
        const auto body = t.startsWithChar ('-') ? t.substring (1) : t;
        // With no fraction allowed, the point stays in this part and fails the digit test. For
        // "-12.50" the parts are "12" and "50"; ".5" fails for its empty whole part.
        const auto whole = allowFraction ? body.upToFirstOccurrenceOf (".", false, false) : body;
        const auto fraction = body.fromFirstOccurrenceOf (".", false, false);
        const auto digits = juce::String ("0123456789");
        if (whole.isEmpty() || ! whole.containsOnly (digits))
            return false;
        if (! body.containsChar ('.'))
            return true;
        // "5." fails on the empty fraction, and "1.2.3" on the second point left in "2.3".
        return allowFraction && fraction.isNotEmpty() && fraction.containsOnly (digits);
    }
} // namespace

int parseInt (const juce::String& text, const juce::String& what)
{
    // Nine characters hold at most 999999999, which fits an int. A minus sign uses up one of the
    // nine.
    if (! isDecimal (text, false) || text.length() > 9)
        throw Error (what + " must be a whole number, got \"" + text + "\"");
    return text.getIntValue();
}

double parseNumber (const juce::String& text, const juce::String& what)
{
    if (! isDecimal (text, true) || text.length() > 40)
        throw Error (what + " must be a number in decimal notation (such as 12 or -3.5), got \"" + text + "\"");
    // The named copy keeps the characters alive while strtod reads them.
    const auto utf8 = text.toStdString();
    return std::strtod (utf8.c_str(), nullptr);
}

juce::RangedAudioParameter& findParameter (ZR4Processor& processor, const juce::String& paramId)
{
    if (auto* param = processor.apvts.getParameter (paramId))
        return *param;
    throw Error ("unknown parameter \"" + paramId + "\" (see zr4 params)");
}

juce::String compact (double value)
{
    // Anything that would round to zero becomes plain zero first, so a tiny negative value does
    // not print as "-0".
    if (std::abs (value) < 5.0e-4)
        value = 0.0;
    auto text = juce::String (value, 3);
    // Zeros and the point are trimmed in two passes: "20.000" becomes "20." and then "20". A
    // single pass over both characters would go on to "2".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

juce::String describeParameter (ZR4Processor& processor, juce::RangedAudioParameter& param)
{
    juce::String group;
    // Only top-level groups and their direct members are searched; a parameter found in none of
    // them prints a blank group.
    for (auto* g : processor.getParameterTree().getSubgroups (false))
        if (g->getParameters (false).contains (&param))
            group = g->getID();

    const auto& range = param.getNormalisableRange();
    const auto label = param.getLabel();
    const auto rangeText = compact (range.start) + " - " + compact (range.end)
                           + (label.isNotEmpty() ? " " + label : "");
    // Parameters hold normalised values, so both are converted to the units used in the range
    // column.
    const auto defaultValue = range.convertFrom0to1 (param.getDefaultValue());
    const auto value = range.convertFrom0to1 (param.getValue());

    return param.getParameterID().paddedRight (' ', 9) + " " + param.getName (64).paddedRight (' ', 14) + " "
           + group.paddedRight (' ', 7) + " " + rangeText.paddedRight (' ', 18) + " default "
           + compact (defaultValue).paddedRight (' ', 8) + " value " + compact (value).paddedRight (' ', 8) + " text "
           + param.getCurrentValueAsText();
}

juce::File fileArgument (const juce::String& path)
{
    if (path.isEmpty())
        throw Error ("empty file name");
    // A relative path resolves against the working directory and an absolute one stands as it is.
    // An empty path would name the working directory itself, hence the refusal above.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

void loadStateFile (ZR4Processor& processor, const juce::File& file)
{
    const auto size = requireRegularFile (file);
    // The size is tested before loading, so an oversized file is not pulled into memory.
    if (size > ZR4Processor::maxStateBytes)
        throw Error (file.getFullPathName() + " is too large for a state chunk (" + juce::String (size)
                     + " bytes, at most " + juce::String (ZR4Processor::maxStateBytes) + ")");

    juce::MemoryBlock chunk;
    if (! file.loadFileAsData (chunk))
        throw Error ("cannot read " + file.getFullPathName());

    // Judged by the processor's own bounded reader: a hostile chunk (deep nesting) is
    // refused here without ever reaching a recursive parser.
    if (ZR4Processor::readStateDocument (chunk.getData(), (int) chunk.getSize()) == nullptr)
        throw Error (file.getFileName() + " is not a ZR-4 state chunk");

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

Progress::Progress (juce::String l) : label (std::move (l)), enabled (isatty (STDERR_FILENO) != 0) {}

// Wipes the bar so that later output starts on a clean line, also when an exception unwinds
// through the caller. Nothing is sent if no bar was drawn.
Progress::~Progress()
{
    if (enabled && lastShown >= 0)
        std::fputs ("\r\033[K", stderr);
}

void Progress::update (double fraction)
{
    if (! enabled)
        return;
    const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
    // Callers may update as often as they like; the line is redrawn only when the whole percent
    // changes.
    if (percent == lastShown)
        return;
    lastShown = percent;
    constexpr int width = 30;
    // Multiplying before dividing keeps the integer arithmetic useful: 50 percent gives 1500 / 100
    // = 15 of the 30 cells.
    const auto filled = percent * width / 100;
    // The carriage return redraws over the previous bar, which works because the bar and the
    // percent field keep a fixed width.
    std::fprintf (stderr, "\r%s [%s%s] %3d%%", label.toRawUTF8(), std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), '.').c_str(), percent);
    std::fflush (stderr);
}
} // namespace zr::cli
