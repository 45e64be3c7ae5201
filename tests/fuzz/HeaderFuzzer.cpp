// libFuzzer target: any bytes as an audio file, through the reader zr4 render opens
// inputs with. A file is either refused with a cli::Error or read; the samples read
// are never beyond the file's end. Crashes and sanitizer reports are the findings.
#include "Cli.h"
#include "HeaderAudioReader.h"

#include <cstdint>
#include <cstdlib>

// The entry point libFuzzer calls for each input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    try
    {
        auto reader = zr::cli::HeaderAudioReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                                        "fuzz.wav");
        const auto& header = reader->getHeader();
        const auto length = reader->lengthInSamples;
        if (length * header.bytesPerFrame > (juce::int64) size - header.dataStart && length > 0)
            std::abort(); // claims samples the bytes do not hold

        // The first frames and the last, as a render reads them, and one past the end.
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, 256);
        const auto n = (int) juce::jmin ((juce::int64) 256, length);
        if (! reader->read (&buffer, 0, n, 0, true, true) || ! reader->read (&buffer, 0, n, length - n, true, true)
            || ! reader->read (&buffer, 0, 256, length, true, true))
            std::abort();
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < 256; ++i)
                if (buffer.getSample (ch, i) != 0.0f)
                    std::abort(); // beyond the end is silence
    }
    catch (const zr::cli::Error&)
    {
    }
    return 0;
}
