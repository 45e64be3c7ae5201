#pragma once

#include <juce_core/juce_core.h>

// What a WAV (RIFF, RF64) or AIFF/AIFC file's own chunk headers say, read without the
// framework: the framework's readers believe a header's data length, so zr4 checks
// each claim against the size of the file before reading a sample.
namespace zr::cli
{
class AudioHeader
{
public:
    // Scans the chunk headers of `file`; throws a cli::Error naming what zr4 cannot read
    // (a compressed encoding, a 12-bit or 64-bit sample, a missing data chunk, a header
    // the file ends inside or whose fields contradict each other). A file that is
    // neither WAV nor AIFF gives an AudioHeader with recognised() false.
    static AudioHeader scan (const juce::File& file);

    // The same for a stream holding a whole file; `name` is the file's name in messages.
    static AudioHeader scan (juce::InputStream& in, const juce::String& name);

    bool recognised() const { return kind.isNotEmpty(); }

    juce::String kind;            // "WAV" or "AIFF", for messages
    juce::int64 fileSize = 0;     // bytes
    juce::int64 dataStart = -1;   // first byte of the first sample frame
    juce::int64 claimedBytes = 0; // audio bytes the header claims (data chunk or frame count)
    juce::int64 chunkBytes = 0;   // bytes the chunk holding the audio says it has
    int channels = 0;
    int bitsPerSample = 0; // the container: 8, 16, 24, 32 or 64
    int bytesPerFrame = 0;
    double sampleRate = 0.0;
    bool isFloat = false;
    bool littleEndian = true;   // WAV, and AIFC 'sowt'
    bool unsignedBytes = false; // 8-bit WAV samples are offset binary

    // Audio bytes actually present after dataStart, at most the claim.
    juce::int64 foundBytes() const;
};
} // namespace zr::cli
