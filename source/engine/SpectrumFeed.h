#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace zr
{
// Which signal the editor's spectrum shows: none, the input after its gain, or the output.
enum class SpectrumSource
{
    off,
    input,
    output
};

// The samples the editor's spectrum analyses, handed from the audio thread to the message
// thread without a lock. The audio thread appends the mono mean of its channels; the reader
// copies the latest window whenever it likes. Nothing waits: a reader that falls behind
// simply finds the oldest samples overwritten and takes the newest ones.
//
// prepare() allocates and must not run while either side is busy (the framework never
// prepares during a block, and prepares and ticks the editor on the message thread).
class SpectrumFeed
{
public:
    // The analysis window for a sample rate: about 4096 samples at 48 kHz, as many
    // milliseconds at any rate, rounded up to a power of two. 0 for a rate that is no rate.
    static int windowFor (double sampleRate) noexcept;

    // Room for four windows at this rate: a reader may be a few ticks late.
    void prepare (double sampleRate);

    // Samples held; 0 before prepare.
    int capacity() const noexcept { return size; }

    // Audio thread: appends gain times the mean of the channels, sample by sample.
    void push (const float* const* channels, int numChannels, int numSamples, float gain) noexcept;

    // Samples written since prepare; the count a copy ends at.
    uint64_t written() const noexcept { return total.load (std::memory_order_acquire); }

    // Reader: copies the `count` samples that end at `end` (a value of written()) into
    // `dest`. False when some of them were gone or overwritten while copying, which
    // leaves `dest` unusable.
    bool copy (uint64_t end, float* dest, int count) const noexcept;

private:
    // Relaxed atomics: the audio thread's plain stores, free of data races with the reader.
    std::unique_ptr<std::atomic<float>[]> samples;
    int size = 0;
    uint64_t mask = 0;
    std::atomic<uint64_t> total { 0 };
};
} // namespace zr
