#include "engine/SpectrumFeed.h"

#include <cmath>

namespace zr
{
int SpectrumFeed::windowFor (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return 0;
    // 4096 samples at 48 kHz; the ceiling keeps a hair over a power of two from doubling it.
    const auto wanted = std::ceil (4096.0 * sampleRate / 48000.0 - 1.0e-6);
    int window = 16;
    while (window < wanted && window < (1 << 20))
        window *= 2;
    return window;
}

void SpectrumFeed::prepare (double sampleRate)
{
    const auto wanted = 4 * windowFor (sampleRate);
    if (wanted != size)
    {
        samples = wanted > 0 ? std::make_unique<std::atomic<float>[]> ((size_t) wanted) : nullptr;
        size = wanted;
        mask = wanted > 0 ? (uint64_t) wanted - 1 : 0;
    }
    for (int i = 0; i < size; ++i)
        samples[(size_t) i].store (0.0f, std::memory_order_relaxed);
    total.store (0, std::memory_order_release);
}

void SpectrumFeed::push (const float* const* channels, int numChannels, int numSamples, float gain) noexcept
{
    if (size == 0 || numChannels <= 0 || numSamples <= 0)
        return;

    const auto scale = gain / (float) numChannels;
    auto position = total.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        auto sum = channels[0][i];
        for (int ch = 1; ch < numChannels; ++ch)
            sum += channels[ch][i];
        samples[(size_t) (position++ & mask)].store (sum * scale, std::memory_order_relaxed);
    }
    // Publishes the samples stored above to a reader that loads the count first.
    total.store (position, std::memory_order_release);
}

bool SpectrumFeed::copy (uint64_t end, float* dest, int count) const noexcept
{
    if (count < 0 || count > size || end < (uint64_t) count || end > written())
        return false;

    const auto start = end - (uint64_t) count;
    for (int i = 0; i < count; ++i)
        dest[i] = samples[(size_t) ((start + (uint64_t) i) & mask)].load (std::memory_order_relaxed);

    // Whatever the writer stored past start + size may have landed on what was copied.
    std::atomic_thread_fence (std::memory_order_acquire);
    return total.load (std::memory_order_relaxed) - start <= (uint64_t) size;
}
} // namespace zr
