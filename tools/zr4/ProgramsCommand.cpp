/*
 * Lists each program's index, padded to two columns, with its name, and refuses any argument.
 */
#include "Commands.h"

#include <iostream>

namespace zr::cli
{
int runPrograms (const Args& args)
{
    if (! args.empty())
        throw Error ("takes no arguments");

    ZR4Processor processor;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        std::cout << juce::String (i).paddedLeft (' ', 2) << "  " << processor.getProgramName (i) << "\n";
    return 0;
}
} // namespace zr::cli
