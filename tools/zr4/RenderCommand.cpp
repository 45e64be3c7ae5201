/*
 * Parses the render command line, hands the work to renderFile and reports the result. Arguments
 * fill a RenderOptions and a list of paths, which must end up as exactly an input and an output.
 * The summary goes to standard output, while a warning about a truncated input goes to standard
 * error and changes the exit code.
 */
#include "AudioFile.h"
#include "Commands.h"

#include <iostream>

namespace zr::cli
{
int runRender (const Args& args)
{
    ArgReader reader (args);
    RenderOptions options;
    std::vector<juce::String> paths;

    while (! reader.empty())
    {
        const auto arg = reader.next();
        // Settings see each argument first and may take their value from the reader. Only what
        // they decline is tested as a render option or a file name.
        if (options.settings.consume (arg, reader))
            continue;

        if (arg == "--state")
            options.stateFile = fileArgument (reader.optionValue (arg));
        else if (arg == "--block")
        {
            options.blockSize = parseInt (reader.optionValue (arg), "--block");
            if (options.blockSize < 1 || options.blockSize > 65536)
                throw Error ("--block must be between 1 and 65536 samples");
        }
        else if (arg == "--bits")
            options.bits = parseBits (reader.optionValue (arg));
        else if (arg.startsWith ("--"))
            throw Error ("unknown option " + arg);
        else
            paths.push_back (arg);
    }

    // Checked after the loop, so options may stand before, between or after the two names.
    if (paths.size() != 2)
        throw Error ("expected INPUT and OUTPUT, got " + juce::String ((int) paths.size()) + " file name(s)");

    const auto input = fileArgument (paths[0]);
    const auto output = fileArgument (paths[1]);
    const auto report = renderFile (input, output, options, "rendering " + input.getFileName());

    std::cout << input.getFileName() << " -> " << output.getFileName() << ": " << report.length << " samples, "
              << (report.channels == 1 ? "mono" : "stereo") << ", " << juce::String (report.sampleRate, 0)
              << " Hz; in peak " << dbfs (report.input.peak) << ", RMS " << dbfs (report.input.rms()) << "; out peak "
              << dbfs (report.output.peak) << ", RMS " << dbfs (report.output.rms()) << "; latency " << report.latency
              << " samples; clip " << (report.clipped ? "yes" : "no") << "; non-finite input samples "
              << report.nonFiniteInput;
    // Added to the summary line only when it applies; the line is ended just below in either case.
    if (report.nonFiniteOutput > 0)
        std::cout << " (" << report.nonFiniteOutput << " non-finite output samples written as silence)";
    std::cout << std::endl;

    // A complete output of what existed, flagged: the header promised more.
    if (report.foundBytes < report.claimedBytes)
    {
        std::cerr << "zr4 render: " << input.getFileName() << " is cut short: its header claims " << report.claimedBytes
                  << " bytes of audio, the file holds " << report.foundBytes << "; rendered the " << report.length
                  << " samples that exist" << std::endl;
        // The output has been written by now. The separate code lets a script tell a shortened
        // render from a full one.
        return exitCutShort;
    }
    return 0;
}
} // namespace zr::cli
