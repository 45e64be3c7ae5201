/*
 * Turns the raw sample bytes of an audio file into 32-bit floats, guided by an already parsed
 * AudioHeader. The constructor derives the length from the bytes found, readSamples fetches whole
 * interleaved frames into a reusable buffer, and decode converts one sample at a time for each
 * destination channel.
 */
#include "HeaderAudioReader.h"

#include <cstring>

namespace zr::cli
{
HeaderAudioReader::HeaderAudioReader (juce::FileInputStream* stream, const AudioHeader& h)
    : juce::AudioFormatReader (stream, h.kind), header (h)
{
    sampleRate = h.sampleRate;
    numChannels = (unsigned int) juce::jmax (0, h.channels);
    bitsPerSample = (unsigned int) h.bitsPerSample;
    usesFloatingPointData = true; // what readSamples hands on
    // Integer division drops an incomplete last frame, and a frame size of 0 gives an empty file
    // instead of a division by zero.
    lengthInSamples = h.bytesPerFrame > 0 ? h.foundBytes() / h.bytesPerFrame : 0;
}

float HeaderAudioReader::decode (const juce::uint8* p) const
{
    const auto bytes = header.bitsPerSample / 8;
    uint64_t raw = 0;
    // Gathers the bytes with the most significant first: little-endian 34 12 is read from its end
    // and becomes 0x1234.
    for (int i = 0; i < bytes; ++i)
        raw = (raw << 8) | p[header.littleEndian ? bytes - 1 - i : i];

    if (header.isFloat && bytes == 4)
    {
        const auto bits = (uint32_t) raw;
        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
    if (header.isFloat)
    {
        double value = 0.0;
        std::memcpy (&value, &raw, sizeof (value));
        return (float) value;
    }
    if (header.unsignedBytes) // 8-bit WAV: offset binary
        return (float) ((int) raw - 128) / 128.0f;

    // For 16 bits the shift is 48: 0x8000 moves to the top, comes back as -32768 and is divided by
    // 32768 to give -1.0.
    const auto shift = 64 - header.bitsPerSample; // sign-extend through the top bit
    const auto value = (int64_t) (raw << shift) >> shift;
    return (float) ((double) value / (double) (1LL << (header.bitsPerSample - 1)));
}

bool HeaderAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    // Clears the part of the request past the end and lowers `numSamples` to what remains, so a
    // request wholly past it succeeds with silence.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const auto frameBytes = (size_t) header.bytesPerFrame;
    const auto bytes = (size_t) numSamples * frameBytes;
    if (framesCapacity < numSamples)
    {
        frames.malloc (bytes);
        framesCapacity = numSamples;
    }
    input->setPosition (header.dataStart + startSampleInFile * header.bytesPerFrame);
    if (input->read (frames.get(), (int) bytes) != (int) bytes)
        return false;

    const auto sampleBytes = (size_t) header.bitsPerSample / 8;
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        // The base class passes int pointers even for float data, and a null one marks a channel
        // the caller does not want.
        auto* dest = reinterpret_cast<float*> (destChannels[ch]);
        if (dest == nullptr)
            continue;
        // Destinations beyond the file's channels repeat its last one, so mono fills both sides of
        // a stereo buffer.
        const auto from = (size_t) juce::jmin (ch, (int) numChannels - 1);
        for (int i = 0; i < numSamples; ++i)
            dest[startOffsetInDestBuffer + i] = decode (frames.get() + (size_t) i * frameBytes + from * sampleBytes);
    }
    return true;
}
} // namespace zr::cli
