#include "Commands.h"

#include <iostream>

namespace zr::cli
{
namespace
{
    int save (ArgReader& reader)
    {
        Settings settings;
        juce::String path;
        while (! reader.empty())
        {
            const auto arg = reader.next();
            if (settings.consume (arg, reader))
                continue;
            if (arg.startsWith ("--") || path.isNotEmpty())
                throw Error ("unexpected argument \"" + arg + "\"");
            path = arg;
        }
        if (path.isEmpty())
            throw Error ("save needs a FILE");

        ZR4Processor processor;
        settings.applyTo (processor);

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        writeAtomically (fileArgument (path), [&] (juce::OutputStream& out) { out.write (chunk.getData(), chunk.getSize()); });
        return 0;
    }

    int show (ArgReader& reader)
    {
        const auto path = reader.next();
        if (! reader.empty())
            throw Error ("unexpected argument \"" + reader.next() + "\"");

        const auto file = fileArgument (path);
        if (! file.existsAsFile())
            throw Error ("no such file: " + file.getFullPathName());

        juce::MemoryBlock chunk;
        if (! file.loadFileAsData (chunk))
            throw Error ("cannot read " + file.getFullPathName());

        ZR4Processor processor;
        // The processor ignores foreign data silently; the tool says so.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        if (xml == nullptr || ! xml->hasTagName (processor.apvts.state.getType()))
            throw Error (file.getFileName() + " is not a ZR-4 state chunk");

        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        const auto program = processor.getCurrentProgram();
        std::cout << "program " << program << " " << processor.getProgramName (program) << "\n";
        printParameters (processor);
        return 0;
    }
} // namespace

int runState (const Args& args)
{
    ArgReader reader (args);
    const auto verb = reader.empty() ? juce::String() : reader.next();
    if (verb == "save")
        return save (reader);
    if (verb == "show")
        return show (reader);
    throw Error ("expected \"save FILE\" or \"show FILE\"");
}
} // namespace zr::cli
