#pragma once

#include "AudioHeader.h"
#include "Cli.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Audio files for zr4: reading WAV/AIFF, writing them atomically, and running a
// file through the engine the way a host would.
namespace zr::cli
{
// A mono or stereo WAV/AIFF file opened for reading, never beyond its real end.
struct OpenedAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader; // its length is what the file holds
    juce::int64 claimedBytes = 0;                    // audio bytes the header claims
    juce::int64 foundBytes = 0;                      // audio bytes the file holds, at most the claim

    bool truncated() const { return foundBytes < claimedBytes; }
};

// Opens a mono or stereo WAV/AIFF file; anything else is a cli::Error naming what
// is wrong (an unsupported encoding by name).
OpenedAudio openAudioFile (const juce::File& file);

// Peak and RMS over every sample of every channel fed to it.
struct Levels
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    juce::int64 count = 0;

    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    float rms() const;
};

// "-3.2 dBFS", "-inf dBFS".
juce::String dbfs (float gain);

// Bit depths zr4 writes: 16 or 24-bit integer, 32-bit float (WAV only).
int parseBits (const juce::String& text);

// Writes a buffer to a WAV or AIFF file (chosen by extension) through a temporary file.
void writeAudioFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);

struct RenderOptions
{
    Settings settings;    // applied after the state chunk
    juce::File stateFile; // a chunk written by "zr4 state save"; none when default
    int blockSize = 512;
    int bits = 32;
};

struct RenderReport
{
    Levels input, output;
    int latency = 0;
    bool clipped = false;
    juce::int64 nonFiniteInput = 0;  // NaN or infinite input samples, fed to the engine as silence
    juce::int64 nonFiniteOutput = 0; // output samples the engine left non-finite, written as silence
    juce::int64 length = 0;
    juce::int64 claimedBytes = 0; // more than foundBytes when the input's header overstates its audio
    juce::int64 foundBytes = 0;
    int channels = 0;
    double sampleRate = 0.0;
};

// Runs INPUT through a fresh processor, block by block, and writes OUTPUT with the
// same length, rate and channel count, aligned with the input: the reported latency
// is skipped at the start and flushed with silence at the end. Never replaces INPUT
// and never writes a non-finite sample.
RenderReport renderFile (const juce::File& input, const juce::File& output, const RenderOptions& options,
                         const juce::String& progressLabel);
} // namespace zr::cli
