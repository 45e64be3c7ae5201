#pragma once

#include "AudioHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zr::cli
{
// Reads the samples of a WAV or AIFF file where its own checked header says they are,
// as 32-bit float, and never beyond the audio the file really holds: the framework's
// readers trust a header's lengths (and refuse 64-bit float).
class HeaderAudioReader : public juce::AudioFormatReader
{
public:
    // A reader for the mono or stereo file in `stream` (`name` for messages), or a
    // cli::Error naming what is wrong: not WAV or AIFF, an encoding zr4 does not read,
    // a damaged header, more than two channels, an unusable sample rate.
    static std::unique_ptr<HeaderAudioReader> open (std::unique_ptr<juce::InputStream> stream,
                                                    const juce::String& name);

    HeaderAudioReader (juce::InputStream* stream, const AudioHeader& header);

    const AudioHeader& getHeader() const { return header; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    float decode (const juce::uint8* sample) const;

    AudioHeader header;
    juce::HeapBlock<juce::uint8> frames;
    int framesCapacity = 0;
};
} // namespace zr::cli
