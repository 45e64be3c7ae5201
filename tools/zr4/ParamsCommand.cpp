/*
 * Prints the processor's parameters, one per line, after applying the settings given as options.
 */
#include "Commands.h"

#include <iostream>

namespace zr::cli
{
void printParameters (ZR4Processor& processor)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            std::cout << describeParameter (processor, *ranged) << "\n";
}

int runParams (const Args& args)
{
    Settings settings;
    ArgReader reader (args);
    while (! reader.empty())
    {
        const auto option = reader.next();
        if (! settings.consume (option, reader))
            throw Error ("unknown option \"" + option + "\"");
    }

    // Built once every option has been accepted, so a bad one fails before anything is printed.
    ZR4Processor processor;
    settings.applyTo (processor);
    printParameters (processor);
    return 0;
}
} // namespace zr::cli
