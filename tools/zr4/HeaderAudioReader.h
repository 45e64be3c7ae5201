#pragma once

#include "AudioHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zr::cli
{
// Reads the samples of a WAV or AIFF file where its own checked header says they are,
// as 32-bit float, and never beyond the audio the file really holds: the framework's
// readers trust a header's lengths (and refuse 64-bit float).
class HeaderAudioReader : public juce::AudioFormatReader
{
public:
    HeaderAudioReader (juce::FileInputStream* stream, const AudioHeader& header);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    float decode (const juce::uint8* sample) const;

    AudioHeader header;
    juce::HeapBlock<juce::uint8> frames;
    int framesCapacity = 0;
};
} // namespace zr::cli
