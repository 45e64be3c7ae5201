/*
 * Saves a processor's state to a file, or loads one and prints what it holds. Both verbs work on a
 * fresh processor: save applies the settings and serialises the result, while show loads the file
 * and lists its program and parameters. runState takes the verb off the reader and passes on the
 * remainder.
 */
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
            // Reached only by arguments the settings declined, so a leftover option or a second
            // file name is an error.
            if (arg.startsWith ("--") || path.isNotEmpty())
                throw Error ("unexpected argument \"" + arg + "\"");
            path = arg;
        }
        if (path.isEmpty())
            throw Error ("save needs a FILE");

        ZR4Processor processor;
        settings.applyTo (processor);

        // The state is complete in memory before the file is touched; the callback only copies it
        // out.
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        writeAtomically (fileArgument (path),
                         [&] (juce::OutputStream& out) { out.write (chunk.getData(), chunk.getSize()); });
        return 0;
    }

    int show (ArgReader& reader)
    {
        const auto path = reader.next();
        if (! reader.empty())
            throw Error ("unexpected argument \"" + reader.next() + "\"");

        ZR4Processor processor;
        loadStateFile (processor, fileArgument (path));
        // Asked after loading, so the line shows the program the state selected.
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
