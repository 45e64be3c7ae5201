#pragma once

#include "PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace zr::cli
{
// A user error: printed as one line on stderr, exit status 2.
struct Error : std::runtime_error
{
    explicit Error (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};

using Args = std::vector<juce::String>;

// Exit status of a render whose input held less audio than its header claimed: the
// output is complete and valid, but shorter than the header promised.
constexpr int exitCutShort = 3;

// Walks a command's arguments: options in any order, positionals collected.
class ArgReader
{
public:
    explicit ArgReader (Args args);

    bool empty() const { return pos >= args.size(); }
    juce::String next();
    bool isOption() const { return ! empty() && args[pos].startsWith ("--") && args[pos].length() > 2; }
    juce::String optionValue (const juce::String& option); // consumes the value after an option

private:
    Args args;
    size_t pos = 0;
};

// The engine settings a command may take: --program N|NAME and repeated --set ID=VALUE.
struct Settings
{
    int program = -1;
    std::vector<std::pair<juce::String, float>> sets;

    // Consumes the option at the reader's position if it is one of ours.
    bool consume (const juce::String& option, ArgReader& reader);

    // Applies the program, then the sets, through the parameters as a host would.
    void applyTo (ZR4Processor& processor) const;
};

int parseProgram (const juce::String& text); // index or name (any case)
int parseInt (const juce::String& text, const juce::String& what);
double parseNumber (const juce::String& text, const juce::String& what);

juce::RangedAudioParameter& findParameter (ZR4Processor& processor, const juce::String& paramId);

// "lowCut  Low Cut  xover  20 - 1000 Hz  default 25  value 25  text Off"
juce::String describeParameter (ZR4Processor& processor, juce::RangedAudioParameter& param);

// Compact number text: 25, 0.33, -23.3.
juce::String compact (double value);

// Writes through a temporary file beside the target and renames it on success,
// so a failure or an interruption never leaves a half-written output. A symbolic
// link is written through to its target; an existing file keeps its permissions.
// Refuses to replace `mustNotBe`.
void writeAtomically (const juce::File& target, const std::function<void (juce::OutputStream&)>& write,
                      const juce::File& mustNotBe = {});

// Every parameter in host order, one describeParameter line each.
void printParameters (ZR4Processor& processor);

juce::File fileArgument (const juce::String& path);

// Two names for one file (a link, "./x" and "x") count as the same file.
bool sameFile (const juce::File& a, const juce::File& b);

// Refuses anything but an existing regular file (directories, devices, FIFOs) with
// a cli::Error; returns its size in bytes.
juce::int64 requireRegularFile (const juce::File& file);

// On every catchable signal whose default action ends the process (all but CHLD, CONT,
// URG, WINCH and the stop signals; the fault and real-time signals included): removes
// the temporary file being written, then dies of the signal. The handler runs on a
// stack of its own. Signals the caller ignores (nohup) stay ignored.
void removeTemporaryFileOnSignals();

// Restores a state chunk as written by a host (or `zr4 state save`) into the processor.
// The processor ignores foreign data silently; a tool must say so.
void loadStateFile (ZR4Processor& processor, const juce::File& file);

// Progress on a terminal only; silent when stderr is redirected.
class Progress
{
public:
    explicit Progress (juce::String label);
    ~Progress();
    void update (double fraction);

private:
    juce::String label;
    bool enabled;
    int lastShown = -1;
};
} // namespace zr::cli
