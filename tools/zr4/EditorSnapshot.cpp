// `zr4 snapshot editor`: the whole editor window, headless, as a host would show it.
#include "Snapshot.h"

#include "face/PluginEditor.h"

#include <cmath>

namespace zr::cli
{
namespace
{
    // Three seconds of ticks: the needles settle within a second even from the far stop.
    constexpr int settleTicks = 90;
    constexpr float tickSeconds = 0.033f;

    std::pair<float, float> parseLevels (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text, ",", "");
        if (parts.size() != 2)
            throw Error ("--levels expects IN,OUT (linear RMS), got \"" + text + "\"");

        const auto in = parseNumber (parts[0].trim(), "--levels");
        const auto out = parseNumber (parts[1].trim(), "--levels");
        if (! std::isfinite (in) || ! std::isfinite (out) || in < 0.0 || out < 0.0)
            throw Error ("--levels must be two levels of 0 or more, got \"" + text + "\"");
        return { (float) in, (float) out };
    }

} // namespace

juce::Image drawEditorFace (ZR4Processor& processor, float scale, float inputLevel, float outputLevel, bool clip)
{
    ZR4Editor editor (processor);
    const int width = juce::roundToInt (1120.0f * scale);
    editor.setSize (width, juce::roundToInt ((double) width * 760.0 / 1120.0));

    // The published values an audio thread would leave behind.
    processor.inputLevel = inputLevel;
    processor.outputLevel = outputLevel;
    for (int i = 0; i < settleTicks; ++i)
    {
        // A clip in the last tick's block: the lamp is seen lit.
        if (clip && i == settleTicks - 1)
            processor.clipFlag = true;
        editor.face.tick (tickSeconds);
    }

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

void writeEditorFace (ZR4Processor& processor, int program, float inputLevel, float outputLevel, bool clip,
                      const juce::File& target)
{
    processor.setCurrentProgram (program);
    writeSnapshotPng (drawEditorFace (processor, 1.0f, inputLevel, outputLevel, clip), target);
}

int runEditorSnapshot (ArgReader& reader)
{
    Settings settings;
    juce::String path, statePath;
    float scale = 1.0f;
    std::pair<float, float> levels { 0.0f, 0.0f };
    bool clip = false;

    while (! reader.empty())
    {
        const auto arg = reader.next();
        if (settings.consume (arg, reader))
            continue;
        if (arg == "--scale")
        {
            const auto value = parseNumber (reader.optionValue (arg), "--scale");
            // The host can show the editor only between these sizes.
            if (! (value >= 0.7 && value <= 1.5))
                throw Error ("--scale must lie between 0.7 and 1.5");
            scale = (float) value;
        }
        else if (arg == "--state")
            statePath = reader.optionValue (arg);
        else if (arg == "--levels")
            levels = parseLevels (reader.optionValue (arg));
        else if (arg == "--clip")
            clip = true;
        else if (arg.startsWith ("--") || path.isNotEmpty())
            throw Error ("unexpected argument \"" + arg + "\"");
        else
            path = arg;
    }
    if (path.isEmpty())
        throw Error ("editor needs an OUT.png");

    const auto target = fileArgument (path);
    ZR4Processor processor;
    if (statePath.isNotEmpty())
    {
        const auto stateFile = fileArgument (statePath);
        if (sameFile (target, stateFile))
            throw Error ("refusing to overwrite the input " + stateFile.getFullPathName());
        loadStateFile (processor, stateFile);
    }
    // Explicit settings override what the state held.
    settings.applyTo (processor);

    const auto image = drawEditorFace (processor, scale, levels.first, levels.second, clip);
    writeSnapshotPng (image, target);
    return 0;
}
} // namespace zr::cli
