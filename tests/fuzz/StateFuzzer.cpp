// libFuzzer target: any bytes as a state chunk, through the path a host takes. An
// instance in its default state restores the chunk and saves; the save must restore
// to itself in an instance in its default state, so what a host keeps after any
// restore survives the next session. Crashes, hangs and sanitizer reports are the findings; a save that does
// not round-trip stops the run too.
#include "PluginProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
juce::MemoryBlock save (zr::ZR4Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// One instance for the whole run (a fresh one per input costs twenty times as much),
// put back to the default state before each restore, so every input meets the same
// instance as a host's new one.
struct Instance
{
    juce::ScopedJuceInitialiser_GUI framework;
    zr::ZR4Processor processor;
    juce::MemoryBlock defaults = save (processor);

    juce::MemoryBlock restoreAndSave (const void* data, size_t size)
    {
        processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
        processor.setStateInformation (data, (int) size);
        return save (processor);
    }
};
} // namespace

// The entry point libFuzzer calls for each input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never torn down: libFuzzer ends the process from inside its own loop.
    static auto* instance = new Instance();

    const auto first = instance->restoreAndSave (data, size);
    if (instance->restoreAndSave (first.getData(), first.getSize()) != first)
        std::abort();
    return 0;
}
