// zr4: the ZR-4 engine from the command line.
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>

namespace
{
// One subcommand. The value run returns becomes the exit status of the process.
struct Command
{
    const char* name;
    int (*run) (const zr::cli::Args&);
    const char* usage;
};

// Both the dispatch in main and the usage text read this table, so a new entry appears in both. A
// second usage line carries its own seven leading spaces to match printUsage.
const Command commands[] {
    { "programs", zr::cli::runPrograms, "zr4 programs" },
    { "params", zr::cli::runParams, "zr4 params [--program N|NAME] [--set ID=VALUE]..." },
    { "state", zr::cli::runState,
      "zr4 state save FILE [--program N|NAME] [--set ID=VALUE]...\n       zr4 state show FILE" },
    { "snapshot", zr::cli::runSnapshot,
      "zr4 snapshot widgets OUT.png [--scale S]\n       zr4 snapshot editor OUT.png [--scale S] [--program N|NAME] [--state FILE] [--levels IN,OUT] [--clip]" },
    { "render", zr::cli::runRender,
      "zr4 render [--program N|NAME] [--set ID=VALUE]... [--state FILE] [--block N] [--bits 16|24|32] INPUT OUTPUT" },
    { "demo", zr::cli::runDemo, "zr4 demo [DIR]" },
    { "texture", zr::cli::runTexture,
      "zr4 texture --size WxH [--scale S] [--base 0xAARRGGBB] [--wear F] [--rust F] [--edge F] [--grime F] [--seed N] OUT.png" },
};

void printUsage (std::FILE* to)
{
    std::fputs ("usage:\n", to);
    for (const auto& c : commands)
        std::fprintf (to, "       %s\n", c.usage);
}
} // namespace

int main (int argc, char* argv[])
{
    zr::cli::removeTemporaryFileOnSignals();

    // Requested help goes to stdout with status 0, while a missing command prints the same text to
    // stderr with status 2.
    if (argc < 2 || juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h")
    {
        printUsage (argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }

    const juce::String name (argv[1]);
    zr::cli::Args args;
    // Arguments are read as UTF-8, so non-ASCII file names survive. The command name is left out:
    // "zr4 demo out" passes just "out".
    for (int i = 2; i < argc; ++i)
        args.emplace_back (juce::CharPointer_UTF8 (argv[i]));

    for (const auto& c : commands)
    {
        if (name != c.name)
            continue;

        try
        {
            // Keeps JUCE initialised while the command runs, and is torn down before a handler
            // below prints its message.
            const juce::ScopedJuceInitialiser_GUI juce;
            return c.run (args);
        }
        catch (const zr::cli::Error& e)
        {
            std::cerr << "zr4 " << c.name << ": " << e.what() << std::endl;
            // Status 2 marks a command's own Error, and other standard exceptions give 1.
            return 2;
        }
        catch (const std::exception& e)
        {
            std::cerr << "zr4 " << c.name << ": " << e.what() << std::endl;
            return 1;
        }
    }

    std::cerr << "zr4: unknown command \"" << name << "\" (try zr4 --help)" << std::endl;
    return 2;
}
