/*
 * Dispatches the snapshot command to the widget sheet or the editor picture, and holds the PNG
 * writer both use. The first argument picks the picture, and the same reader, now past that word,
 * goes on to the chosen function to parse the rest.
 */
#include "Commands.h"
#include "Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zr::cli
{
namespace
{
    void writePng (const juce::Image& image, const juce::File& target)
    {
        writeAtomically (target, [&] (juce::OutputStream& out) {
            juce::PNGImageFormat png;
            // Throwing from inside the callback abandons the temporary file, so an existing target
            // keeps its old contents.
            if (! png.writeImageToStream (image, out))
                throw Error ("cannot encode " + target.getFileName());
        });
    }

    int widgets (ArgReader& reader)
    {
        juce::String path;
        float scale = 1.0f;
        while (! reader.empty())
        {
            const auto arg = reader.next();
            if (arg == "--scale")
            {
                scale = (float) parseNumber (reader.optionValue (arg), "--scale");
                if (scale < 0.25f || scale > 4.0f)
                    throw Error ("--scale must lie between 0.25 and 4");
            }
            else if (arg.startsWith ("--") || path.isNotEmpty())
                throw Error ("unexpected argument \"" + arg + "\"");
            else
                path = arg;
        }
        if (path.isEmpty())
            throw Error ("widgets needs an OUT.png");

        writePng (drawWidgetSheet (scale), fileArgument (path));
        return 0;
    }
} // namespace

// Gives other source files access to writePng, which is local to this one.
void writeSnapshotPng (const juce::Image& image, const juce::File& target) { writePng (image, target); }

int runSnapshot (const Args& args)
{
    ArgReader reader (args);
    // No argument at all becomes an empty word, which matches neither name and ends in the usage
    // error.
    const auto what = reader.empty() ? juce::String() : reader.next();
    if (what == "widgets")
        return widgets (reader);
    if (what == "editor")
        return runEditorSnapshot (reader);
    throw Error ("expected \"widgets OUT.png\" or \"editor OUT.png\"");
}
} // namespace zr::cli
