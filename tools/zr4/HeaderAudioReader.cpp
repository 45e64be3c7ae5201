/*
 * Turns the sample bytes of a scanned WAV or AIFF stream into float samples. Opening scans the
 * header, builds the reader from it and refuses what the reader cannot serve. Each read then trims
 * the request to the frames present, fetches them as one interleaved block and decodes them
 * channel by channel. The header copy fixed at construction drives both offsets and decoding.
 */
#include "HeaderAudioReader.h"

#include "Cli.h"

#include <climits>
#include <cstring>

namespace zr::cli
{
std::unique_ptr<HeaderAudioReader> HeaderAudioReader::open (std::unique_ptr<juce::InputStream> stream,
                                                            const juce::String& name)
{
    const auto header = AudioHeader::scan (*stream, name);
    if (! header.recognised())
        throw Error (name + " is not a WAV or AIFF file zr4 can read");

    // The base class deletes its stream, so ownership passes here, and the checks below can throw
    // without leaking it.
    auto reader = std::make_unique<HeaderAudioReader> (stream.release(), header);
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Error (name + " has " + juce::String (reader->numChannels)
                     + " channels; only mono and stereo files are supported");
    // Written as a negated range so that a NaN rate fails too.
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        throw Error (name + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)");
    if (reader->lengthInSamples < 0)
        throw Error (name + " has no readable length");
    return reader;
}

HeaderAudioReader::HeaderAudioReader (juce::InputStream* stream, const AudioHeader& h)
    : juce::AudioFormatReader (stream, h.kind), header (h)
{
    sampleRate = h.sampleRate;
    numChannels = (unsigned int) juce::jmax (0, h.channels);
    bitsPerSample = (unsigned int) h.bitsPerSample;
    usesFloatingPointData = true; // what readSamples hands on
    // Integer division drops a partial last frame: 10 bytes of 4-byte frames give 2 samples.
    lengthInSamples = h.bytesPerFrame > 0 ? h.foundBytes() / h.bytesPerFrame : 0;
}

float HeaderAudioReader::decode (const juce::uint8* p) const
{
    // Gathers the bytes most significant first whatever the file's order: little-endian 01 02 03
    // becomes 0x030201.
    const auto bytes = header.bitsPerSample / 8;
    uint64_t raw = 0;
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
    // Byte 0 gives -1, 128 gives 0 and 255 gives 127/128.
    if (header.unsignedBytes) // 8-bit WAV: offset binary
        return (float) ((int) raw - 128) / 128.0f;

    // For 24 bits the shift is 40: 0x800000 becomes -8388608, which divided by 2^23 gives -1.
    const auto shift = 64 - header.bitsPerSample; // sign-extend through the top bit
    const auto value = (int64_t) (raw << shift) >> shift;
    return (float) ((double) value / (double) (1LL << (header.bitsPerSample - 1)));
}

bool HeaderAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes the part of the request past the end and lowers numSamples to match: 20 samples from
    // 90 of 100 leave 10 to read.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const auto frameBytes = (size_t) header.bytesPerFrame;
    const auto bytes = (size_t) numSamples * frameBytes;
    // The stream's read takes an int count, so a larger block is refused.
    if (frameBytes == 0 || bytes > (size_t) INT_MAX)
        return false;
    if (framesCapacity < numSamples)
    {
        frames.malloc (bytes);
        framesCapacity = numSamples;
    }
    if (! input->setPosition (header.dataStart + startSampleInFile * header.bytesPerFrame)
        || input->read (frames.get(), (int) bytes) != (int) bytes)
        return false;

    const auto sampleBytes = (size_t) header.bitsPerSample / 8;
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        auto* dest = reinterpret_cast<float*> (destChannels[ch]);
        if (dest == nullptr)
            continue;
        // A mono file feeds its one channel to each destination.
        const auto from = (size_t) juce::jmin (ch, (int) numChannels - 1);
        for (int i = 0; i < numSamples; ++i)
            dest[startOffsetInDestBuffer + i] = decode (frames.get() + (size_t) i * frameBytes + from * sampleBytes);
    }
    return true;
}
} // namespace zr::cli
