#pragma once

#include "engine/SpectrumFeed.h"
#include "state/ComparisonSlots.h"
#include "state/EditorSize.h"
#include "state/ParameterValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace zr
{
// What a state chunk keeps beside the parameters.
struct SessionState
{
    int program = 0;
    SpectrumSource spectrum = SpectrumSource::input;
    juce::Point<int> editorSize { editorsize::defaultWidth, editorsize::defaultHeight };
};

// The plug-in's state chunk: the parameter tree with the program, the spectrum's source,
// the editor's size and the current A/B slot on its root, and the other slot's values
// as OTHER elements beside the PARAMs, in the framework's binary XML envelope. Every save
// writes every parameter with its value, and a restore leaves exactly the values the
// next save writes.
struct StateIO
{
    // The largest chunk a restore looks at: a real one is about 3 KB, so anything
    // larger is not ours and is ignored unread.
    static constexpr int maxStateBytes = 64 * 1024;

    // The document of a state chunk when it can be one of ours: within maxStateBytes,
    // in the framework's envelope, complete, no deeper than a saved state and with the
    // root tag "ZR4" in any case. nullptr for anything else, without recursing into it.
    static std::unique_ptr<juce::XmlElement> readDocument (const void* data, int sizeInBytes);

    // The chunk of the live parameters and the session; a value a host set to NaN is
    // written as the last finite value the sound used.
    static void write (juce::AudioProcessorValueTreeState& apvts, const ParameterValues& values,
                       const SessionState& session, const ComparisonSlots& slots, juce::MemoryBlock& destData);

    // The session a document keeps: whatever it lacks, or keeps in a form no save
    // writes, is the fresh instance's.
    static SessionState sessionOf (const juce::XmlElement& document);

    // Restores a document's parameters: a value in range for each it keeps, the current
    // value for one it keeps as no number, the default for one it lacks. Message thread,
    // as the framework's own.
    static void restoreParameters (juce::AudioProcessorValueTreeState& apvts, ParameterValues& values,
                                   const juce::XmlElement& document);

    // Restores the A/B slots a document keeps, after its parameters: the current slot, A
    // unless it says B; the other slot's values, each a finite number held in the
    // parameter's range, and the current slot's where it keeps none (a state saved before
    // the slots existed loads into A, with B the same).
    static void restoreSlots (const juce::XmlElement& document, ComparisonSlots& slots);

    // The tree's type and its root tag in a save.
    static constexpr const char* stateType = "ZR4";
};
} // namespace zr
