// libFuzzer target: any bytes as a state chunk, through the path a host takes. A
// chunk is restored and saved; the save must restore to itself, so what a host keeps
// after any restore survives the next session. Crashes, hangs and sanitizer reports
// are the findings; a save that does not round-trip stops the run.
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
} // namespace

// The entry point libFuzzer calls for each input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI framework;
    static zr::ZR4Processor processor; // one instance, as a host keeps it between loads

    processor.setStateInformation (data, (int) size);
    const auto first = save (processor);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    if (save (processor) != first)
        std::abort();
    return 0;
}
